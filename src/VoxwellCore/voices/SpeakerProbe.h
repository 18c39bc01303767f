// One speaker of a recording to identify: its key, its voice (if any), how much clean speech is
// behind it, the profiles it must not be given, its channel, and whether it may only be proposed.
// A plain value: any thread.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "VoxwellCore/voices/VoiceVector.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct SpeakerProbe {
    std::string key;
    /// Absent: the speaker is unknown with reason noVector.
    std::optional<VoiceVector> vector;
    double cleanSeconds = 0;
    std::set<platform::Uuid> rejectedProfileIDs;
    /// The capture channel the speaker was heard on; absent when not known.
    std::optional<std::string> channel;
    /// May be proposed, never labelled automatically.
    bool askOnly = false;

    /// Texts compare as canonically equivalent; cleanSeconds by IEEE equality.
    friend bool operator==(const SpeakerProbe& a, const SpeakerProbe& b);
};

}  // namespace voxwell::core
