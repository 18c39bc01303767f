// How the test launch settings read their texts: trimming of spaces (never of line breaks),
// lower-casing, integer text and splitting at one separator character. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::core::LaunchText {

/// Without the tabs and the space separators (U+0020, U+00A0, U+3000, ...) at either end; line
/// breaks stay.
std::string_view trimmed(std::string_view text);
/// Trimmed, then lower-cased in the root locale.
std::string loweredTrimmed(std::string_view text);
/// An optional "+" or "-" and one or more ASCII digits, nothing else, within the signed 64-bit
/// range; none for anything else.
std::optional<std::int64_t> integer(std::string_view text);
/// The offset of the first character from `from` on (the last one) that is `separator` alone: a
/// separator that a combining mark joins is another character. npos when there is none.
std::size_t find(std::string_view text, char separator, std::size_t from = 0);
std::size_t findLast(std::string_view text, char separator);
/// The pieces between separator characters, empty ones dropped; pieces are not trimmed.
std::vector<std::string_view> split(std::string_view text, char separator);

}  // namespace voxwell::core::LaunchText
