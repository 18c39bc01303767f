// One stored negative example of a profile: a voice that is not the profile's. Identified by its
// id. A plain value: any thread.
#pragma once

#include <optional>

#include "VoxwellCore/voices/VoiceVector.h"
#include "platform/Instant.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct CuratedNegative {
    platform::Uuid id;
    VoiceVector vector;
    platform::Instant addedAt;
    /// The speaker the negative was taken from, when known.
    std::optional<platform::Uuid> sourceSpeakerID;

    friend bool operator==(const CuratedNegative&, const CuratedNegative&) = default;
};

}  // namespace voxwell::core
