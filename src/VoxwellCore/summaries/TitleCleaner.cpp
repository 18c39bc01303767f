/*
 * Takes a model's answer down to one title. cleanTitle keeps the lines that still hold text once
 * their markup is gone, picks the first, or the second when the first is a bare label, and then
 * removes in turn an inline label, a bullet and the clutter at both ends. The comparisons run on
 * whole user-perceived characters held as views, and byte offsets are worked out from those views
 * when the text is cut.
 */
#include "VoxwellCore/summaries/TitleCleaner.h"

#include <algorithm>
#include <array>
#include <vector>

#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/summaries/SummaryTextParser.h"
#include "platform/Unicode.h"

namespace voxwell::core::TitleCleaner {
namespace {

namespace platform = voxwell::platform;
using Characters = std::vector<std::string_view>;

template <std::size_t N>
bool isAnyOf(const std::array<std::string_view, N>& set, std::string_view character) {
    return SummaryText::isAnyOf(character, set);
}

constexpr std::array<std::string_view, 3> markup = {"*", "_", "#"};
constexpr std::array<std::string_view, 4> labelSeparators = {":", "-", "\u2013", "\u2014"};
constexpr std::array<std::string_view, 15> quotes = {
    "\"",     "'",      "`",      "\u201C", "\u201D", "\u2018", "\u2019", "\u00AB",
    "\u00BB", "\u201E", "\u201A", "\u2039", "\u203A", "\u300C", "\u300D"};
// "?" is not in the set, so a title that is a question keeps its mark, while a closing "!" is
// dropped.
constexpr std::array<std::string_view, 11> trailingPunctuation = {
    ".", ",", ";", ":", "!", "\u2026", "-", "\u2013", "\u2014", "\u3002", "\u3001"};

// The character must be a view into the same text, since the offset is the distance between the
// two data pointers.
std::size_t offsetOf(std::string_view text, std::string_view character) {
    return static_cast<std::size_t>(character.data() - text.data());
}

bool isMarkupOrWhitespace(std::string_view character) {
    return isAnyOf(markup, character) || SummaryText::isWhitespace(character);
}

// The candidate's ends cleaned pass by pass (markup, leading quotes, trailing quotes and
// punctuation, spaces and tabs) until a pass changes nothing. Cutting whole characters off the ends
// leaves the boundaries of those in between where they were, so one segmentation serves every pass.
std::string cleanedEnds(std::string_view candidate) {
    const Characters characters = SummaryText::characters(candidate);
    std::size_t first = 0;
    std::size_t last = characters.size();
    const auto trim = [&](std::size_t& from, std::size_t& to, auto atFront, auto atEnd) {
        while (from < to && atFront(characters[from])) ++from;
        while (to > from && atEnd(characters[to - 1])) --to;
    };
    const auto never = [](std::string_view) { return false; };
    const auto isQuote = [](std::string_view c) { return isAnyOf(quotes, c); };
    const auto isQuoteOrTrailing = [](std::string_view c) {
        return isAnyOf(quotes, c) || isAnyOf(trailingPunctuation, c);
    };
    // One pass is not enough when the layers are nested. For "**Plan**. with a quote only in
    // front, the first pass takes the quote and the full stop, and the second can then reach the
    // asterisks on both sides, leaving Plan.
    while (true) {
        std::size_t from = first;
        std::size_t to = last;
        trim(from, to, isMarkupOrWhitespace, isMarkupOrWhitespace);
        trim(from, to, isQuote, never);
        trim(from, to, never, isQuoteOrTrailing);
        trim(from, to, SummaryText::isSpaceOrTab, SummaryText::isSpaceOrTab);
        if (from == first && to == last) break;
        first = from;
        last = to;
    }
    // When everything was trimmed away there is no first or last character to index below.
    if (first == last) return {};
    const std::size_t begin = offsetOf(candidate, characters[first]);
    const std::size_t end = offsetOf(candidate, characters[last - 1]) + characters[last - 1].size();
    return std::string(candidate.substr(begin, end - begin));
}

}  // namespace

std::string stripMarkup(std::string_view text) { return SummaryTextParser::stripMarkup(text); }

bool isTitleLabel(std::string_view line) {
    const std::string lower = platform::lowercased(stripMarkup(line));
    const Characters characters = SummaryText::characters(lower);
    std::size_t last = characters.size();
    while (last > 0 && (isAnyOf(labelSeparators, characters[last - 1]) || isMarkupOrWhitespace(characters[last - 1]))) {
        --last;
    }
    // The characters are views into the lower-cased copy, so the end is measured in that copy and
    // not in the line. "**Title:**" ends up as "title", while "Title: Plan" keeps its last word
    // and is no label.
    const std::size_t end = last == 0 ? 0 : offsetOf(lower, characters[last - 1]) + characters[last - 1].size();
    return std::string_view(lower).substr(0, end) == "title";
}

std::string removeTitleLabel(std::string_view text) {
    std::string storage;
    const std::string_view valid = SummaryText::valid(text, storage);
    const Characters characters = SummaryText::characters(valid);
    // Decided character by character on the lower-cased text, so that the rest is cut from the
    // original at the same character even where lower-casing changes a length ("İ").
    constexpr std::string_view word = "title";
    // The loop below indexes five characters without a further check.
    if (characters.size() < word.size()) return std::string(valid);
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (platform::lowercased(characters[i]) != word.substr(i, 1)) return std::string(valid);
    }
    // Markup may stand between the word and its separator: in "Title**: Plan" the two asterisks
    // are skipped, the colon is found and "Plan" is returned. In "Title page" the next character
    // is "p", so the text stays whole.
    std::size_t next = word.size();
    while (next < characters.size() && isMarkupOrWhitespace(characters[next])) ++next;
    if (next < characters.size() && isAnyOf(labelSeparators, characters[next])) {
        return next + 1 < characters.size() ? stripMarkup(valid.substr(offsetOf(valid, characters[next + 1])))
                                            : std::string();
    }
    return std::string(valid);
}

std::optional<std::string> cleanTitle(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string& line : SummaryTextParser::splitLines(text)) {
        const std::string_view trimmed = SummaryText::trimmedSpacesAndTabs(line);
        if (!stripMarkup(trimmed).empty()) lines.emplace_back(trimmed);
    }
    std::string candidate;
    if (!lines.empty()) {
        // A label on a line of its own announces the title on the next kept line. If no such line
        // exists the candidate stays empty and the result is nullopt.
        if (!isTitleLabel(lines[0])) {
            candidate = lines[0];
        } else if (lines.size() > 1) {
            candidate = lines[1];
        }
    }
    candidate = removeTitleLabel(stripMarkup(candidate));
    if (std::optional<std::string> content = SummaryTextParser::bulletContent(candidate)) candidate = std::move(*content);
    std::string title = SummaryText::collapsedWhitespace(cleanedEnds(candidate));
    if (title.empty()) return std::nullopt;
    return title;
}

}  // namespace voxwell::core::TitleCleaner
