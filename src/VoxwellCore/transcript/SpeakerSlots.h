// Arithmetic of the twelve speaker colour slots (0 ... 11).
// Constants and pure functions: any thread may use them.
#pragma once

#include <cstdint>

namespace voxwell::core::SpeakerSlots {

inline constexpr std::int64_t halfCount = 6;
inline constexpr std::int64_t count = 12;
// The same constants under the names the colour code uses.
inline constexpr std::int64_t defaultCount = halfCount;
inline constexpr std::int64_t paletteCount = count;

constexpr bool isValid(std::int64_t slot) { return slot >= 0 && slot < count; }

/// The slot brought into 0 ... 11: -1 gives 11, 25 gives 1.
constexpr std::int64_t normalise(std::int64_t slot) {
    const std::int64_t r = slot % count;  // truncating, so it takes the sign of slot
    return r < 0 ? r + count : r;
}
constexpr std::int64_t wrapped(std::int64_t slot) { return normalise(slot); }

constexpr bool isInFirstHalf(std::int64_t slot) { return slot >= 0 && slot < halfCount; }

}  // namespace voxwell::core::SpeakerSlots
