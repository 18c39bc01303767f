// How the transcript values compare and hash: texts as canonically equivalent Unicode (a composed
// and a decomposed "é" are the same text), times as doubles. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Unicode.h"

namespace voxwell::core {

inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

/// Equal doubles hash alike: +0 and -0 are equal.
inline std::size_t hashTime(double seconds) { return std::hash<double>{}(seconds == 0 ? 0.0 : seconds); }

inline bool sameText(std::string_view a, std::string_view b) { return platform::canonicallyEqual(a, b); }
inline bool sameOptionalText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

/// Canonically equivalent texts hash alike.
inline std::size_t hashText(std::string_view text) {
    return platform::isNFC(text) ? std::hash<std::string_view>{}(text) : std::hash<std::string>{}(platform::nfc(text));
}
inline std::size_t hashOptionalText(const std::optional<std::string>& text) {
    return text ? hashText(*text) : std::size_t{0x5bd1e995};
}

}  // namespace voxwell::core
