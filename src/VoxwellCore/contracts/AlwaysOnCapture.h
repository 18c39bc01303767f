// The app's always-on capture service: it keeps the microphone running in the background and
// writes the rolling buffer. The app implements and drives it (the library never calls it);
// asynchronous members block on the caller's task.
#pragma once

#include <optional>
#include <stop_token>

#include "VoxwellCore/contracts/AlwaysOnEvent.h"
#include "VoxwellCore/contracts/AlwaysOnFailure.h"
#include "VoxwellCore/contracts/AlwaysOnRequest.h"

namespace voxwell::core {

class AlwaysOnCapture {
public:
    virtual ~AlwaysOnCapture() = default;

    virtual bool isRunning() const = 0;
    /// Starts capture into the request's folder; throws AlwaysOnFailure when it cannot start.
    virtual void start(const AlwaysOnRequest& request, std::stop_token token) = 0;
    /// The next event; none once capture has stopped.
    virtual std::optional<AlwaysOnEvent> nextEvent(std::stop_token token) = 0;
    virtual void stop(std::stop_token token) = 0;
};

}  // namespace voxwell::core
