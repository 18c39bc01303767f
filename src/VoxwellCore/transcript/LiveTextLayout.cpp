/*
 * Splits confirmed and volatile text into words and works on those words in that order, confirmed
 * first. Paragraph building runs both lists through one accumulator, so a paragraph may begin
 * confirmed and end volatile. Counting and cutting use the same split, so a count from wordCount
 * fits as the limit for prefixWords. The pacing function is independent arithmetic.
 */
#include "VoxwellCore/transcript/LiveTextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "VoxwellCore/summaries/SplitWords.h"
#include "platform/Unicode.h"

namespace voxwell::core::LiveTextLayout {

namespace {

bool isCloser(std::string_view character) {
    // Unlike turn building's sentence test, "]" does not close a sentence here.
    static constexpr std::array<std::string_view, 6> closers = {"\"", "'", "\u201D", "\u2019", ")", "\u00BB"};
    return std::find(closers.begin(), closers.end(), character) != closers.end();
}

bool isSentenceStop(std::string_view character) {
    static constexpr std::array<std::string_view, 7> stops = {".", "?", "!", "\u2026", "\u3002", "\uFF1F", "\uFF01"};
    return std::find(stops.begin(), stops.end(), character) != stops.end();
}

// A count beyond the list gives all its words, which lets prefixWords pass its total for the
// confirmed part unchecked.
std::string joinedPrefix(const std::vector<std::string>& words, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < words.size(); ++i) {
        if (i > 0) text += ' ';
        text += words[i];
    }
    return text;
}

}  // namespace

// Skips closing marks from the end and judges the first other character, so a stop followed by a
// quote and a bracket still counts. An empty word or one of closing marks alone gives false.
bool endsSentence(std::string_view word) {
    const std::vector<std::string_view> characters = platform::graphemes(word);
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        if (!isCloser(*it)) return isSentenceStop(*it);
    }
    return false;
}

std::vector<LiveParagraph> paragraphs(std::string_view confirmed, std::string_view volatileText,
                                      std::size_t softLimit, std::size_t hardLimit) {
    const std::vector<std::string> confirmedWords = splitWords(confirmed);
    const std::vector<std::string> volatileWords = splitWords(volatileText);
    std::vector<LiveParagraph> result;
    LiveParagraph open;
    std::size_t length = 0;
    bool openHasWords = false;

    // `part` refers to a field of `open`. Closing a paragraph assigns a fresh value to the same
    // object, so that reference stays valid for the following words.
    const auto add = [&](const std::string& word, std::string& part) {
        if (!part.empty()) part += ' ';
        part += word;
        openHasWords = true;
        // Each word counts its characters plus one for a space. With a soft limit of 10, "Hello
        // there." reaches 6 and then 13, and closes at the stop.
        length += platform::graphemeCount(word) + 1;
        // Tested after the word is added, so words are not split and a paragraph can pass the hard
        // limit by part of its last word.
        if ((length >= softLimit && endsSentence(word)) || length >= hardLimit) {
            // The id is taken before the push, when the list's size equals the position the
            // paragraph will get.
            open.id = static_cast<std::int64_t>(result.size());
            result.push_back(std::move(open));
            open = LiveParagraph{};
            length = 0;
            openHasWords = false;
        }
    };
    for (const std::string& word : confirmedWords) add(word, open.confirmed);
    for (const std::string& word : volatileWords) add(word, open.volatileText);
    // The last paragraph usually reached neither limit; it is added only if it holds a word, so
    // empty input gives an empty list.
    if (openHasWords) {
        open.id = static_cast<std::int64_t>(result.size());
        result.push_back(std::move(open));
    }
    return result;
}

std::size_t wordCount(std::string_view confirmed, std::string_view volatileText) {
    return splitWords(confirmed).size() + splitWords(volatileText).size();
}

std::pair<std::string, std::string> prefixWords(std::string_view confirmed, std::string_view volatileText,
                                                std::int64_t n) {
    const std::vector<std::string> c = splitWords(confirmed);
    const std::vector<std::string> v = splitWords(volatileText);
    const std::size_t total = c.size() + v.size();
    // The sign is checked before the cast, because a negative n would turn into a huge unsigned
    // number and return everything. This path keeps the original spacing.
    if (n >= 0 && static_cast<std::uint64_t>(n) >= total) return {std::string(confirmed), std::string(volatileText)};
    const std::size_t k = n < 0 ? 0 : static_cast<std::size_t>(n);
    // With three confirmed and two volatile words, n = 4 gives all three confirmed words and the
    // first volatile one.
    return {joinedPrefix(c, k), k > c.size() ? joinedPrefix(v, k - c.size()) : std::string()};
}

double secondsPerWord(std::int64_t words, double seconds) {
    if (words < 1) return maximumSecondsPerWord;
    // For example, 10 words in 1 second give 0.1, while 100 words give 0.01, which is raised to
    // 0.02.
    double interval = seconds / static_cast<double>(words);
    if (!(interval >= minimumSecondsPerWord)) interval = minimumSecondsPerWord;  // NaN too
    if (interval > maximumSecondsPerWord) interval = maximumSecondsPerWord;
    return interval;
}

}  // namespace voxwell::core::LiveTextLayout
