// Where a recording's separate microphone and system-audio stem files lie. A plain value: any
// thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct CaptureStems {
    std::filesystem::path mic;
    std::filesystem::path system;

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
