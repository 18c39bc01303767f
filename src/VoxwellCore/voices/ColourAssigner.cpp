/*
 * Speakers receive slots in two passes over one shared set of used slots: saved profile slots
 * claim theirs first, then everyone still without an entry, including a speaker whose profile slot
 * was already taken, goes through the automatic pass. Profile slots may lie anywhere below the
 * greater of the two counts, automatic ones only below the slot count. A later change goes through
 * reassign, which edits a copy of the current map and touches only the key and the speakers it
 * displaces.
 */
#include "VoxwellCore/voices/ColourAssigner.h"

#include <algorithm>
#include <vector>

namespace voxwell::core {

std::optional<std::int64_t> firstFreeSlot(const std::set<std::int64_t>& used, std::int64_t count) {
    for (std::int64_t slot = 0; slot < count; ++slot) {
        if (!used.contains(slot)) return slot;
    }
    return std::nullopt;
}

std::int64_t nonNegativeRemainder(std::int64_t x, std::int64_t k) {
    const std::int64_t r = x % k;  // k >= 1, so no overflow even for the least int64
    // The remainder takes the sign of x: -14 % 12 is -2, which becomes 10.
    return r < 0 ? r + k : r;
}

namespace ColourAssigner {

ColourAssignment assign(std::span<const ColourRequest> requests, std::int64_t slotCount, std::int64_t paletteCount) {
    ColourAssignment assignment;
    // Handled first because the remainders below need a divisor of at least 1.
    if (slotCount < 1) {
        for (const auto& request : requests) assignment.emplace(request.key, 0);
        return assignment;
    }
    const std::int64_t range = std::max(slotCount, paletteCount);
    std::vector<const ColourRequest*> ordered;
    for (const auto& request : requests) ordered.push_back(&request);
    std::stable_sort(ordered.begin(), ordered.end(), [](const ColourRequest* a, const ColourRequest* b) {
        if (a->ordinal != b->ordinal) return a->ordinal < b->ordinal;
        return platform::compareNFC(a->key, b->key) < 0;
    });
    std::set<std::string, platform::NFCLess> seen;
    // A key requested twice keeps its request of lowest ordinal; a profile slot on a dropped one
    // is lost with it.
    std::erase_if(ordered, [&](const ColourRequest* r) { return !seen.insert(r->key).second; });

    std::set<std::int64_t> used;
    for (const auto* request : ordered) {
        if (!request->profileSlot) continue;
        const std::int64_t slot = nonNegativeRemainder(*request->profileSlot, range);
        // With a range of 12, profile slots 3 and 15 both reduce to 3: the earlier speaker keeps
        // it and the later one gets no entry here, so the next loop serves it.
        if (used.insert(slot).second) assignment.emplace(request->key, slot);
    }
    for (const auto* request : ordered) {
        if (assignment.contains(request->key)) continue;
        // (ordinal - 1) mod slotCount, formed without the overflow of ordinal - 1.
        const std::int64_t r = nonNegativeRemainder(request->ordinal, slotCount);
        // With 12 slots all used, ordinal 14 shares slot 1 and ordinal 12, whose remainder is 0,
        // shares slot 11.
        const std::int64_t slot = firstFreeSlot(used, slotCount).value_or(r == 0 ? slotCount - 1 : r - 1);
        used.insert(slot);
        assignment.emplace(request->key, slot);
    }
    return assignment;
}

ColourAssignment reassign(std::string_view key, std::int64_t toProfileSlot, const ColourAssignment& current,
                          std::int64_t slotCount, std::int64_t paletteCount) {
    ColourAssignment result = current;
    if (slotCount < 1) {
        result.insert_or_assign(std::string(key), toProfileSlot);
        return result;
    }
    const std::int64_t slot = nonNegativeRemainder(toProfileSlot, std::max(slotCount, paletteCount));
    // The key's old slot, when it differs: a place for one displaced speaker.
    std::int64_t spare = 0;
    bool hasSpare = false;
    if (const auto old = current.find(std::string(key)); old != current.end() && old->second != slot) {
        spare = old->second;
        hasSpare = true;
    }
    result.insert_or_assign(std::string(key), slot);
    std::vector<std::string> displaced;  // in key order: the map's own
    for (const auto& [other, otherSlot] : current) {
        if (otherSlot == slot && !sameText(other, key)) displaced.push_back(other);
    }
    if (displaced.empty()) return result;
    std::set<std::int64_t> used;
    for (const auto& entry : result) {
        const auto isEntry = [&](const std::string& d) { return sameText(d, entry.first); };
        if (std::none_of(displaced.begin(), displaced.end(), isEntry)) used.insert(entry.second);
    }
    for (const auto& other : displaced) {
        // With three slots and A, B, C on 0, 1, 2, moving A to 1 leaves 1 and 2 used, so B gets 0.
        // The spare matters when no slot is free, as when the key's old slot lay beyond slotCount.
        if (const auto free = firstFreeSlot(used, slotCount)) {
            result.insert_or_assign(other, *free);
            used.insert(*free);
        } else if (hasSpare) {
            result.insert_or_assign(other, spare);
            used.insert(spare);
            hasSpare = false;
        }  // else it shares the slot with `key`
    }
    return result;
}

std::int64_t slotForNewProfile(std::int64_t speakerSlot, const std::set<std::int64_t>& profileSlots,
                               std::int64_t slotCount) {
    if (slotCount < 1) return speakerSlot;
    std::set<std::int64_t> used;
    for (std::int64_t s : profileSlots) {
        // Slots outside the automatic range cannot block an automatic one.
        if (s >= 0 && s < slotCount) used.insert(s);
    }
    const bool inRange = speakerSlot >= 0 && speakerSlot < slotCount;
    if (inRange && !used.contains(speakerSlot)) return speakerSlot;
    if (const auto free = firstFreeSlot(used, slotCount)) return *free;
    return inRange ? speakerSlot : nonNegativeRemainder(speakerSlot, slotCount);
}

}  // namespace ColourAssigner

}  // namespace voxwell::core
