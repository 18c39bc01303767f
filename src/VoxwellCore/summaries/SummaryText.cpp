/*
 * Works on UTF-8 text one grapheme cluster at a time, with the platform's Unicode helpers doing
 * the segmentation, property lookups and normalization. The predicates classify a cluster by its
 * first scalar or by comparing it whole, and the trimming functions pass such predicates to one
 * shared template. Splitting and trimming copy nothing: their results are views into the caller's
 * text and last only as long as it does.
 */
#include "VoxwellCore/summaries/SummaryText.h"

#include <algorithm>

#include "platform/Unicode.h"

namespace voxwell::core::SummaryText {

namespace {

// Callers rule out an empty character first, as there is no scalar to decode at offset 0.
char32_t firstOf(std::string_view character) { return platform::decodeScalar(character, 0).value; }

template <typename Predicate>
std::string_view trimmed(std::string_view text, bool front, Predicate predicate) {
    const std::vector<std::string_view> all = platform::graphemes(text);
    std::size_t begin = 0;
    std::size_t end = text.size();
    std::size_t first = 0;
    if (front) {
        for (; first < all.size() && predicate(all[first]); ++first) begin += all[first].size();
    }
    // Stopping at `first` keeps the two walks from counting a character twice. For two spaces
    // trimmed at both ends, `begin` reaches 2, this loop does not run, and the result is empty
    // instead of `end - begin` wrapping around.
    for (std::size_t i = all.size(); i > first && predicate(all[i - 1]); --i) end -= all[i - 1].size();
    return text.substr(begin, end - begin);
}

}  // namespace

// `storage` is written only when the text is ill-formed, but the result may point into either
// argument, so both must outlive it.
std::string_view valid(std::string_view text, std::string& storage) {
    if (platform::isValidUTF8(text)) return text;
    storage = platform::scrubUTF8(text);
    return storage;
}

std::vector<std::string_view> characters(std::string_view text) { return platform::graphemes(text); }
std::size_t characterCount(std::string_view text) { return platform::graphemeCount(text); }
std::size_t nfcCharacterCount(std::string_view text) {
    return platform::isNFC(text) ? platform::graphemeCount(text) : platform::graphemeCount(platform::nfc(text));
}

bool isWhitespace(std::string_view c) { return !c.empty() && platform::isWhiteSpace(firstOf(c)); }
bool isLineBreak(std::string_view c) {
    if (c.empty()) return false;
    const char32_t s = firstOf(c);
    // CR LF is a single cluster whose first scalar is U+000D, so it counts as one break.
    return (s >= 0x0A && s <= 0x0D) || s == 0x85 || s == 0x2028 || s == 0x2029;
}
bool isLetter(std::string_view c) { return !c.empty() && platform::isAlphabetic(firstOf(c)); }
bool isNumber(std::string_view c) { return !c.empty() && platform::hasNumericValue(firstOf(c)); }
bool isSentenceTerminator(std::string_view c) {
    return c == "." || c == "!" || c == "?" || c == "\u2026" || c == "\u3002" || c == "\uFF01" || c == "\uFF1F";
}
bool isSpaceOrTab(std::string_view c) {
    if (c.empty()) return false;
    return platform::isSpaceOrTab(firstOf(c));
}

bool isAnyOf(std::string_view c, std::span<const std::string_view> set) {
    const auto found = [&](std::string_view candidate) {
        return std::find(set.begin(), set.end(), candidate) != set.end();
    };
    if (found(c)) return true;
    // ASCII and NFC characters are their own normal form; only the rest can still match.
    if (c.size() <= 1 || platform::isNFC(c)) return false;
    return found(platform::nfc(c));
}

std::string collapsedWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const std::string_view c : platform::graphemes(text)) {
        if (isWhitespace(c)) {
            // A space is owed only once something has been written, and is paid only before the
            // next visible character, so neither end gets one: " a  b " gives "a b".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

std::string_view trimmedWhitespace(std::string_view text) { return trimmed(text, true, isWhitespace); }
std::string_view trimmedTrailingWhitespace(std::string_view text) { return trimmed(text, false, isWhitespace); }
std::string_view trimmedSpacesAndTabs(std::string_view text) { return trimmed(text, true, isSpaceOrTab); }
std::string_view trimmedWhere(std::string_view text, bool (*predicate)(std::string_view)) {
    return trimmed(text, true, predicate);
}
std::string_view trimmedTrailingWhere(std::string_view text, bool (*predicate)(std::string_view)) {
    return trimmed(text, false, predicate);
}

bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A precomposed "é" equals "e" with a combining acute here, though their bytes differ.
        // Order counts.
        if (!platform::canonicallyEqual(a[i], b[i])) return false;
    }
    return true;
}

bool sameTextLists(const std::vector<std::vector<std::string>>& a, const std::vector<std::vector<std::string>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameTexts(a[i], b[i])) return false;
    }
    return true;
}

std::string folded(std::string_view text) { return platform::foldedIgnoringCaseAndDiacritics(text); }

}  // namespace voxwell::core::SummaryText
