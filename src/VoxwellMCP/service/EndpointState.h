// The app's switch for serving Claude: whether requests are answered, and since when. Shared by the
// endpoint and the app's settings; any thread may read or set it, one mutex guards both values.
#pragma once

#include "platform/Instant.h"

#include <mutex>
#include <optional>

namespace voxwell::mcp {

class EndpointState final {
public:
    struct Values {
        bool serving = false;
        /// When serving was last switched on; nothing while it is off.
        std::optional<platform::Instant> since;
    };

    explicit EndpointState(bool serving) { values_.serving = serving; }
    EndpointState(const EndpointState&) = delete;
    EndpointState& operator=(const EndpointState&) = delete;

    bool serving() const;
    std::optional<platform::Instant> since() const;
    /// Switching on (also when already on) moves `since` to `date`, so requests stamped more than
    /// a second before it no longer pass; switching off clears it.
    void setServing(bool serving, platform::Instant date);

private:
    mutable std::mutex mutex_;
    Values values_;  // guarded by mutex_
};

}  // namespace voxwell::mcp
