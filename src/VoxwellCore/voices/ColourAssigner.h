// Hands out colour slots to the speakers of a recording: profile slots first, then the first free
// automatic slot, then shared slots by ordinal; moves the speakers a profile's slot displaces;
// picks the slot of a new profile. Pure functions of their arguments: any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "VoxwellCore/voices/ColourRequest.h"
#include "platform/Unicode.h"

namespace voxwell::core {

/// Speaker key → slot; canonically equivalent keys are one key.
using ColourAssignment = std::map<std::string, std::int64_t, platform::NFCLess>;

/// The lowest slot of 0 … count - 1 not in `used`; nothing when all are (always for count 0).
std::optional<std::int64_t> firstFreeSlot(const std::set<std::int64_t>& used, std::int64_t count);

/// x mod k in 0 … k - 1 for k >= 1 (-1 mod 12 is 11), defined for every x.
std::int64_t nonNegativeRemainder(std::int64_t x, std::int64_t k);

namespace ColourAssigner {

/// One slot per distinct key, speakers by ordinal then key; a profile slot is reduced modulo the
/// greater of the two counts; once the automatic slots run out, (ordinal - 1) mod slotCount.
ColourAssignment assign(std::span<const ColourRequest> requests, std::int64_t slotCount, std::int64_t paletteCount);

/// Gives `key` the profile slot and moves the speakers that held it to free slots (or to the key's
/// old slot).
ColourAssignment reassign(std::string_view key, std::int64_t toProfileSlot, const ColourAssignment& current,
                          std::int64_t slotCount, std::int64_t paletteCount);

/// The speaker's slot when no other profile holds it, else the first free one.
std::int64_t slotForNewProfile(std::int64_t speakerSlot, const std::set<std::int64_t>& profileSlots,
                               std::int64_t slotCount);

}  // namespace ColourAssigner

}  // namespace voxwell::core
