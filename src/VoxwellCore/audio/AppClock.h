// The source of the current time, so that tests can fix it: the system's clock, or one frozen at a
// date. Immutable; its provider may be called from any thread.
#pragma once

#include <functional>

#include "platform/Instant.h"

namespace voxwell::core {

struct AppClock {
    std::function<platform::Instant()> provider;

    /// Reads the clock.
    platform::Instant now() const { return provider(); }

    /// The current system time at each reading.
    static const AppClock& system();
    /// `date` at every reading.
    static AppClock frozen(platform::Instant date);
};

}  // namespace voxwell::core
