// Tells when always-on capture has stopped delivering chunks while it should be active. A plain
// value owned by one caller.
#pragma once

#include "platform/Instant.h"

#include <optional>

namespace voxwell::core {

struct StallWatch {
    static constexpr double limit = 3.0;

    std::optional<platform::Instant> lastChunk;

    void chunk(platform::Instant at) { lastChunk = at; }
    void reset() { lastChunk.reset(); }
    /// Active, and more than 3 s since the last chunk.
    bool stalled(platform::Instant now, bool active) const {
        return active && lastChunk && now.timeIntervalSince(*lastChunk) > limit;
    }

    friend bool operator==(const StallWatch&, const StallWatch&) = default;
};

}  // namespace voxwell::core
