// Where a recording's separate microphone and system-audio stem files lie, in the "Stems" folder
// beside it, with the names of the echo-cleaned stem and of cleaning's in-progress files. Only
// computes locations. A plain value: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "VoxwellCore/audio/CaptureStream.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct CaptureStems {
    std::filesystem::path mic;
    std::filesystem::path system;

    static constexpr std::string_view directoryName = "Stems";
    /// The endings of every file of one recording in the Stems folder, after its base name.
    static constexpr std::array<std::string_view, 5> suffixes = {".mic.clean.part.wav", ".mic.mix.part.wav",
                                                                 ".mic.clean.wav", ".mic.wav", ".system.wav"};

    /// The stems of the recording at `audioURL`: Stems/<base>.mic.wav and Stems/<base>.system.wav
    /// in the recording's folder, where the base is its file name without the last extension.
    static CaptureStems beside(const std::filesystem::path& audioURL);
    /// "<base>.<stream>.wav".
    static std::string fileName(std::string_view base, CaptureStream stream);
    /// A file name without its last extension: "a.b.wav" gives "a.b"; a name without one, or
    /// whose only dot leads it (".wav"), stays whole.
    static std::string withoutLastExtension(std::string_view fileName);

    const std::filesystem::path& url(CaptureStream stream) const { return stream == CaptureStream::mic ? mic : system; }
    /// Beside the mic stem (wherever it lies): <mic base>.clean.wav.
    std::filesystem::path cleanedMic() const;
    /// Echo cleaning's outputs in progress: the cleaned stem, then the mix.
    std::array<std::filesystem::path, 2> scratch() const;
    /// mic, system, cleanedMic and the two scratch files: all of one recording's stem files.
    std::array<std::filesystem::path, 5> all() const;

    friend bool operator==(const CaptureStems&, const CaptureStems&) = default;
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::CaptureStems> {
    std::size_t operator()(const voxwell::core::CaptureStems& stems) const noexcept {
        std::size_t seed = std::filesystem::hash_value(stems.mic);
        voxwell::core::hashCombine(seed, std::filesystem::hash_value(stems.system));
        return seed;
    }
};
