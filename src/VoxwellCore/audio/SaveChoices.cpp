/*
 * Derives the offers from the span between the earliest audio and a common end point, once enough
 * audio is found. A chosen offer becomes a window, and the plan made for it is then measured
 * against that window.
 */
#include "VoxwellCore/audio/SaveChoices.h"

#include "VoxwellCore/audio/AlwaysOnBuffer.h"
#include "VoxwellCore/audio/SpanPlanner.h"
#include "platform/Saturating.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace voxwell::core {

SaveChoices::Window SaveChoices::window(const SaveChoice& choice, platform::Instant end) {
    const auto* last = std::get_if<Save::Last>(&choice);
    // Minutes beyond the hour take the hour.
    if (!last || last->minutes > static_cast<std::int64_t>(AlwaysOnBuffer::window) / 60) {
        return Window{end.advanced(-AlwaysOnBuffer::window), end};
    }
    return Window{end.advanced(-static_cast<double>(last->minutes) * 60.0), end};
}

std::vector<SaveChoice> SaveChoices::resolve(const std::vector<BufferSegment>& segments, platform::Instant now) {
    const platform::Instant end = SpanPlanner::anchor(segments, now);
    const platform::Instant hourStart = end.advanced(-AlwaysOnBuffer::window);
    // The small addition lets audio of exactly the minimum length pass despite rounding in the
    // sum.
    if (SpanPlanner::audioSeconds(segments, hourStart, end) + 1e-9 < AlwaysOnBuffer::minSaveAudio) return {};
    std::optional<platform::Instant> earliest;
    for (const BufferSegment& segment : segments) {
        if (segment.frames < 1 || !(segment.end() > hourStart)) continue;
        if (!earliest || segment.start < *earliest) earliest = segment.start;
    }
    if (!earliest) return {};
    const double span = end.timeIntervalSince(*earliest);
    // A span of 301 s gives 6 minutes and one of 300 s gives 5; the tiny subtraction stops
    // rounding noise from adding a minute.
    const std::int64_t minutes = std::max<std::int64_t>(1, platform::saturatingInt(std::ceil(span / 60.0 - 1e-9)));
    if (span < 300) return {Save::All{minutes}};
    if (span < 900) return {Save::Last{5}, Save::All{minutes}};
    if (span < 3600) return {Save::Last{5}, Save::Last{15}, Save::All{minutes}};
    // From an hour on, the fixed hour takes the place of the choice of everything.
    return {Save::Last{5}, Save::Last{15}, Save::Last{60}};
}

double SaveChoices::missedSeconds(const SpanPlan& plan, const SaveChoice& choice, const Window& window) {
    // For a window of 0 to 300 s, audio from 20 to 290 s and 5 s missed inside, a "last" choice
    // misses 35 s and "all" misses 15 s.
    const double trailing = std::max(0.0, window.to.timeIntervalSince(plan.wallEnd));
    if (std::holds_alternative<Save::All>(choice)) return plan.missedSeconds + trailing;
    return plan.missedSeconds + std::max(0.0, plan.wallStart.timeIntervalSince(window.from)) + trailing;
}

}  // namespace voxwell::core
