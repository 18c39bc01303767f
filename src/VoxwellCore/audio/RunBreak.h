// When a captured chunk no longer continues the run of segments: the capture clock jumped, audio
// went missing on the wall clock, or the wall clock fell far behind. Pure; any thread.
#pragma once

#include "platform/Instant.h"

#include <optional>

namespace voxwell::core::RunBreak {

inline constexpr double hostTolerance = 0.25;
inline constexpr double wallTolerance = 2.0;
inline constexpr double wallBehindTolerance = 150.0;

/// True when the chunk of `chunkSeconds` arriving at `wallNow` breaks the run that expects its
/// first frame at `expectedHost` (capture clock) and `expectedEnd` (wall clock).
bool isBreak(std::optional<double> expectedHost, std::optional<double> chunkHost, platform::Instant expectedEnd,
             platform::Instant wallNow, double chunkSeconds);

}  // namespace voxwell::core::RunBreak
