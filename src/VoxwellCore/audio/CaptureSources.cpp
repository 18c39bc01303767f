#include "VoxwellCore/audio/CaptureSources.h"

namespace voxwell::core {

std::string_view rawValue(CaptureSources sources) {
    switch (sources) {
        case CaptureSources::microphone: return "microphone";
        case CaptureSources::both: return "both";
        case CaptureSources::macAudio: return "macAudio";
    }
    return "microphone";
}

std::optional<CaptureSources> parseCaptureSources(std::string_view text) {
    for (const CaptureSources sources : allCaptureSources) {
        if (rawValue(sources) == text) return sources;
    }
    return std::nullopt;
}

}  // namespace voxwell::core
