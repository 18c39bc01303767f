// Writes one mono 16-bit PCM WAV file behind the canonical 44-byte header: the single writer of
// every audio file this system makes (buffer segments, saved spans, stems). An object owned by one
// caller at a time; appends and header updates must never overlap.
#pragma once

#include "platform/Bytes.h"
#include "platform/Files.h"
#include "platform/Saturating.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace voxwell::core {

class WAVFileWriter {
public:
    /// Replaces any file at `url` with a header-only file (creating missing folders) and opens it
    /// for appending. `sampleRate` must lie in 1 ... 2^31 - 1. Throws filesystem_error.
    WAVFileWriter(std::filesystem::path url, std::int64_t sampleRate);
    /// Closes without a header update and never throws: the sizes stay as last written.
    ~WAVFileWriter() = default;
    WAVFileWriter(const WAVFileWriter&) = delete;
    WAVFileWriter& operator=(const WAVFileWriter&) = delete;

    /// Writes the samples by the sample rule in one write. An empty list does nothing, even after
    /// `finish`; a non-empty one after `finish` throws std::logic_error.
    void append(std::span<const float> samples);
    /// Writes ready signed 16-bit little-endian mono samples unchanged. An odd byte count, or any
    /// call after `finish`, throws std::logic_error.
    void appendPCM16(platform::ByteView bytes);
    /// Brings both size fields up to date for the frames written so far.
    void updateHeader();
    /// `updateHeader`, then the file's contents to storage.
    void flushHeader();
    /// Updates the header, syncs and closes; later calls only return the duration.
    double finish();

    const std::filesystem::path& url() const noexcept { return url_; }
    std::int64_t sampleRate() const noexcept { return sampleRate_; }
    std::int64_t framesWritten() const noexcept { return framesWritten_; }
    bool isFinished() const noexcept { return isFinished_; }
    double duration() const noexcept {
        return static_cast<double>(framesWritten_) / static_cast<double>(sampleRate_);
    }

    /// The 44 header bytes for `dataBytes` of samples. Each size field saturates at 0xFFFFFFFF, the
    /// value readers take as "never filled in", rather than wrapping to a small wrong size.
    static platform::Bytes header(std::int64_t dataBytes, std::int64_t sampleRate);
    /// The samples as 2 x count bytes by the sample rule.
    static platform::Bytes pcm16(std::span<const float> samples);
    /// The sample rule: not finite gives 0, below -1 gives -32767, otherwise min(x, 1) x 32767
    /// rounded half away from zero (in double: float would round 16385/32768 down).
    static std::int16_t sampleValue(float sample) noexcept;

private:
    std::uint64_t endOffset() const noexcept;

    std::filesystem::path url_;
    std::int64_t sampleRate_;
    std::int64_t framesWritten_ = 0;
    platform::FileHandle handle_;
    bool isFinished_ = false;
};

/// The little-endian field writers and readers the WAV code shares.
namespace wavbytes {
inline void putUInt16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void putUInt32(std::uint8_t* at, std::uint32_t value) {
    putUInt16(at, value & 0xFFFF);
    putUInt16(at + 2, value >> 16);
}
inline std::uint32_t uint16At(const std::uint8_t* at) { return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8; }
inline std::uint32_t uint32At(const std::uint8_t* at) { return uint16At(at) | uint16At(at + 2) << 16; }
/// A size as a 32-bit field: negative gives 0, beyond the field gives 0xFFFFFFFF.
inline std::uint32_t saturatedSize(std::int64_t value) {
    if (value < 0) return 0;
    return value > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}
/// Patches the RIFF size (at 4) and the data size (at 40) of a canonical header in place for
/// `dataBytes` of samples, each saturated.
inline void writeSizeFields(const platform::FileHandle& file, std::int64_t dataBytes) {
    std::uint8_t field[4];
    putUInt32(field, saturatedSize(platform::saturatingAdd(dataBytes, 36)));
    file.writeAt(4, field);
    putUInt32(field, saturatedSize(dataBytes));
    file.writeAt(40, field);
}
}  // namespace wavbytes

}  // namespace voxwell::core
