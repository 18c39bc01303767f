/*
 * Finds where a text starts to repeat itself, using two scans that keep no state between calls.
 * The sentence scan splits the text at line breaks and terminators, counts equal normalised
 * sentences and cuts at the second occurrence. The run scan turns characters into numbers and
 * compares the tail with itself, shifted by growing unit lengths. Each maps its finding back to a
 * byte offset and returns a trimmed copy of what comes before it. Watching a stream repeats the
 * check from scratch on each new element.
 */
#include "VoxwellCore/summaries/RepetitionGuard.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "platform/Saturating.h"
#include "platform/Unicode.h"

namespace voxwell::core {

namespace {

/// Folded ignoring case and diacritics, then only its letters and numbers, with one space wherever
/// other characters stood between two of them. Gives the number of characters.
std::size_t normalisedSentence(std::string_view sentence, std::string& out) {
    out.clear();
    const std::string folded = SummaryText::folded(sentence);
    std::size_t count = 0;
    bool gap = false;
    for (const std::string_view c : SummaryText::characters(folded)) {
        if (!SummaryText::isLetterOrNumber(c)) {
            gap = true;
            continue;
        }
        // The space is written only once another letter or number follows, so neither end of the
        // result has one. It counts towards the length: "Well, yes!" gives 8 characters.
        if (gap && count > 0) {
            out += ' ';
            ++count;
        }
        gap = false;
        out += c;
        ++count;
    }
    return count;
}

/// Characters as small numbers that are equal exactly for canonically equivalent characters.
class CharacterIds {
public:
    std::uint32_t operator()(std::string_view c) {
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x80) return static_cast<unsigned char>(c[0]);
        // A few characters are canonically ASCII (U+212A KELVIN SIGN is "K"), so they take its number.
        std::string composed = platform::nfc(c);
        if (composed.size() == 1 && static_cast<unsigned char>(composed[0]) < 0x80) {
            return static_cast<unsigned char>(composed[0]);
        }
        // The new number is computed before the insertion, so the first entry gets 0x80 and none
        // collides with an ASCII code.
        const auto [it, inserted] =
            ids_.try_emplace(std::move(composed), static_cast<std::uint32_t>(0x80 + ids_.size()));
        return it->second;
    }

private:
    std::unordered_map<std::string, std::uint32_t> ids_;
};

std::string keptUpTo(std::string_view text, std::size_t end) {
    return std::string(SummaryText::trimmedTrailingWhitespace(text.substr(0, end)));
}

}  // namespace

bool operator==(const RepetitionGuard::Hit& a, const RepetitionGuard::Hit& b) {
    return a.kind == b.kind && sameText(a.kept, b.kept);
}

bool operator==(const RepetitionGuard::Watched& a, const RepetitionGuard::Watched& b) {
    return a.repetition == b.repetition && sameText(a.text, b.text);
}

// The lower bounds protect the scans: two sentence repeats guarantee that a second position
// exists, a unit of at least 1 stops the text matching itself unshifted, and run repeats serve as
// a divisor.
RepetitionGuard::RepetitionGuard(bool isEnabled, std::int64_t minSentenceLength, std::int64_t sentenceRepeats,
                                 std::int64_t minRunLength, std::int64_t runRepeats) noexcept
    : isEnabled_(isEnabled),
      minSentenceLength_(minSentenceLength),
      sentenceRepeats_(std::max<std::int64_t>(sentenceRepeats, 2)),
      minRunLength_(std::max<std::int64_t>(minRunLength, 1)),
      runRepeats_(std::max<std::int64_t>(runRepeats, 2)) {}

std::optional<RepetitionGuard::Hit> RepetitionGuard::check(std::string_view text) const {
    if (!isEnabled_ || text.empty()) return std::nullopt;
    if (auto hit = sentenceHit(text)) return hit;
    // Catches loops that the sentence scan cannot see, such as a phrase repeated with no
    // terminator or line break.
    return runHit(text);
}

std::optional<RepetitionGuard::Hit> RepetitionGuard::sentenceHit(std::string_view input) const {
    std::string storage;
    const std::string_view text = SummaryText::valid(input, storage);
    const std::vector<std::string_view> characters = SummaryText::characters(text);
    // The character views point into the text, so a pointer difference gives the byte offset.
    const auto offsetOf = [&](std::size_t index) {
        return static_cast<std::size_t>(characters[index].data() - text.data());
    };
    std::unordered_map<std::string, std::vector<std::size_t>> starts;
    std::string normalised;

    // Returns the hit when the sentence of characters [first, last) completes one.
    const auto endSentence = [&](std::size_t first, std::size_t last) -> std::optional<Hit> {
        const std::size_t begin = offsetOf(first);
        const std::size_t end = last < characters.size() ? offsetOf(last) : text.size();
        const std::size_t length = normalisedSentence(text.substr(begin, end - begin), normalised);
        // Short sentences are not even recorded, so a recurring brief reply is no repetition.
        if (static_cast<std::int64_t>(length) < minSentenceLength_) return std::nullopt;
        std::size_t start = first;
        while (start < last && SummaryText::isWhitespace(characters[start])) ++start;
        std::vector<std::size_t>& positions = starts[normalised];
        // The position skips leading whitespace, which belongs to the sentence after it. A
        // sentence of nothing but whitespace at the end of the text has no character to point at,
        // hence the fallback to the text's size.
        positions.push_back(start < characters.size() ? offsetOf(start) : text.size());
        if (static_cast<std::int64_t>(positions.size()) < sentenceRepeats_) return std::nullopt;
        // The cut is at the second occurrence, however many were needed. With a minimum length of
        // 3 and 3 repeats, "A b. A b. A b." records offsets 0, 5 and 10 and keeps "A b.".
        return Hit{Kind::sentence, keptUpTo(text, positions[1])};
    };

    std::size_t sentenceStart = 0;
    for (std::size_t i = 0; i < characters.size();) {
        const std::string_view c = characters[i];
        if (SummaryText::isLineBreak(c)) {
            // The break goes with the sentence it ends, so list lines without punctuation are
            // compared too.
            if (auto hit = endSentence(sentenceStart, i + 1)) return hit;
            sentenceStart = ++i;
        } else if (SummaryText::isSentenceTerminator(c)) {
            std::size_t after = i + 1;
            while (after < characters.size() && SummaryText::isSentenceTerminator(characters[after])) ++after;
            // A group of terminators ends a sentence only before whitespace or at the end of the
            // text; one inside a word or number is passed over.
            if (after == characters.size() || SummaryText::isWhitespace(characters[after])) {
                if (auto hit = endSentence(sentenceStart, after)) return hit;
                sentenceStart = after;
            }
            i = after;
        } else {
            ++i;
        }
    }
    // An unfinished last sentence is not counted; in a growing text it counts once its end
    // arrives.
    return std::nullopt;
}

std::optional<RepetitionGuard::Hit> RepetitionGuard::runHit(std::string_view input) const {
    std::string storage;
    const std::string_view text = SummaryText::valid(input, storage);
    // Q: the characters with every whitespace run as one space; P: where each stands in the text.
    std::vector<std::uint32_t> q;
    std::vector<std::size_t> positions;
    CharacterIds ids;
    bool afterWord = false;
    std::size_t offset = 0;
    for (const std::string_view c : SummaryText::characters(text)) {
        if (SummaryText::isWhitespace(c)) {
            // Only the first whitespace after a word is kept, so leading whitespace leaves
            // nothing.
            if (afterWord) {
                q.push_back(' ');
                positions.push_back(offset);
            }
            afterWord = false;
        } else {
            q.push_back(ids(c));
            positions.push_back(offset);
            afterWord = true;
        }
        offset += c.size();
    }
    if (!q.empty() && q.back() == ' ') {
        q.pop_back();
        positions.pop_back();
    }

    using platform::saturatingMultiply;
    using platform::saturatingSubtract;
    const auto n = static_cast<std::int64_t>(q.size());
    const std::int64_t m = minRunLength_;
    const std::int64_t k = runRepeats_;
    // The last copy lacks its separating space, so k copies of a unit of m characters may take one
    // character less than k times m. The arithmetic saturates because the constructor sets no
    // upper limits.
    if (n < saturatingSubtract(saturatingMultiply(k, m), 1)) return std::nullopt;
    // Shorter units are tried first. A loop shorter than the minimum is still found at a multiple
    // of its length, given enough copies.
    for (std::int64_t p = m; p <= (n + 1) / k; ++p) {
        std::int64_t j = 0;
        // Counts how many characters at the end equal the one p places earlier. For "ab ab ab"
        // with p = 3 that gives j = 5, and 3 + 5 reaches 3 * 3 - 1 = 8.
        for (std::int64_t i = n - 1; i - p >= 0 && q[static_cast<std::size_t>(i)] == q[static_cast<std::size_t>(i - p)];
             --i) {
            ++j;
        }
        // A tail that does not repeat at all (j = 0) is no run, even where the length test alone
        // would pass (a unit of one character repeated twice); it would also keep up to past the end.
        if (j > 0 && p + j >= saturatingSubtract(saturatingMultiply(k, p), 1)) {
            // The repeating stretch starts at n - j - p, so its second copy starts at n - j: index
            // 3 in "ab ab ab", which keeps "ab".
            return Hit{Kind::run, keptUpTo(text, positions[static_cast<std::size_t>(n - j)])};
        }
    }
    return std::nullopt;
}

RepetitionGuard::Watched RepetitionGuard::watch(const std::function<std::optional<std::string>()>& next) const {
    std::string last;
    while (std::optional<std::string> element = next()) {
        // Done even when the guard is disabled, because an element without a hit may be returned
        // as the final text.
        if (!platform::isValidUTF8(*element)) element = platform::scrubUTF8(*element);
        if (isEnabled_ && !element->empty()) {
            if (std::optional<Hit> hit = check(*element)) return {std::move(hit->kept), hit->kind};
        }
        last = std::move(*element);
    }
    return {std::move(last), std::nullopt};
}

}  // namespace voxwell::core
