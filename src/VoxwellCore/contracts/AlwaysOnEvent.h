// What running always-on capture reports: it started (and how), a buffer file is complete, an
// interruption began or ended, the input went away, stalled or fell silent, or capture ended.
// A plain value: any thread.
#pragma once

#include <optional>
#include <variant>

#include "VoxwellCore/audio/BufferSegment.h"
#include "VoxwellCore/audio/CaptureDetail.h"
#include "VoxwellCore/contracts/AlwaysOnEndReason.h"

namespace voxwell::core {

namespace AlwaysOn {

/// Capture is running, with the details of how it is made when the service can tell.
struct Started {
    std::optional<CaptureDetail> detail;
    friend bool operator==(const Started&, const Started&) = default;
};
/// One buffer file is complete.
struct SegmentClosed {
    BufferSegment segment;
    friend bool operator==(const SegmentClosed&, const SegmentClosed&) = default;
};
struct InterruptionEnded {
    bool shouldResume = false;
    friend bool operator==(const InterruptionEnded&, const InterruptionEnded&) = default;
};
struct Ended {
    AlwaysOnEndReason reason = AlwaysOnEndKind::lowStorage;
    friend bool operator==(const Ended&, const Ended&) = default;
};
/// The platform interrupted the audio session.
struct Interrupted {
    friend bool operator==(const Interrupted&, const Interrupted&) = default;
};
struct InputLost {
    friend bool operator==(const InputLost&, const InputLost&) = default;
};
/// Audio stopped arriving.
struct Stalled {
    friend bool operator==(const Stalled&, const Stalled&) = default;
};
/// The input delivers only silence.
struct Silent {
    friend bool operator==(const Silent&, const Silent&) = default;
};

}  // namespace AlwaysOn

using AlwaysOnEvent = std::variant<AlwaysOn::Started, AlwaysOn::SegmentClosed, AlwaysOn::InterruptionEnded,
                                   AlwaysOn::Ended, AlwaysOn::Interrupted, AlwaysOn::InputLost, AlwaysOn::Stalled,
                                   AlwaysOn::Silent>;

}  // namespace voxwell::core
