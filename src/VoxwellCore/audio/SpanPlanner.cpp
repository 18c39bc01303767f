/*
 * Turns a wall-clock window into the exact frames to take from each buffered segment. `build`
 * clips the segments to the window in sorted order, removes overlaps and marks the joins; `plan`
 * adds the totals and refuses a window with too little audio, while `audioSeconds` only measures.
 * Times are converted to frames relative to each segment's own start, at 16 kHz.
 */
#include "VoxwellCore/audio/SpanPlanner.h"

#include "VoxwellCore/audio/AlwaysOnBuffer.h"
#include "platform/Saturating.h"

#include <algorithm>
#include <cmath>

namespace voxwell::core {

std::int64_t SpanPlan::joinCount() const {
    return static_cast<std::int64_t>(std::count_if(pieces.begin(), pieces.end(), [](const SpanPiece& p) { return p.joinBefore; }));
}

std::int64_t SpanPlan::audioFrames() const {
    std::int64_t total = 0;
    for (const SpanPiece& piece : pieces) total = platform::saturatingAdd(total, piece.frameCount);
    return total;
}

// The 0.01 frame of tolerance absorbs rounding in the time arithmetic: 15999.9999 still gives
// 16000, where a bare floor would lose a frame. `ceilFrame` mirrors this, so 16000.0001 does not
// become 16001.
std::int64_t SpanPlanner::floorFrame(platform::Instant date, const BufferSegment& segment) {
    return platform::saturatingInt(std::floor(date.timeIntervalSince(segment.start) * 16000.0 + 0.01));
}

std::int64_t SpanPlanner::ceilFrame(platform::Instant date, const BufferSegment& segment) {
    return platform::saturatingInt(std::ceil(date.timeIntervalSince(segment.start) * 16000.0 - 0.01));
}

platform::Instant SpanPlanner::time(std::int64_t frame, const BufferSegment& segment) {
    return segment.start.advanced(static_cast<double>(frame) / 16000.0);
}

SpanPlanner::Built SpanPlanner::build(std::vector<BufferSegment> segments, platform::Instant from, platform::Instant to) {
    Built built;
    if (!(to > from)) return built;
    std::sort(segments.begin(), segments.end());
    for (const BufferSegment& segment : segments) {
        if (segment.frames < 1 || !(segment.end() > from) || !(segment.start < to)) continue;
        const std::int64_t e = std::min(segment.frames, floorFrame(to, segment));
        std::int64_t f = std::max<std::int64_t>(0, floorFrame(from, segment));
        // When a segment starts before the previous audio ended, its overlapping head is skipped
        // so that no moment is taken twice. If that audio ended 0.5 s into this segment, the piece
        // begins at frame 8000.
        if (built.wallEnd && time(f, segment) < *built.wallEnd) f = std::max(f, ceilFrame(*built.wallEnd, segment));
        if (!(f < e)) continue;
        const platform::Instant pieceStart = time(f, segment);
        const platform::Instant pieceEnd = time(e, segment);
        bool joinBefore = false;
        if (!built.first) {
            built.first = pieceStart;
        } else {
            // Slightly under one second, so a gap of exactly 1 s is not missed through rounding.
            // Shorter gaps get no join.
            joinBefore = pieceStart.timeIntervalSince(*built.wallEnd) >= 0.999999;
        }
        built.pieces.push_back(SpanPiece{segment.name, f, e - f, joinBefore});
        built.wallEnd = built.wallEnd ? std::max(*built.wallEnd, pieceEnd) : pieceEnd;
    }
    return built;
}

std::optional<SpanPlan> SpanPlanner::plan(std::vector<BufferSegment> segments, platform::Instant from, platform::Instant to) {
    Built built = build(std::move(segments), from, to);
    if (!built.first || !built.wallEnd) return std::nullopt;
    SpanPlan plan{std::move(built.pieces), 0, 0, *built.first, *built.wallEnd, 0};
    const std::int64_t total = plan.audioFrames();
    const double audio = AlwaysOnBuffer::seconds(total);
    if (audio + 1e-9 < AlwaysOnBuffer::minSaveAudio) return std::nullopt;
    const std::int64_t gaps = plan.joinCount();
    plan.audioSeconds = audio;
    // Missed time is the wall span less the audio, held at zero because rounding can make the
    // difference slightly negative.
    plan.missedSeconds = std::max(0.0, plan.wallEnd.timeIntervalSince(plan.wallStart) - audio);
    using namespace platform;
    // For 160000 frames and 2 joins this is 2 × (160000 + 16000) + 44 = 352044 bytes. Saturating
    // steps keep a huge total at the 64-bit limit instead of wrapping.
    plan.byteCount = saturatingAdd(
        saturatingMultiply(2, saturatingAdd(total, saturatingMultiply(AlwaysOnBuffer::joinFrames, gaps))),
        AlwaysOnBuffer::headerBytes);
    return plan;
}

// Applies no minimum, so it gives a length even where `plan` returns none.
double SpanPlanner::audioSeconds(std::vector<BufferSegment> segments, platform::Instant from, platform::Instant to) {
    SpanPlan taken;
    taken.pieces = build(std::move(segments), from, to).pieces;
    return AlwaysOnBuffer::seconds(taken.audioFrames());
}

platform::Instant SpanPlanner::anchor(const std::vector<BufferSegment>& segments, platform::Instant now) {
    std::optional<platform::Instant> latest;
    for (const BufferSegment& segment : segments) {
        if (segment.frames < 1) continue;
        const platform::Instant end = segment.end();
        if (!latest || end > *latest) latest = end;
    }
    // A segment can end after `now`, for instance when the wall clock was set back; the later time
    // keeps that audio within reach.
    return latest && *latest > now ? *latest : now;
}

}  // namespace voxwell::core
