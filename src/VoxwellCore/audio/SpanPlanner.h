// Plans a save from the always-on buffer: which frames of which segment files make up a wall-clock
// window, where 0.5 s joins go, how long the result is and how many bytes its file has. Pure
// functions of the segment list and times; any thread.
#pragma once

#include "VoxwellCore/audio/BufferSegment.h"
#include "VoxwellCore/audio/SpanPlan.h"
#include "platform/Instant.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace voxwell::core::SpanPlanner {

struct Built {
    std::vector<SpanPiece> pieces;
    std::optional<platform::Instant> first;
    std::optional<platform::Instant> wallEnd;
};

// Frame positions of a time within a segment. The +-0.01-frame nudges map a time on a frame
// boundary to that frame both ways despite rounding; results are clamped into int64 (NaN gives 0).
/// floor((date - start) x 16000 + 0.01).
std::int64_t floorFrame(platform::Instant date, const BufferSegment& segment);
/// ceil((date - start) x 16000 - 0.01).
std::int64_t ceilFrame(platform::Instant date, const BufferSegment& segment);
/// start + frame / 16000 s.
platform::Instant time(std::int64_t frame, const BufferSegment& segment);

/// The pieces of [from, to), never taking one wall-clock moment twice.
Built build(std::vector<BufferSegment> segments, platform::Instant from, platform::Instant to);
/// The plan of [from, to); nothing under 3 s of audio.
std::optional<SpanPlan> plan(std::vector<BufferSegment> segments, platform::Instant from, platform::Instant to);
/// The seconds of audio `build` would take, with no minimum.
double audioSeconds(std::vector<BufferSegment> segments, platform::Instant from, platform::Instant to);
/// The end of the save window: the latest end of audio when it lies after now, else now.
platform::Instant anchor(const std::vector<BufferSegment>& segments, platform::Instant now);

}  // namespace voxwell::core::SpanPlanner
