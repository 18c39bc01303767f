// Settles the colour slots a recording's speakers show over the twelve palette slots: profile
// slots first (shared by speakers of one profile), then own slots unless a profile slot took them,
// then the lowest free slot for the displaced. Pure functions of their arguments: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"
#include "VoxwellCore/voices/ColourAssigner.h"

namespace voxwell::core {

struct SpeakerColourInput {
    std::string key;
    std::int64_t ordinal = 0;
    /// The slot the speaker has now.
    std::int64_t ownSlot = 0;
    std::optional<std::int64_t> profileSlot;

    friend bool operator==(const SpeakerColourInput& a, const SpeakerColourInput& b) {
        return sameText(a.key, b.key) && a.ordinal == b.ordinal && a.ownSlot == b.ownSlot &&
               a.profileSlot == b.profileSlot;
    }
};

namespace SpeakerColours {

/// One slot per distinct key, speakers by ordinal then key.
ColourAssignment displaySlots(std::span<const SpeakerColourInput> inputs);

/// The profile slot when present, else the own slot, brought into 0 … 11.
std::int64_t displaySlot(std::int64_t ownSlot, std::optional<std::int64_t> profileSlot);

}  // namespace SpeakerColours

}  // namespace voxwell::core
