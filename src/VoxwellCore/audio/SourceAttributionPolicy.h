// The thresholds that attribute a speaker to the microphone, the system audio or both, and their
// stored JSON form (one member per field, in field order, all thirteen required). A plain value:
// any thread.
#pragma once

#include <cstdint>

#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

struct SourceAttributionPolicy {
    double frameSeconds = 0.02;
    float silenceFloorDB = -55;
    double referencePercentile = 0.9;
    float relativeFloorDB = 20;
    float voicedRelativeFloorDB = 20;
    std::int64_t minVoicedFrames = 50;
    double systemHangoverSeconds = 0.1;
    double minVoicedShare = 0.4;
    std::int64_t minActiveFrames = 100;
    float systemShareMin = 0.8f;
    float micShareMax = 0.2f;
    double minCleanSeconds = 3.0;
    double minStemCoverage = 0.5;

    /// The shared default thresholds, built once.
    static const SourceAttributionPolicy& defaultPolicy() {
        static const SourceAttributionPolicy policy;
        return policy;
    }

    /// The members in field order; 32-bit fields as their own shortest text (0.8, not 0.800000011920929).
    mcp::JSONValue toJSON() const;
    /// Throws DecodingError when a member is missing or of the wrong type.
    static SourceAttributionPolicy fromJSON(const mcp::JSONValue& json);

    friend bool operator==(const SourceAttributionPolicy&, const SourceAttributionPolicy&) = default;
};

}  // namespace voxwell::core
