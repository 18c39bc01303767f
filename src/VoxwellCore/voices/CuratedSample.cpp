/*
 * Derives a sample's trust and its millisecond timestamp from the stored fields, leaving the rule
 * and the rounding to shared helpers.
 */
#include "VoxwellCore/voices/CuratedSample.h"

#include "VoxwellCore/voices/MatchPolicy.h"
#include "platform/Saturating.h"

namespace voxwell::core {

bool CuratedSample::isTrusted() const {
    return SampleTrust::isTrusted(origin, speechSeconds, MatchPolicy::defaultPolicy());
}

std::int64_t CuratedSample::addedAtMillis() const {
    return platform::saturatingRound(addedAt.secondsSince1970 * 1000.0);
}

}  // namespace voxwell::core
