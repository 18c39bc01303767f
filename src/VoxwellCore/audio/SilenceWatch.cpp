/*
 * Follows the run of exact zeros at the end of the stream across chunks, and signals once when
 * that run reaches the limit.
 */
#include "VoxwellCore/audio/SilenceWatch.h"

#include "platform/Saturating.h"

namespace voxwell::core {

bool SilenceWatch::ingest(std::span<const float> samples, platform::Instant now) {
    if (samples.empty()) return false;
    const auto n = static_cast<std::int64_t>(samples.size());
    const platform::Instant chunkStart = now.advanced(-static_cast<double>(n) / 16000.0);
    std::int64_t trailing = 0;
    // -0 == 0 is true and NaN == 0 false: negative zero is silence, NaN is sound.
    while (trailing < n && samples[static_cast<std::size_t>(n - 1 - trailing)] == 0.0f) ++trailing;
    if (trailing < n) {
        fired = false;
        zeroFrames = trailing;
        // A chunk of 1600 samples ending in 400 zeros dates the silence 1200 / 16000 = 0.075 s
        // after its start.
        silentSince = trailing >= 1 ? std::optional(chunkStart.advanced(static_cast<double>(n - trailing) / 16000.0))
                                    : std::nullopt;
    } else {
        // Later all-zero chunks keep the earlier date and only lengthen the count.
        if (zeroFrames == 0) silentSince = chunkStart;
        zeroFrames = platform::saturatingAdd(zeroFrames, n);
    }
    if (zeroFrames >= limitFrames && !fired) {
        fired = true;
        return true;
    }
    return false;
}

}  // namespace voxwell::core
