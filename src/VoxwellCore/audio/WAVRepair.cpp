/*
 * Derives the sample byte count from the file's real length and writes it into the header, which
 * is first checked as canonical or, when all zero, built anew. Format checks come before the first
 * write, so a refused file keeps its bytes; the sync comes last to cover both header and
 * truncation.
 */
#include "VoxwellCore/audio/WAVRepair.h"

#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVFormatError.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>

namespace voxwell::core {

std::int64_t WAVRepair::checkCanonicalHeader(platform::ByteView header) {
    if (header.size() != 44) throw WAVFormatError::tooShort();
    const std::uint8_t* at = header.data();
    if (std::memcmp(at, "RIFF", 4) != 0 || std::memcmp(at + 8, "WAVE", 4) != 0) throw WAVFormatError::notWAV();
    // A 16-byte fmt chunk with data right behind it pins the size fields to bytes 4 and 40, where
    // writeSizeFields patches them.
    if (std::memcmp(at + 12, "fmt ", 4) != 0 || wavbytes::uint32At(at + 16) != 16 ||
        std::memcmp(at + 36, "data", 4) != 0) {
        throw WAVFormatError::unsupported("Not a 44-byte PCM header");
    }
    const std::uint32_t tag = wavbytes::uint16At(at + 20);
    const std::uint32_t channels = wavbytes::uint16At(at + 22);
    const std::uint32_t bits = wavbytes::uint16At(at + 34);
    const std::uint32_t rate = wavbytes::uint32At(at + 24);
    if (tag != 1 || channels != 1 || bits != 16 || rate == 0) {
        throw WAVFormatError::unsupportedFormat(tag, bits, channels);
    }
    return rate;
}

double WAVRepair::repairHeader(const std::filesystem::path& url) {
    const platform::FileHandle file(url, platform::FileAccess::readWrite);
    const std::uint64_t size = file.size();
    if (size < 44) throw WAVFormatError::tooShort();
    platform::Bytes header(44);
    if (file.readAt(0, header) < 44) throw WAVFormatError::tooShort();
    // A file of 1,045 bytes gives even 1,044 and dataBytes 1,000, so 500 frames.
    const std::uint64_t even = size - size % 2;
    const auto dataBytes = static_cast<std::int64_t>(even - 44);
    std::int64_t rate = 16000;
    // Must precede checkCanonicalHeader, which would refuse zeros as no WAV file.
    if (std::all_of(header.begin(), header.end(), [](std::uint8_t byte) { return byte == 0; })) {
        file.writeAt(0, WAVFileWriter::header(dataBytes, rate));
    } else {
        rate = checkCanonicalHeader(header);
        wavbytes::writeSizeFields(file, dataBytes);
    }
    if (size != even) file.truncate(even);
    file.sync();
    return static_cast<double>(dataBytes / 2) / static_cast<double>(rate);
}

}  // namespace voxwell::core
