// Tells, once per silence, when 16 kHz always-on capture has delivered 10 s of samples that are
// exactly zero (a muted or dead input). A plain value owned by one caller.
#pragma once

#include "platform/Instant.h"

#include <cstdint>
#include <optional>
#include <span>

namespace voxwell::core {

struct SilenceWatch {
    static constexpr std::int64_t limitFrames = 160000;

    std::int64_t zeroFrames = 0;
    /// When the first of the trailing zero samples was captured.
    std::optional<platform::Instant> silentSince;
    bool fired = false;

    /// Counts the chunk ending at `now`; true exactly when it makes the silence reach 10 s first.
    bool ingest(std::span<const float> samples, platform::Instant now);
    void reset() { *this = SilenceWatch{}; }

    friend bool operator==(const SilenceWatch&, const SilenceWatch&) = default;
};

}  // namespace voxwell::core
