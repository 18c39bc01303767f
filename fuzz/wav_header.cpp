// Any bytes as a WAV file for the header reader: it refuses them with its format error or gives a
// layout that lies inside the file, in whole frames.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "VoxwellCore/audio/WAVFormatError.h"
#include "VoxwellCore/audio/WAVHeaderInfo.h"
#include "VoxwellCore/audio/WaveformPeaks.h"

namespace {

const std::filesystem::path& scratchFile() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("voxwell-fuzz-wav-" + std::to_string(::getpid()) + ".wav");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace voxwell::core;
    const auto& path = scratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        const WAVHeaderInfo info = WAVHeaderInfo::read(path);
        if (info.sampleRate == 0 || info.channels == 0 || info.bitsPerSample != 16) std::abort();
        if (info.dataOffset < 12 || info.dataBytes < 0) std::abort();
        if (static_cast<std::uint64_t>(info.dataOffset + info.dataBytes) > size && info.dataBytes != 0) std::abort();
        if (info.dataBytes % (info.channels * 2) != 0) std::abort();
        const auto peaks = WaveformPeaks::peaks(path, 7);
        for (float peak : peaks) {
            if (!(peak >= 0.0f && peak <= 1.0f)) std::abort();
        }
    } catch (const WAVFormatError&) {
    }
    return 0;
}
