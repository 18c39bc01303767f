// One recognised word with when it was spoken and whether it overlaps another speaker.
// A plain value: any thread may use it.
#pragma once

#include <string>

#include "VoxwellCore/transcript/TimeRange.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct TimedWord {
    std::string text;
    TimeRange range;
    bool isOverlap = false;

    friend bool operator==(const TimedWord& a, const TimedWord& b) {
        return a.range == b.range && a.isOverlap == b.isOverlap && sameText(a.text, b.text);
    }
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::TimedWord> {
    std::size_t operator()(const voxwell::core::TimedWord& word) const noexcept {
        std::size_t seed = voxwell::core::hashText(word.text);
        voxwell::core::hashCombine(seed, std::hash<voxwell::core::TimeRange>{}(word.range));
        voxwell::core::hashCombine(seed, std::hash<bool>{}(word.isOverlap));
        return seed;
    }
};
