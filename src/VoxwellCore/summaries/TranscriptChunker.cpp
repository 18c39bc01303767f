/*
 * Works through a queue of lines, gathering from its front as many as the estimate allows and
 * handing them to the token counter. A line too long by estimate is first replaced in the queue by
 * shorter lines; a group that measures too large is halved recursively. The ratio and the flag
 * that it was calibrated are members, so they carry over to later calls of chunk on the same
 * object. Splitting and joining keep the order of the text throughout.
 */
#include "VoxwellCore/summaries/TranscriptChunker.h"

#include <cmath>
#include <deque>

#include "VoxwellCore/base/CancellationError.h"
#include "VoxwellCore/contracts/LanguageError.h"
#include "VoxwellCore/summaries/SplitWords.h"
#include "VoxwellCore/summaries/SummaryText.h"
#include "platform/Saturating.h"
#include "platform/Unicode.h"

namespace voxwell::core {

namespace {

using Line = SummaryInput::Line;
using platform::saturatingAdd;

std::int64_t lineWeight(const Line& line) { return static_cast<std::int64_t>(platform::graphemeCount(line.rendered())); }

std::int64_t characterCount(std::string_view text) { return static_cast<std::int64_t>(SummaryText::characterCount(text)); }

/// The smallest k in 1 ... n - 1 whose prefix weight lies nearest half the total; 1 for one weight.
std::size_t balancedIndex(const std::vector<std::int64_t>& weights) {
    // One weight gives 1, which leaves the right side empty, so callers that need two parts must
    // pass at least two weights.
    if (weights.size() < 2) return weights.empty() ? 0 : 1;
    std::int64_t total = 0;
    for (const std::int64_t w : weights) total = saturatingAdd(total, w);
    std::size_t best = 1;
    std::int64_t bestDistance = INT64_MAX;
    std::int64_t prefix = 0;
    for (std::size_t k = 1; k < weights.size(); ++k) {
        prefix = saturatingAdd(prefix, weights[k - 1]);
        // Doubling the prefix compares it with half the total without fractions. Weights 5, 3, 4
        // sum to 12: k = 1 gives |10 - 12| = 2 and k = 2 gives |16 - 12| = 4, so 1 wins. The
        // strict comparison below keeps the earlier index on a tie.
        const std::int64_t twice = platform::saturatingMultiply(prefix, 2);
        const std::int64_t difference = platform::saturatingSubtract(twice, total);
        const std::int64_t distance = difference < 0 ? platform::saturatingSubtract(0, difference) : difference;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

/// A piece of text built from parts joined by single spaces, knowing its exact character count.
class Piece {
public:
    bool empty() const { return text_.empty(); }
    std::int64_t count() const { return count_; }

    // The last character is remembered because append may have to segment it again together with
    // what follows.
    void start(std::string_view part) {
        const std::vector<std::string_view> characters = SummaryText::characters(part);
        text_ = std::string(part);
        count_ = static_cast<std::int64_t>(characters.size());
        last_ = characters.empty() ? std::string() : std::string(characters.back());
    }

    void append(std::string_view part) {
        // A text's boundaries before its last character stay where they are when more is
        // appended, so only the seam needs segmenting again.
        const std::string seam = last_ + " " + std::string(part);
        const std::vector<std::string_view> characters = SummaryText::characters(seam);
        // The seam starts with the last character, which is already counted, hence the minus one.
        // "ab" plus "cd" has the seam "b cd" of 4 characters, giving 2 - 1 + 4 = 5 for "ab cd".
        count_ = count_ - 1 + static_cast<std::int64_t>(characters.size());
        last_ = std::string(characters.back());
        text_ += ' ';
        text_ += part;
    }

    /// Appends the part, first moving a piece that it would push over `limit` to `out`.
    void add(std::string_view part, std::int64_t partCount, std::int64_t limit, std::vector<std::string>& out) {
        // An empty piece takes the part without checking it against the limit, so callers have to
        // cut or divert longer parts beforehand.
        if (empty()) {
            start(part);
        } else if (saturatingAdd(saturatingAdd(count_, 1), partCount) > limit) {
            flushInto(out);
            start(part);
        } else {
            append(part);
        }
    }

    void flushInto(std::vector<std::string>& out) {
        if (!empty()) out.push_back(std::move(text_));
        // The text may have been moved from, so it is cleared to bring the piece back to a known
        // empty state.
        text_.clear();
        count_ = 0;
        last_.clear();
    }

private:
    std::string text_;
    std::int64_t count_ = 0;
    std::string last_;
};

bool isCloser(std::string_view c) {
    return c == "\"" || c == "'" || c == "\u201D" || c == "\u2019" || c == ")" || c == "]" || c == "\u00BB";
}

std::string joinedWithSpaces(const std::vector<std::string>& parts, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        if (i > begin) out += ' ';
        out += parts[i];
    }
    return out;
}

}  // namespace

std::vector<TranscriptChunk> TranscriptChunker::chunk(const std::vector<Line>& lines, std::int64_t budget,
                                                      const TokenCounter& counter, std::stop_token token) {
    if (budget < 1) throw LanguageError::contextExceeded(0, 0);
    // Rounds up, so 11 characters at a ratio of 0.3 count as 4 tokens. The ratio is read at each
    // call, which lets the loop pick up the calibrated value at once.
    const auto estimate = [&](std::int64_t characters) {
        return platform::saturatingInt(std::ceil(ratio * static_cast<double>(characters)));
    };
    std::vector<TranscriptChunk> result;
    std::deque<Line> work(lines.begin(), lines.end());
    while (!work.empty()) {
        throwIfCancelled(token);
        const std::int64_t w = lineWeight(work.front());
        if (estimate(w) > budget) {
            // The estimate turned round: a budget of 600 at a ratio of 0.3 allows about 2000
            // characters. The floor of 1 keeps the limit usable for tiny budgets.
            const std::int64_t maximum =
                std::max<std::int64_t>(platform::saturatingInt(static_cast<double>(budget) / ratio), 1);
            std::vector<Line> pieces = splitLongLine(work.front(), maximum);
            // Two or more pieces go back to the front of the queue in order and are then grouped
            // like other lines. A single piece would bring no progress and could loop forever, so
            // that line goes to the counter instead, which decides whether it really is too large.
            if (pieces.size() >= 2) {
                work.pop_front();
                work.insert(work.begin(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
                continue;
            }
            std::vector<TranscriptChunk> parts = measureAndSplit({work.front()}, budget, counter, token);
            result.insert(result.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
            work.pop_front();
            continue;
        }
        std::int64_t c = w;
        std::size_t n = 1;
        for (; n < work.size(); ++n) {
            // Adds one character for the joint between two lines. The sum is kept in a separate
            // variable so that c still describes only the lines taken.
            const std::int64_t next = saturatingAdd(saturatingAdd(c, lineWeight(work[n])), 1);
            if (estimate(next) > budget) break;
            c = next;
        }
        std::vector<Line> candidate(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(n));
        // Waits for a group of some size, since a short sample says little about the ratio. With a
        // budget of 600 the estimate has to reach 300, which is 1000 characters at 0.3.
        if (!hasMeasured && platform::saturatingMultiply(estimate(c), 2) >= budget) {
            const std::int64_t measured = counter(SummaryInput::render(candidate));
            // Set before the retry below, so the second attempt takes the other branch and the
            // loop moves on. If the counter throws, the flag stays false.
            hasMeasured = true;
            // Keeps the ratio above zero, as it is used as a divisor when a long line is split.
            // With 400 tokens for 1000 characters it becomes 0.4 * 1.05 = 0.42, a little high on
            // purpose so that later groups tend to fit.
            if (measured >= 1 && c >= 1) {
                ratio = static_cast<double>(measured) / static_cast<double>(c) * calibrationMargin;
            }
            if (measured > budget) continue;  // formed again with the calibrated ratio
            result.push_back({std::move(candidate), measured});
        } else {
            std::vector<TranscriptChunk> parts = measureAndSplit(candidate, budget, counter, token);
            result.insert(result.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
        }
        // Lines leave the queue only once their chunks are in the result; the retry above depends
        // on them still being there.
        work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return result;
}

std::vector<TranscriptChunk> TranscriptChunker::measureAndSplit(const std::vector<Line>& lines, std::int64_t budget,
                                                                const TokenCounter& counter, std::stop_token token) const {
    throwIfCancelled(token);
    const std::int64_t measured = counter(SummaryInput::render(lines));
    if (measured <= budget) return {TranscriptChunk{lines, measured}};
    std::vector<Line> left;
    std::vector<Line> right;
    // A lone line is divided inside its text, several lines between lines. Both ways give two
    // non-empty sides, so the recursion ends either in parts that fit or in a line with fewer than
    // two words, which throws.
    if (lines.size() == 1) {
        std::optional<std::pair<Line, Line>> halves = halveLine(lines.front());
        if (!halves) throw LanguageError::contextExceeded(budget, measured);
        left.push_back(std::move(halves->first));
        right.push_back(std::move(halves->second));
    } else {
        const auto k = static_cast<std::ptrdiff_t>(balancedSplitIndex(lines));
        left.assign(lines.begin(), lines.begin() + k);
        right.assign(lines.begin() + k, lines.end());
    }
    std::vector<TranscriptChunk> result = measureAndSplit(left, budget, counter, token);
    std::vector<TranscriptChunk> more = measureAndSplit(right, budget, counter, token);
    result.insert(result.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return result;
}

std::vector<Line> TranscriptChunker::splitLongLine(const Line& line, std::int64_t maximumCharacters) {
    // The speaker label is repeated on each piece and so counts against the limit: "Anna: " takes
    // 6 of 100 characters and leaves 94 for the text. A label longer than the limit still leaves
    // room for 1.
    const auto prefix = static_cast<std::int64_t>(platform::graphemeCount(platform::nfc(line.speaker + ": ")));
    const std::int64_t room = std::max<std::int64_t>(platform::saturatingSubtract(maximumCharacters, prefix), 1);
    std::vector<std::string> pieces;
    Piece current;
    for (const std::string& sentence : splitSentences(line.text)) {
        const std::int64_t count = characterCount(sentence);
        if (count > room) {
            // Sentences collected so far must go out before the pieces of the long one, or the
            // text would change order.
            current.flushInto(pieces);
            std::vector<std::string> packed = packPieces(splitWords(sentence), room);
            pieces.insert(pieces.end(), std::make_move_iterator(packed.begin()), std::make_move_iterator(packed.end()));
        } else {
            current.add(sentence, count, room, pieces);
        }
    }
    current.flushInto(pieces);
    std::vector<Line> out;
    out.reserve(pieces.size());
    for (std::string& piece : pieces) out.push_back({line.speaker, std::move(piece)});
    return out;
}

std::vector<std::string> TranscriptChunker::splitSentences(std::string_view input) {
    std::string storage;
    const std::string_view text = SummaryText::valid(input, storage);
    std::vector<std::string> sentences;
    std::size_t begin = 0;
    std::size_t offset = 0;
    // True after a terminator, and kept through closing quotes and brackets until whitespace ends
    // the sentence. In 'He said "Go." Then left.' the cut falls after the quote; in "3.5" the
    // digit clears the flag and nothing is cut.
    bool ended = false;
    const auto finish = [&](std::size_t end) {
        const std::string_view sentence = SummaryText::trimmedSpacesAndTabs(text.substr(begin, end - begin));
        if (!sentence.empty()) sentences.emplace_back(sentence);
    };
    for (const std::string_view c : SummaryText::characters(text)) {
        if (SummaryText::isWhitespace(c) && ended) {
            finish(offset);
            begin = offset + c.size();
            ended = false;
        } else if (SummaryText::isSentenceTerminator(c)) {
            ended = true;
        } else if (!isCloser(c) && !SummaryText::isWhitespace(c)) {
            ended = false;
        }
        offset += c.size();
    }
    // Takes the text after the last cut, whether or not it ends in a terminator.
    finish(text.size());
    return sentences;
}

std::vector<std::string> TranscriptChunker::packPieces(const std::vector<std::string>& items, std::int64_t limit) {
    // With a limit of 0 the cutting loop below would take nothing off and not end.
    limit = std::max<std::int64_t>(limit, 1);
    std::vector<std::string> result;
    Piece current;
    for (const std::string& item : items) {
        std::string_view rest = item;
        std::int64_t count = characterCount(rest);
        // An item of 10 characters with a limit of 4 yields two full pieces of 4, and the
        // remaining 2 may share a piece with the next item.
        while (count > limit) {
            current.flushInto(result);
            const std::string_view head = platform::graphemePrefix(rest, static_cast<std::size_t>(limit));
            result.emplace_back(head);
            rest.remove_prefix(head.size());
            count -= limit;
        }
        if (!rest.empty()) current.add(rest, count, limit, result);
    }
    current.flushInto(result);
    return result;
}

std::size_t TranscriptChunker::balancedSplitIndex(const std::vector<Line>& lines) {
    std::vector<std::int64_t> weights;
    weights.reserve(lines.size());
    // The added one stands for the joint after each line, as in the grouping of chunk.
    for (const Line& line : lines) weights.push_back(saturatingAdd(lineWeight(line), 1));
    return balancedIndex(weights);
}

std::optional<std::pair<Line, Line>> TranscriptChunker::halveLine(const Line& line) {
    std::vector<std::string> pieces = splitSentences(line.text);
    // Words are the fallback for a text that is a single sentence. Either way the halves are
    // rejoined with single spaces, so other spacing between the pieces is not preserved.
    if (pieces.size() < 2) pieces = splitWords(line.text);
    if (pieces.size() < 2) return std::nullopt;
    std::vector<std::int64_t> weights;
    weights.reserve(pieces.size());
    for (const std::string& piece : pieces) weights.push_back(characterCount(piece) + 1);
    const std::size_t k = balancedIndex(weights);
    return std::pair{Line{line.speaker, joinedWithSpaces(pieces, 0, k)},
                     Line{line.speaker, joinedWithSpaces(pieces, k, pieces.size())}};
}

}  // namespace voxwell::core
