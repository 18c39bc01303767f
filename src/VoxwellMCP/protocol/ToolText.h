// The small text rules shared by the tool texts: single-line folding, word splitting and
// collapsing, cuts by characters and by UTF-16 units, ISO dates and positions in a recording.
// Texts from recordings are other people's content; these rules keep them from breaking the line
// structure of a tool text. Pure functions: any thread may call them.
#pragma once

#include "platform/Instant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::mcp {

/// "…" (U+2026), the mark every cut text ends with.
inline constexpr std::string_view ellipsis = "\u2026";

/// Every tab and every line break (U+000A to U+000D, U+0085, U+2028, U+2029) becomes one space;
/// a CR LF pair becomes one space. Nothing else changes.
std::string singleLine(std::string_view text);

/// The text split at every whitespace character (a character is classed by its first scalar),
/// line breaks included, empty pieces dropped.
std::vector<std::string> words(std::string_view text);

/// The words joined by one space: runs of whitespace become one space, the ends are trimmed.
std::string collapsed(std::string_view text);

/// True when nothing is left once whitespace and line breaks are trimmed from both ends.
bool isBlank(std::string_view text);

/// A text longer than `limit` characters becomes its first `limit` characters and "…".
std::string cutCharacters(std::string_view text, std::size_t limit);

/// The single-line text cut to 40 characters, between two double quotes.
std::string quotedName(std::string_view text);

/// The text when it has at most `limit` UTF-16 units; otherwise its longest prefix of whole
/// characters that leaves room for "…", then "…". A limit below 2 gives "…" alone.
std::string clipUTF16(std::string_view text, std::int64_t limit);

/// "yyyy-MM-dd'T'HH:mm:ssxxxxx" in the time zone (Gregorian, en_US_POSIX): the offset always has a
/// sign, hours, a colon and minutes, "+00:00" for UTC.
std::string isoDateText(platform::Instant instant, std::string_view timeZoneID);

/// A position, floored to whole seconds (negative and NaN count as 0): "h:mm:ss" with hours,
/// else "m:ss" with minutes not limited to 59.
std::string offsetText(bool hours, double seconds);

/// The parts with `separator` between them.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace voxwell::mcp
