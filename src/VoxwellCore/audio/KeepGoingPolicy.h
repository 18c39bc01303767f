// Keep-going recording: cuts the buffered audio from a moment on into stretches with no pause of
// an hour and at most three hours of audio each, and gives those that are over. A pure function;
// any thread.
#pragma once

#include "VoxwellCore/audio/BufferSegment.h"
#include "platform/Instant.h"

#include <optional>
#include <string>
#include <vector>

namespace voxwell::core::KeepGoingPolicy {

struct Interval {
    platform::Instant start;
    platform::Instant end;

    friend bool operator==(const Interval&, const Interval&) = default;
};

/// The finished stretches of the audio after `keepFrom`, in time order. The segment named `open`
/// (the recorder's) is never audio here, but its start tells whether the last stretch is over.
std::vector<Interval> dueParts(std::vector<BufferSegment> segments, platform::Instant keepFrom,
                               const std::optional<std::string>& open);

}  // namespace voxwell::core::KeepGoingPolicy
