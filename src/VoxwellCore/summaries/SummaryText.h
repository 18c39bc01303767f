// The text terms of the summaries subsystem, in one place: a character is a grapheme cluster, and
// it is whitespace, a line break, a letter (Alphabetic) or a number (any Numeric_Type) by its first
// scalar; texts compare by canonical equivalence. Pure functions: any thread may call them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::core::SummaryText {

/// The text itself when it is valid UTF-8, else its copy in `storage` with U+FFFD in place of
/// every ill-formed sequence. Text from the host or a model passes through here where it enters.
std::string_view valid(std::string_view text, std::string& storage);

/// The user-perceived characters of a valid text, as views into it.
std::vector<std::string_view> characters(std::string_view text);
std::size_t characterCount(std::string_view text);
/// Characters of the NFC form.
std::size_t nfcCharacterCount(std::string_view text);

bool isWhitespace(std::string_view character);  // White_Space, line breaks included
/// U+000A to U+000D, U+0085, U+2028, U+2029.
bool isLineBreak(std::string_view character);
bool isLetter(std::string_view character);  // Alphabetic
bool isNumber(std::string_view character);  // Numeric_Type other than None
inline bool isLetterOrNumber(std::string_view character) { return isLetter(character) || isNumber(character); }
/// ".", "!", "?", "…", "。", "！", "？".
bool isSentenceTerminator(std::string_view character);
/// Spaces and tabs: general category Zs, or U+0009.
bool isSpaceOrTab(std::string_view character);
/// Whether the character is canonically equivalent to one of `set`, whose entries are in NFC: a
/// few characters are another's canonical twin (U+0387 GREEK ANO TELEIA is the middle dot "·").
bool isAnyOf(std::string_view character, std::span<const std::string_view> set);

/// The text split at runs of whitespace, empty pieces dropped, joined with one space.
std::string collapsedWhitespace(std::string_view text);
/// The text without whitespace characters at either end.
std::string_view trimmedWhitespace(std::string_view text);
/// The text without whitespace characters at its end.
std::string_view trimmedTrailingWhitespace(std::string_view text);
/// The text without spaces and tabs at either end.
std::string_view trimmedSpacesAndTabs(std::string_view text);
/// The text without the characters at either end for which `predicate` holds.
std::string_view trimmedWhere(std::string_view text, bool (*predicate)(std::string_view character));
/// The text without the characters at its end for which `predicate` holds.
std::string_view trimmedTrailingWhere(std::string_view text, bool (*predicate)(std::string_view character));

/// Lists of texts equal element by element, by canonical equivalence.
bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b);
bool sameTextLists(const std::vector<std::vector<std::string>>& a, const std::vector<std::vector<std::string>>& b);

/// Folded for comparison ignoring case and diacritical marks, with no locale.
std::string folded(std::string_view text);

}  // namespace voxwell::core::SummaryText
