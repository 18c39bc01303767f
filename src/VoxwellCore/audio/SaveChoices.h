// The saves that make sense for what the buffer holds, the window each one asks for, and how much
// of that window a plan does not deliver. Pure functions; any thread.
#pragma once

#include "VoxwellCore/audio/BufferSegment.h"
#include "VoxwellCore/audio/SaveChoice.h"
#include "VoxwellCore/audio/SpanPlan.h"
#include "platform/Instant.h"

#include <vector>

namespace voxwell::core::SaveChoices {

struct Window {
    platform::Instant from;
    platform::Instant to;

    friend bool operator==(const Window&, const Window&) = default;
};

/// The window of a choice ending at `end`: never more than the buffer's hour.
Window window(const SaveChoice& choice, platform::Instant end);
/// The choices to offer, shortest first; none under 3 s of audio in the last hour.
std::vector<SaveChoice> resolve(const std::vector<BufferSegment>& segments, platform::Instant now);
/// The plan's missed seconds, plus what lies after its audio (and, for a "last" choice, before it).
double missedSeconds(const SpanPlan& plan, const SaveChoice& choice, const Window& window);

}  // namespace voxwell::core::SaveChoices
