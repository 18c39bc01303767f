/*
 * Assigns each speaker key a palette slot in three passes over one ordered list: profile slots,
 * then own slots, then free slots for speakers whose own slot a profile took. A key already
 * assigned is skipped, so its first settled entry wins.
 */
#include "VoxwellCore/voices/SpeakerColours.h"

#include <algorithm>
#include <vector>

#include "VoxwellCore/transcript/SpeakerSlots.h"

namespace voxwell::core::SpeakerColours {

ColourAssignment displaySlots(std::span<const SpeakerColourInput> inputs) {
    std::vector<const SpeakerColourInput*> ordered;
    for (const auto& input : inputs) ordered.push_back(&input);
    std::stable_sort(ordered.begin(), ordered.end(), [](const SpeakerColourInput* a, const SpeakerColourInput* b) {
        if (a->ordinal != b->ordinal) return a->ordinal < b->ordinal;
        return platform::compareNFC(a->key, b->key) < 0;
    });
    ColourAssignment assignment;
    std::set<std::int64_t> used;
    for (const auto* input : ordered) {
        if (!input->profileSlot || assignment.contains(input->key)) continue;
        const std::int64_t slot = SpeakerSlots::wrapped(*input->profileSlot);
        assignment.emplace(input->key, slot);
        used.insert(slot);
    }
    // A snapshot, so own slots are tested against profile slots only: two speakers with the same
    // own slot both keep it.
    const std::set<std::int64_t> profileSlots = used;
    std::vector<const SpeakerColourInput*> displaced;
    for (const auto* input : ordered) {
        if (input->profileSlot || assignment.contains(input->key)) continue;
        const std::int64_t slot = SpeakerSlots::wrapped(input->ownSlot);
        if (profileSlots.contains(slot)) {
            displaced.push_back(input);
        } else {
            assignment.emplace(input->key, slot);
            used.insert(slot);
        }
    }
    // Waits until all own slots are settled. With A on profile slot 3, B owning 3 and C owning 0,
    // B is displaced and gets 1. Once all slots are used, a speaker shares its own wrapped slot.
    for (const auto* input : displaced) {
        if (assignment.contains(input->key)) continue;
        const std::int64_t slot =
            firstFreeSlot(used, SpeakerSlots::paletteCount).value_or(SpeakerSlots::wrapped(input->ownSlot));
        assignment.emplace(input->key, slot);
        used.insert(slot);
    }
    return assignment;
}

std::int64_t displaySlot(std::int64_t ownSlot, std::optional<std::int64_t> profileSlot) {
    return SpeakerSlots::wrapped(profileSlot.value_or(ownSlot));
}

}  // namespace voxwell::core::SpeakerColours
