// A running recording as the speech engine hands it out: its events, pausing, marking and the
// captured audio at the end. The app implements and drives it (the library never calls it);
// asynchronous members block on the caller's task and fail with EngineError.
#pragma once

#include <optional>
#include <stop_token>

#include "VoxwellCore/contracts/CapturedAudio.h"
#include "VoxwellCore/contracts/RecordingEvent.h"
#include "VoxwellCore/contracts/RecordingRequest.h"

namespace voxwell::core {

class LiveRecording {
public:
    virtual ~LiveRecording() = default;

    /// The request the recording was started with, as it stands now.
    virtual RecordingRequest request() const = 0;
    /// The next event; none once the recording has ended.
    virtual std::optional<RecordingEvent> nextEvent(std::stop_token token) = 0;
    virtual void pause(std::stop_token token) = 0;
    virtual void resume(std::stop_token token) = 0;
    /// Marks the present moment; gives its time in seconds.
    virtual double mark(std::stop_token token) = 0;
    /// Ends the recording and gives what was captured.
    virtual CapturedAudio finish(std::stop_token token) = 0;
    /// Ends the recording and throws its audio away.
    virtual void discard(std::stop_token token) = 0;
};

}  // namespace voxwell::core
