/*
 * Converts sample origins to and from their texts and decides which origins count as automatic.
 * Parsing searches through rawValue, so both directions share one spelling, and the trust rule
 * builds on isAutomatic.
 */
#include "VoxwellCore/voices/SampleOrigin.h"

#include "VoxwellCore/base/RawValueJSON.h"
#include "VoxwellCore/voices/MatchPolicy.h"

namespace voxwell::core {

std::string_view rawValue(SampleOrigin origin) {
    switch (origin) {
        case SampleOrigin::named: return "named";
        case SampleOrigin::confirmed: return "confirmed";
        case SampleOrigin::strongMatch: return "strongMatch";
        case SampleOrigin::addedFromRecording: return "addedFromRecording";
        case SampleOrigin::merged: return "merged";
        case SampleOrigin::corrected: return "corrected";
    }
    return "named";
}

// Finds only origins listed in allSampleOrigins: a new one needs an entry there as well as a case
// in rawValue, or its written text could not be read back.
std::optional<SampleOrigin> parseSampleOrigin(std::string_view text) {
    for (SampleOrigin origin : allSampleOrigins) {
        if (rawValue(origin) == text) return origin;
    }
    return std::nullopt;
}

mcp::JSONValue toJSON(SampleOrigin origin) { return mcp::JSONValue(rawValue(origin)); }

SampleOrigin sampleOriginFromJSON(const mcp::JSONValue& value, const CodingPath& path) {
    return enumFromJSON(value, path, "SampleOrigin", &parseSampleOrigin);
}

bool isAutomatic(SampleOrigin origin) {
    return origin == SampleOrigin::strongMatch || origin == SampleOrigin::merged;
}

// A length equal to the minimum passes; NaN seconds fail the comparison.
bool SampleTrust::isTrusted(SampleOrigin origin, double speechSeconds, const MatchPolicy& policy) {
    return !isAutomatic(origin) && speechSeconds >= policy.minSampleSeconds;
}

}  // namespace voxwell::core
