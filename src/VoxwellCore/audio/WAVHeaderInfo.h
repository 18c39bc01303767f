// The layout of a 16-bit PCM WAV file as the chunk walk finds it: rate, channels, where the samples
// start and how many bytes of them there are. Tolerant of other chunks, several channels, the
// extensible tag and sizes never filled in. A plain value; `read` may run on any thread.
#pragma once

#include <cstdint>
#include <filesystem>

namespace voxwell::core {

struct WAVHeaderInfo {
    std::int64_t sampleRate = 0;
    std::int64_t channels = 0;
    std::int64_t bitsPerSample = 0;
    std::int64_t dataOffset = 0;
    /// Usable sample bytes: a whole number of frames, never beyond the end of the file.
    std::int64_t dataBytes = 0;

    friend bool operator==(const WAVHeaderInfo&, const WAVHeaderInfo&) = default;

    /// Walks the chunks of the first 65,536 bytes. Throws WAVFormatError or filesystem_error.
    static WAVHeaderInfo read(const std::filesystem::path& url);
};

}  // namespace voxwell::core
