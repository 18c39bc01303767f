/*
 * Loads at most the first 64 KiB of a file and walks its RIFF chunks until the data chunk turns
 * up. The fmt fields wait in locals on the way, so fmt must come before data, and the format is
 * judged only once data is reached. Chunk positions are held against the loaded prefix, the sample
 * bytes against the real file size.
 */
#include "VoxwellCore/audio/WAVHeaderInfo.h"

#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVFormatError.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>

namespace voxwell::core {

namespace {

constexpr std::uint64_t prefixLimit = 65536;

bool hasID(const platform::Bytes& bytes, std::uint64_t at, const char* id) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

}  // namespace

WAVHeaderInfo WAVHeaderInfo::read(const std::filesystem::path& url) {
    const platform::FileHandle file(url, platform::FileAccess::read);
    const std::uint64_t fileSize = file.size();
    platform::Bytes prefix(std::min(fileSize, prefixLimit));
    prefix.resize(file.readAt(0, prefix));
    const std::uint64_t length = prefix.size();
    if (length < 12) throw WAVFormatError::tooShort();
    if (!hasID(prefix, 0, "RIFF") || !hasID(prefix, 8, "WAVE")) throw WAVFormatError::notWAV();
    // The first chunk's ID and size fill bytes 12 to 19; the check at the end of the loop gives
    // the same guarantee for each later chunk.
    if (length < 20) throw WAVFormatError::notWAV();

    using wavbytes::uint16At;
    using wavbytes::uint32At;
    bool seenFormat = false;
    std::uint32_t tag = 0, channels = 0, rate = 0, bits = 0;
    // 64-bit positions: a size near 2^32 from an imported file must end the walk, not wrap it.
    std::uint64_t p = 12;
    for (;;) {
        const std::uint64_t size = uint32At(prefix.data() + p + 4);
        if (hasID(prefix, p, "fmt ")) {
            if (size < 16 || p + 24 > length) throw WAVFormatError::unsupported("Short fmt chunk");
            tag = uint16At(prefix.data() + p + 8);
            channels = uint16At(prefix.data() + p + 10);
            rate = uint32At(prefix.data() + p + 12);
            bits = uint16At(prefix.data() + p + 22);
            seenFormat = true;
        } else if (hasID(prefix, p, "data")) {
            if (!seenFormat) throw WAVFormatError::unsupported("data chunk before fmt chunk");
            if ((tag != 1 && tag != 0xFFFE) || bits != 16 || channels == 0 || rate == 0) {
                throw WAVFormatError::unsupportedFormat(tag, bits, channels);
            }
            const std::uint64_t offset = p + 8;
            const std::uint64_t available = fileSize > offset ? fileSize - offset : 0;
            // Sizes 0 and 0xFFFFFFFF count as never filled in and mean "up to the end of the
            // file". With stereo frames of 4 bytes and 1,003 bytes available, the rounding below
            // leaves 1,000.
            std::uint64_t bytes = (size == 0 || size == 0xFFFFFFFF) ? available : std::min(size, available);
            const std::uint64_t frameBytes = std::uint64_t{channels} * 2;
            bytes -= bytes % frameBytes;
            return WAVHeaderInfo{rate, channels, 16, static_cast<std::int64_t>(offset),
                                 static_cast<std::int64_t>(bytes)};
        }
        // Chunks are padded to an even length: one of size 5 at 12 puts the next at 12 + 8 + 5 + 1
        // = 26.
        const std::uint64_t next = p + 8 + size + (size % 2);
        if (next + 8 > length) break;
        p = next;
    }
    if (seenFormat) throw WAVFormatError::unsupported("No data chunk");
    throw WAVFormatError::notWAV();
}

}  // namespace voxwell::core
