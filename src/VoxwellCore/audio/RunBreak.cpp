/*
 * Compares the capture clocks first, if both readings exist, and then the wall clock, where either
 * test alone is enough to break the run.
 */
#include "VoxwellCore/audio/RunBreak.h"

#include <cmath>

namespace voxwell::core {

bool RunBreak::isBreak(std::optional<double> expectedHost, std::optional<double> chunkHost,
                       platform::Instant expectedEnd, platform::Instant wallNow, double chunkSeconds) {
    if (expectedHost && chunkHost && std::abs(*chunkHost - *expectedHost) > hostTolerance) return true;
    // A chunk of 1 s arriving 4 s after the expected end leaves a gap of 3 s, which is a break.
    const double gap = wallNow.timeIntervalSince(expectedEnd) - chunkSeconds;
    return gap > wallTolerance || gap < -wallBehindTolerance;
}

}  // namespace voxwell::core
