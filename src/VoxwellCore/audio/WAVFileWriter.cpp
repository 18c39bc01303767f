/*
 * Writes mono 16-bit PCM behind a header that first states zero data bytes. Each append goes to an
 * offset worked out from the frame count, and the header's sizes catch up only on flushHeader or
 * finish. After finish the handle is closed, and appending samples is a logic error.
 */
#include "VoxwellCore/audio/WAVFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace voxwell::core {

namespace {

constexpr std::int64_t headerBytes = 44;

}  // namespace

WAVFileWriter::WAVFileWriter(std::filesystem::path url, std::int64_t sampleRate)
    : url_(std::move(url)), sampleRate_(sampleRate) {
    if (url_.has_parent_path()) {
        if (const std::error_code error = platform::createDirectories(url_.parent_path(), 0777)) {
            throw std::filesystem::filesystem_error("create folder", url_.parent_path(), error);
        }
    }
    // A missing old file is the normal case; any other failure to remove it ends the construction.
    if (const std::error_code error = platform::removeFile(url_); error && error != std::errc::no_such_file_or_directory) {
        throw std::filesystem::filesystem_error("remove", url_, error);
    }
    {
        // This handle's scope ends before the file is opened again for reading and writing.
        const platform::FileHandle created(url_, platform::FileAccess::createOrTruncate);
        created.writeAt(0, header(0, sampleRate_));
    }
    handle_ = platform::FileHandle(url_, platform::FileAccess::readWrite);
}

// With 1000 frames written, the next sample goes to byte 2044.
std::uint64_t WAVFileWriter::endOffset() const noexcept {
    return static_cast<std::uint64_t>(headerBytes) + static_cast<std::uint64_t>(framesWritten_) * 2;
}

void WAVFileWriter::append(std::span<const float> samples) {
    // An empty append is accepted even after finish, unlike in appendPCM16, which checks that
    // first.
    if (samples.empty()) return;
    if (isFinished_) throw std::logic_error("WAVFileWriter: append after finish");
    handle_.writeAt(endOffset(), pcm16(samples));
    // Counted only after the write, so if that throws, the next append reuses the same offset.
    framesWritten_ += static_cast<std::int64_t>(samples.size());
}

void WAVFileWriter::appendPCM16(platform::ByteView bytes) {
    if (bytes.size() % 2 != 0) throw std::logic_error("WAVFileWriter: odd PCM16 byte count");
    if (isFinished_) throw std::logic_error("WAVFileWriter: append after finish");
    if (bytes.empty()) return;
    handle_.writeAt(endOffset(), bytes);
    framesWritten_ += static_cast<std::int64_t>(bytes.size() / 2);
}

void WAVFileWriter::updateHeader() {
    wavbytes::writeSizeFields(handle_, platform::saturatingMultiply(framesWritten_, 2));
}

void WAVFileWriter::flushHeader() {
    updateHeader();
    handle_.sync();
}

double WAVFileWriter::finish() {
    // A repeated call must not touch the closed handle.
    if (isFinished_) return duration();
    updateHeader();
    handle_.sync();
    if (const std::error_code error = handle_.close()) throw std::filesystem::filesystem_error("close", url_, error);
    // Set last, so a failure above does not mark the file as finished.
    isFinished_ = true;
    return duration();
}

platform::Bytes WAVFileWriter::header(std::int64_t dataBytes, std::int64_t sampleRate) {
    platform::Bytes bytes(headerBytes);
    std::uint8_t* at = bytes.data();
    std::copy_n("RIFF", 4, at);
    // The RIFF size leaves out its own first 8 bytes: 2000 data bytes give 2036. Sizes go through
    // saturation because the field has 32 bits.
    wavbytes::putUInt32(at + 4, wavbytes::saturatedSize(platform::saturatingAdd(dataBytes, 36)));
    std::copy_n("WAVEfmt ", 8, at + 8);
    wavbytes::putUInt32(at + 16, 16);
    wavbytes::putUInt16(at + 20, 1);
    wavbytes::putUInt16(at + 22, 1);
    wavbytes::putUInt32(at + 24, static_cast<std::uint32_t>(sampleRate));
    wavbytes::putUInt32(at + 28, static_cast<std::uint32_t>(sampleRate * 2));
    wavbytes::putUInt16(at + 32, 2);
    wavbytes::putUInt16(at + 34, 16);
    std::copy_n("data", 4, at + 36);
    wavbytes::putUInt32(at + 40, wavbytes::saturatedSize(dataBytes));
    return bytes;
}

// Results stay within -32767 to 32767, so -32768 does not occur. 0.5 scales to 16383.5 and rounds
// away from zero to 16384.
std::int16_t WAVFileWriter::sampleValue(float sample) noexcept {
    if (!std::isfinite(sample)) return 0;
    if (sample < -1.0f) return -32767;
    return static_cast<std::int16_t>(std::round(static_cast<double>(std::min(sample, 1.0f)) * 32767.0));
}

platform::Bytes WAVFileWriter::pcm16(std::span<const float> samples) {
    platform::Bytes bytes(samples.size() * 2);
    std::uint8_t* at = bytes.data();
    for (const float sample : samples) {
        // Low byte first, as WAV requires: -1.0 becomes -32767, or 0x8001, stored as 01 80.
        const auto value = static_cast<std::uint16_t>(sampleValue(sample));
        at[0] = static_cast<std::uint8_t>(value);
        at[1] = static_cast<std::uint8_t>(value >> 8);
        at += 2;
    }
    return bytes;
}

}  // namespace voxwell::core
