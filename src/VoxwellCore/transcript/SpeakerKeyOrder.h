// The natural order of speaker keys (S1 < S2 < S10), which numbers the speakers of turn building
// and breaks its ties. Pure functions: any thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::core::TurnBuilder {

struct SplitKey {
    std::string_view prefix;
    /// The trailing ASCII digits as a number; none when there are none or they overflow 64 bits.
    std::optional<std::int64_t> number;
};

/// The key without its trailing ASCII digits, and those digits as a number. The prefix views `key`.
SplitKey splitTrailingNumber(std::string_view key);

/// Prefixes in text order first; then no number before a number, smaller numbers first; then
/// the whole keys in text order (Unicode scalars of the NFC forms).
bool naturalLess(std::string_view a, std::string_view b);

}  // namespace voxwell::core::TurnBuilder
