/*
 * Drops filler words line by line and repairs the sentences around the gaps. Each line is split
 * into words; kept words gather in a list while cleanLine remembers whether the next one opens a
 * sentence. A dropped filler can change both neighbours: its stop moves back to the last kept
 * word, and the word after it may gain a capital. Lines do not influence each other.
 */
#include "VoxwellCore/transcript/FillerWordFilter.h"

#include <vector>

#include "VoxwellCore/summaries/SplitWords.h"
#include "VoxwellCore/transcript/Characters.h"
#include "VoxwellCore/transcript/TurnBuilder.h"
#include "platform/Unicode.h"

namespace voxwell::core::FillerWordFilter {

namespace {

bool isSentenceStop(std::string_view character) {
    return character == "." || character == "?" || character == "!" || character == "\u2026";
}

bool isTrimmedAround(std::string_view character) {
    return Characters::isPunctuation(character) || Characters::isSymbol(character) ||
           Characters::isWhitespace(character);
}

}  // namespace

const std::unordered_set<std::string>& fillers() {
    static const std::unordered_set<std::string> set = {"um", "uh", "erm", "er", "ah", "hmm", "mm"};
    return set;
}

// Only the edges are trimmed before the lower-cased rest is looked up, so "Uh," is a filler, but
// "uh-huh" is not, because its hyphen stays inside.
bool isFiller(std::string_view word) {
    const std::vector<std::string_view> characters = platform::graphemes(word);
    std::size_t first = 0;
    std::size_t last = characters.size();
    while (first < last && isTrimmedAround(characters[first])) ++first;
    while (last > first && isTrimmedAround(characters[last - 1])) --last;
    // A word of nothing but punctuation or symbols, such as a lone dash, is no filler and stays in
    // the text.
    if (first == last) return false;
    // The characters are views into word, so the pointer differences are byte offsets that fit
    // substr.
    const std::size_t begin = static_cast<std::size_t>(characters[first].data() - word.data());
    const std::size_t end = static_cast<std::size_t>(characters[last - 1].data() - word.data()) +
                            characters[last - 1].size();
    return fillers().contains(platform::lowercased(word.substr(begin, end - begin)));
}

// Walks back from the end and stops at the first other character: "um?!" gives "?!", while "um.)"
// gives nothing because the bracket comes last.
std::optional<std::string> trailingStops(std::string_view word) {
    const std::vector<std::string_view> characters = platform::graphemes(word);
    std::size_t first = characters.size();
    while (first > 0 && isSentenceStop(characters[first - 1])) --first;
    if (first == characters.size()) return std::nullopt;
    return std::string(word.substr(static_cast<std::size_t>(characters[first].data() - word.data())));
}

// Leading characters that are not letters are skipped and kept, so an opening quote before "hello"
// still gives "Hello" after the quote.
std::string capitalizedFirstLetter(std::string_view word) {
    const std::vector<std::string_view> characters = platform::graphemes(word);
    std::size_t letter = 0;
    while (letter < characters.size() && !Characters::isLetter(characters[letter])) ++letter;
    if (letter == characters.size() || !Characters::isLowercase(characters[letter])) return std::string(word);
    for (std::size_t i = letter + 1; i < characters.size(); ++i) {
        if (Characters::isUppercase(characters[i])) return std::string(word);
    }
    const std::size_t begin = static_cast<std::size_t>(characters[letter].data() - word.data());
    std::string result(word.substr(0, begin));
    result += platform::uppercased(characters[letter]);  // "ß" becomes "SS"
    result += word.substr(begin + characters[letter].size());
    return result;
}

std::string cleanLine(std::string_view line) {
    std::vector<std::string> kept;
    bool capitalizeNext = false;
    // Whether the last kept word ends a sentence, known once per change of that word: a run of
    // fillers after one long word would otherwise walk that word once per filler.
    std::optional<bool> lastEndsSentence;
    // Words are moved out of the split list, so a kept word must be read through kept.back()
    // afterwards, not through this variable.
    for (std::string& word : splitWords(line)) {
        if (!isFiller(word)) {
            kept.push_back(capitalizeNext ? capitalizedFirstLetter(word) : std::move(word));
            // The cached answer belongs to the previous last word and must be forgotten whenever
            // kept.back() changes, here and after a stop is appended.
            lastEndsSentence.reset();
            capitalizeNext = false;
            continue;
        }
        if (!kept.empty() && !lastEndsSentence) lastEndsSentence = TurnBuilder::endsSentence(kept.back());
        const bool afterSentence = !kept.empty() && *lastEndsSentence;
        // A filler that opens the line or follows a finished sentence held the capital, so the
        // next kept word takes it over: "Um, so yes" becomes "So yes". The flag survives a run of
        // several fillers.
        if (kept.empty() || afterSentence) capitalizeNext = true;
        // A stop the filler carried ("we start, um.") moves to the word before it.
        if (auto stops = trailingStops(word); stops && !kept.empty() && !afterSentence) {
            // The comma has to go before the stop is added, or "start," would become "start,.". So
            // "we start, um. then" ends as "we start. Then".
            Characters::dropTrailingCommasAndColons(kept.back());
            kept.back() += *stops;
            lastEndsSentence.reset();
            capitalizeNext = true;
        }
    }
    std::string result;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) result += ' ';
        result += kept[i];
    }
    return result;
}

std::string clean(std::string_view text) {
    // Lines end at a "\n" character; a "\r\n" is one character, whitespace inside its line.
    std::string result;
    std::size_t lineStart = 0;
    for (const std::string_view character : platform::graphemes(text)) {
        if (character != "\n") continue;
        const auto at = static_cast<std::size_t>(character.data() - text.data());
        result += cleanLine(text.substr(lineStart, at - lineStart));
        result += '\n';
        // A line break is one byte, so the next line starts right after it. A line that held only
        // fillers becomes empty, but its break has already been written.
        lineStart = at + 1;
    }
    // Handles the text after the last break, which is the whole text when there is none and empty
    // when the text ends in one.
    result += cleanLine(text.substr(lineStart));
    return result;
}

}  // namespace voxwell::core::FillerWordFilter
