// The tuning values of turn building, clean speech and listen clips, in one plain value.
// A value type: any thread may create, copy and read one; `defaultConfig()` is safe from any thread.
#pragma once

#include <cstdint>

namespace voxwell::core {

struct AlignmentConfig {
    // Times are seconds unless the name says otherwise.
    double nearestSegmentTolerance = 0.5;
    double overlapFlagFraction = 0.3;  // fraction of a word's duration
    std::int64_t islandMaxWords = 1;   // 0 or less switches island smoothing off
    double islandMaxDuration = 0.4;
    double sameSpeakerGapSplit = 3.0;
    double minCleanSpan = 1.0;
    double spanEdgeTrim = 0.1;
    double maxEmbedSeconds = 60;
    double paragraphGap = 1.5;
    double paragraphMaxSeconds = 30;
    double listenClipMin = 1.5;
    double listenClipMax = 8.0;

    // Every time comparison of turn building and clean speech allows this much slack, so that
    // times that went through float arithmetic still meet their boundaries.
    static constexpr double tolerance = 1e-9;

    // The shared default configuration (`default` is a C++ keyword).
    static const AlignmentConfig& defaultConfig();

    friend bool operator==(const AlignmentConfig&, const AlignmentConfig&) = default;
};

}  // namespace voxwell::core
