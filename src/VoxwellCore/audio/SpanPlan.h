// What a save from the always-on buffer will write: the pieces of segment files in time order,
// with the audio and missed seconds, the wall-clock span and the exact output size. Plain values;
// any thread.
#pragma once

#include "VoxwellCore/audio/SpanPiece.h"
#include "platform/Instant.h"

#include <cstdint>
#include <vector>

namespace voxwell::core {

struct SpanPlan {
    std::vector<SpanPiece> pieces;
    double audioSeconds = 0;
    double missedSeconds = 0;
    platform::Instant wallStart;
    platform::Instant wallEnd;
    /// 44 + 2 x (frames + 8000 x joins): the size of the file the span writer makes.
    std::int64_t byteCount = 0;

    std::int64_t joinCount() const;
    std::int64_t audioFrames() const;

    friend bool operator==(const SpanPlan&, const SpanPlan&) = default;
};

}  // namespace voxwell::core
