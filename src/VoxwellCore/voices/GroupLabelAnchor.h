// A saved label of a sample group: the vectors it stands for, their channel, and when it was last
// edited. A plain value: any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/ValueIdentity.h"
#include "VoxwellCore/voices/VoiceVector.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct GroupLabelAnchor {
    /// The value placed on a group.
    platform::Uuid id;
    /// Only groups of an equal channel text can receive the label.
    std::string channel;
    std::vector<VoiceVector> vectors;
    /// A more recent edit wins ties.
    std::int64_t editedAtMillis = 0;

    friend bool operator==(const GroupLabelAnchor& a, const GroupLabelAnchor& b) {
        return a.id == b.id && sameText(a.channel, b.channel) && a.vectors == b.vectors &&
               a.editedAtMillis == b.editedAtMillis;
    }
};

}  // namespace voxwell::core
