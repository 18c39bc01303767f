// What a running recording reports: level ticks, notices about its sources, live text, pauses and
// the end the system put to it. Plain values: any thread.
#pragma once

#include <optional>
#include <variant>

#include "VoxwellCore/contracts/LiveText.h"
#include "VoxwellCore/contracts/MessageCase.h"

namespace voxwell::core {

enum class PauseReason { user, interruption, routeLost };

enum class LiveTextUnavailableKind { failed, modelsNotReady, pausedInBackground };
/// Why live text stopped or cannot start; `withMessage` is the failed case.
using LiveTextUnavailableReason = MessageCase<LiveTextUnavailableKind, LiveTextUnavailableKind::failed>;

enum class RecordingEndKind { failed, lowStorage, mediaServicesReset };
/// Why the system ended a recording; `withMessage` is the failed case.
using RecordingEndReason = MessageCase<RecordingEndKind, RecordingEndKind::failed>;

enum class RecordingNotice {
    systemAudioSilent,
    systemAudioMuted,
    systemAudioUnmuted,
    systemAudioLost,
    systemAudioRestored,
    microphoneLost,
    microphoneRestored,
};

namespace Recording {

struct Tick {
    double elapsed = 0;  // seconds recorded
    float level = 0;
    std::optional<float> systemLevel;  // absent when the computer's audio is not recorded
    friend bool operator==(const Tick&, const Tick&) = default;
};
struct Notice {
    RecordingNotice notice = RecordingNotice::systemAudioSilent;
    friend bool operator==(const Notice&, const Notice&) = default;
};
struct LiveText {
    core::LiveText text;
    friend bool operator==(const LiveText&, const LiveText&) = default;
};
struct LiveTextUnavailable {
    LiveTextUnavailableReason reason = LiveTextUnavailableKind::modelsNotReady;
    friend bool operator==(const LiveTextUnavailable&, const LiveTextUnavailable&) = default;
};
struct Paused {
    PauseReason reason = PauseReason::user;
    friend bool operator==(const Paused&, const Paused&) = default;
};
struct EndedBySystem {
    RecordingEndReason reason = RecordingEndKind::lowStorage;
    friend bool operator==(const EndedBySystem&, const EndedBySystem&) = default;
};
struct Resumed {
    friend bool operator==(const Resumed&, const Resumed&) = default;
};

}  // namespace Recording

using RecordingEvent = std::variant<Recording::Tick, Recording::Notice, Recording::LiveText,
                                    Recording::LiveTextUnavailable, Recording::Paused, Recording::EndedBySystem,
                                    Recording::Resumed>;

}  // namespace voxwell::core
