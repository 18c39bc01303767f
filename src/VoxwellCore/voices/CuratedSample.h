// One stored voice sample of a profile, identified by its id. A plain value: any thread.
#pragma once

#include <cstdint>

#include "VoxwellCore/voices/SampleOrigin.h"
#include "VoxwellCore/voices/VoiceVector.h"
#include "platform/Instant.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct CuratedSample {
    platform::Uuid id;
    VoiceVector vector;
    SampleOrigin origin;
    platform::Instant addedAt;
    double speechSeconds;

    /// Trusted under the standard policy's minSampleSeconds, whatever policy the caller holds: a
    /// sample's trust must not change with a caller's setting.
    bool isTrusted() const;
    /// addedAt in milliseconds since 1970, halves away from zero; NaN gives 0 and a time beyond
    /// the int64 range of milliseconds the nearest end.
    std::int64_t addedAtMillis() const;

    friend bool operator==(const CuratedSample&, const CuratedSample&) = default;
};

}  // namespace voxwell::core
