// One stretch of time in which speaker separation heard one speaker.
// A plain value: any thread may use it.
#pragma once

#include <string>

#include "VoxwellCore/transcript/TimeRange.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct SpeakerSegment {
    std::string speakerKey;
    TimeRange range;
    /// The model's own figure, carried along; nothing here interprets it.
    float quality = 0;

    friend bool operator==(const SpeakerSegment& a, const SpeakerSegment& b) {
        return a.range == b.range && a.quality == b.quality && sameText(a.speakerKey, b.speakerKey);
    }
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::SpeakerSegment> {
    std::size_t operator()(const voxwell::core::SpeakerSegment& segment) const noexcept {
        std::size_t seed = voxwell::core::hashText(segment.speakerKey);
        voxwell::core::hashCombine(seed, std::hash<voxwell::core::TimeRange>{}(segment.range));
        voxwell::core::hashCombine(seed, std::hash<float>{}(segment.quality == 0 ? 0.0f : segment.quality));
        return seed;
    }
};
