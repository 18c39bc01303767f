/*
 * Assigns speakers to timed words and groups the words into turns, or into paragraphs when no
 * speakers are wanted. With segments, words are sorted, each gets a speaker, gaps in the
 * assignment are filled, short islands are smoothed away, overlaps are flagged and only then are
 * turns cut. Each step relies on the one before: the grouping reads neighbours in time order, and
 * the overlap test needs the final speaker. Comparisons of lengths and gaps allow a small
 * tolerance, so rounding does not tip a borderline case. Both paths number their turns from 0.
 */
#include "VoxwellCore/transcript/TurnBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "VoxwellCore/transcript/Characters.h"
#include "VoxwellCore/transcript/TimeOrder.h"
#include "platform/Unicode.h"

namespace voxwell::core::TurnBuilder {

namespace {

constexpr double epsilon = AlignmentConfig::tolerance;

using Speakers = std::vector<std::optional<SpeakerIndex>>;

bool wordLess(const TimedWord& x, const TimedWord& y) {
    return TimeOrder::lessPair(x.range.start, x.range.end, y.range.start, y.range.end);
}

// The smallest speaker index among the segments holding t whose speaker passes `accept`.
template <class Accept>
std::optional<SpeakerIndex> smallestSpeakerAt(const SegmentIndex& index, double t, Accept accept) {
    std::optional<SpeakerIndex> best;
    index.forEachContaining(t, [&](std::size_t p) {
        const SpeakerIndex s = index.speaker(p);
        if (accept(s) && (!best || s < *best)) best = s;
    });
    return best;
}

// Finds the closest speaker to a word that no segment explains. The gap is the silence between
// word and segment, 0 if they touch: for a word from 2.0 to 2.2, a segment ending at 1.7 has gap
// 0.3 and beats one starting at 2.6 with 0.4. Gaps equal within epsilon go to the smaller speaker
// index, so the order of segments does not decide.
std::optional<SpeakerIndex> nearestSpeaker(const SegmentIndex& index, double a, double b, double tolerance) {
    std::optional<SpeakerIndex> best;
    double bestGap = 0;
    const SegmentRun run = index.candidates(a - tolerance, b + tolerance);
    for (std::size_t p = run.first; p < run.last; ++p) {
        const double start = index.start(p);
        const double end = index.end(p);
        const double gap = end <= a ? a - end : start >= b ? start - b : 0.0;
        if (gap > tolerance + epsilon) continue;
        const SpeakerIndex s = index.speaker(p);
        if (!best || gap < bestGap - epsilon) {
            best = s;
            bestGap = gap;
        } else if (std::abs(gap - bestGap) <= epsilon && s < *best) {
            best = s;
            bestGap = gap;
        }
    }
    return best;
}

bool isOverlapped(const SegmentIndex& index, const TimedWord& word, std::optional<SpeakerIndex> own,
                  double fraction, SpeakerOverlapScratch& scratch) {
    const double start = word.range.start;
    const double end = word.range.end;
    const double duration = end - start;
    // With no speaker of its own, a word counts every speaker as another.
    const auto other = [own](SpeakerIndex s) { return !own || s != *own; };
    if (duration > 0) {
        // The share is asked of one other speaker, not of all together: at a fraction of 0.5, a
        // word of 0.4 s needs about 0.2 s from a single speaker, and two with 0.15 s each do not
        // flag it.
        const double needed = fraction * duration - epsilon;
        for (const SpeakerOverlap& entry : speakerOverlaps(index, start, end, scratch)) {
            if (other(entry.speaker) && entry.seconds >= needed) return true;
        }
        return false;
    }
    // A word without length is judged at its instant.
    return smallestSpeakerAt(index, start, other).has_value();
}

bool isCloser(std::string_view character) {
    static constexpr std::array<std::string_view, 7> closers = {
        "\"", "'", "\u201D", "\u2019", ")", "]", "\u00BB",
    };
    return std::find(closers.begin(), closers.end(), character) != closers.end();
}

// Compares whole characters, so a stop carrying a combining mark does not match.
bool isSentenceStop(std::string_view character) {
    return character == "." || character == "?" || character == "!" || character == "\u2026";
}

}  // namespace

std::vector<TimedWord> sortedWords(std::vector<TimedWord> words) {
    if (std::is_sorted(words.begin(), words.end(), wordLess)) return words;
    // Stable, so words with equal start and end keep their input order and the result is
    // repeatable.
    std::stable_sort(words.begin(), words.end(), wordLess);
    return words;
}

// Tries three rules in turn: the longest overlap, then the speaker at the midpoint, then the
// nearest segment within the tolerance. The result is empty when all three fail.
std::optional<SpeakerIndex> pickSpeaker(const SegmentIndex& index, double a, double b, double tolerance,
                                        SpeakerOverlapScratch& scratch) {
    const std::vector<SpeakerOverlap>& overlaps = speakerOverlaps(index, a, b, scratch);
    const double midpoint = (a + b) * 0.5;

    const auto best = std::max_element(overlaps.begin(), overlaps.end(),
                                       [](const SpeakerOverlap& x, const SpeakerOverlap& y) {
                                           return TimeOrder::less(x.seconds, y.seconds);
                                       });
    if (best != overlaps.end() && best->seconds > epsilon) {
        // Speakers within epsilon of the longest overlap are tied. For a word from 1 to 2, let
        // speaker 2 hold 1.2 to 1.8 and speaker 0 hold 1.0 to 1.3 and 1.7 to 2.0: both have 0.6 s,
        // and speaker 2 wins by holding the midpoint 1.5.
        const double tieFloor = best->seconds - epsilon;
        const auto isTied = [&](SpeakerIndex s) {
            for (const SpeakerOverlap& entry : overlaps) {
                if (entry.speaker == s) return entry.seconds >= tieFloor;
            }
            return false;
        };
        std::optional<SpeakerIndex> smallestTied;
        std::size_t tiedCount = 0;
        for (const SpeakerOverlap& entry : overlaps) {
            if (entry.seconds >= tieFloor) {
                ++tiedCount;
                // overlaps ascend by speaker index: the first tied one is the smallest.
                if (!smallestTied) smallestTied = entry.speaker;
            }
        }
        if (tiedCount <= 1) return best->speaker;
        if (auto atMidpoint = smallestSpeakerAt(index, midpoint, isTied)) return atMidpoint;
        // No tied speaker holds the midpoint, for example when it falls in a pause between them.
        return smallestTied;
    }

    // Reached when no overlap exceeds epsilon, as for a word without length; any speaker at that
    // instant will do.
    if (auto atMidpoint = smallestSpeakerAt(index, midpoint, [](SpeakerIndex) { return true; })) {
        return atMidpoint;
    }
    return nearestSpeaker(index, a, b, tolerance);
}

// Gives a short run of words to the speaker on both sides of it, so A A B A becomes A A A A. The
// run must pass both the word limit and the duration limit.
void smoothIslands(Speakers& speakers, const std::vector<TimedWord>& words, const AlignmentConfig& config) {
    if (config.islandMaxWords <= 0 || words.size() < 3 || speakers.size() != words.size()) return;

    struct Run {
        std::size_t first;
        std::size_t last;  // one past the run's last word
        std::optional<SpeakerIndex> speaker;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < speakers.size(); ++i) {
        if (runs.empty() || runs.back().speaker != speakers[i]) {
            runs.push_back({i, i + 1, speakers[i]});
        } else {
            runs.back().last = i + 1;
        }
    }
    if (runs.size() < 3) return;

    const auto maxWords = static_cast<std::uint64_t>(config.islandMaxWords);
    // The first and last runs lack a neighbour on one side, so they are never islands. Short runs
    // A B A B A come out as A A B A A, because each is judged by the original neighbours.
    for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
        const Run& previous = runs[r - 1];
        const Run& island = runs[r];
        const Run& next = runs[r + 1];
        if (!previous.speaker || !island.speaker || !next.speaker) continue;
        if (*previous.speaker != *next.speaker || *island.speaker == *previous.speaker) continue;
        if (island.last - island.first > maxWords) continue;
        const double span = words[island.last - 1].range.end - words[island.first].range.start;
        // An island as long as the limit is kept. The negated form also keeps one whose span is
        // NaN.
        if (!(span < config.islandMaxDuration - epsilon)) continue;
        // `runs` keeps the old speakers, so the next island is judged against its neighbours as
        // they were before this change.
        std::fill(speakers.begin() + static_cast<std::ptrdiff_t>(island.first),
                  speakers.begin() + static_cast<std::ptrdiff_t>(island.last), previous.speaker);
    }
}

// Expects words sorted by start, as the first one sets the turn's start. Without words the range
// stays 0 to 0.
Turn makeTurn(std::int64_t ordinal, std::optional<std::string> key, std::vector<TimedWord> words) {
    Turn turn;
    turn.id = Turn::stableID(ordinal);
    turn.speakerKey = std::move(key);
    if (!words.empty()) {
        const double start = words.front().range.start;
        double end = start;
        for (const TimedWord& word : words) {
            // The last word need not end last: with words at 0 to 5 and 1 to 2, the turn ends at
            // 5.
            if (word.range.end > end) end = word.range.end;
        }
        turn.range = TimeRange(start, end);
    }
    // Must run before the words are moved into the turn.
    turn.hasOverlap = std::any_of(words.begin(), words.end(), [](const TimedWord& w) { return w.isOverlap; });
    turn.words = std::move(words);
    return turn;
}

// Cuts the sorted words wherever the speaker changes or the pause reaches the split length. A
// missing speaker entry, or an index without a key, gives a turn without a speakerKey.
std::vector<Turn> groupTurns(std::vector<TimedWord> words, const Speakers& speakers,
                             const std::vector<std::string>& speakerKeys, const AlignmentConfig& config) {
    std::vector<Turn> turns;
    if (words.empty()) return turns;
    const auto speakerAt = [&](std::size_t i) -> std::optional<SpeakerIndex> {
        return i < speakers.size() ? speakers[i] : std::nullopt;
    };
    const auto keyOf = [&](std::optional<SpeakerIndex> s) -> std::optional<std::string> {
        if (!s || *s >= speakerKeys.size()) return std::nullopt;
        return speakerKeys[*s];
    };
    const double splitFloor = config.sameSpeakerGapSplit - epsilon;

    std::size_t first = 0;
    const auto close = [&](std::size_t last) {
        // Moves the words out of the list. The loop looks back only to the word before i, which
        // has not been moved at that point.
        std::vector<TimedWord> turnWords(std::make_move_iterator(words.begin() + static_cast<std::ptrdiff_t>(first)),
                                         std::make_move_iterator(words.begin() + static_cast<std::ptrdiff_t>(last)));
        // All words of the turn share one speaker, so the first stands for them. The count of
        // finished turns is the ordinal, giving ids 0, 1, 2 in order.
        turns.push_back(makeTurn(static_cast<std::int64_t>(turns.size()), keyOf(speakerAt(first)),
                                 std::move(turnWords)));
        first = last;
    };
    for (std::size_t i = 1; i < words.size(); ++i) {
        const bool sameSpeaker = speakerAt(i) == speakerAt(i - 1);
        if (!sameSpeaker || words[i].range.start - words[i - 1].range.end >= splitFloor) close(i);
    }
    // The last turn is still open after the loop; since words is not empty, it holds at least one
    // word.
    close(words.size());
    return turns;
}

std::vector<Turn> build(const std::vector<TimedWord>& input, const std::vector<SpeakerSegment>& segments,
                        const AlignmentConfig& config) {
    if (input.empty()) return {};
    std::vector<TimedWord> words = sortedWords(input);
    const SegmentIndex index(segments);
    Speakers speakers(words.size());

    if (index.empty()) {
        // With no segments there is nobody to overlap with, so flags brought in by the input are
        // cleared. Turns are then split by pauses alone.
        for (TimedWord& word : words) word.isOverlap = false;
        return groupTurns(std::move(words), speakers, {}, config);
    }

    SpeakerOverlapScratch scratch;
    for (std::size_t i = 0; i < words.size(); ++i) {
        speakers[i] = pickSpeaker(index, words[i].range.start, words[i].range.end,
                                  config.nearestSegmentTolerance, scratch);
    }

    // Words no segment explains take the speaker before them; those before the first known
    // speaker take that first speaker.
    const auto firstKnown = std::find_if(speakers.begin(), speakers.end(), [](const auto& s) { return s.has_value(); });
    if (firstKnown != speakers.end()) {
        // Starting from the first known speaker covers both rules in one pass: none, 1, none, 0
        // becomes 1, 1, 1, 0. If no word has a speaker, all stay without one.
        std::optional<SpeakerIndex> last = *firstKnown;
        for (auto& s : speakers) {
            if (s) {
                last = s;
            } else {
                s = last;
            }
        }
    }

    // Comes after the filling, because runs without a speaker are neither smoothed nor used as
    // neighbours.
    smoothIslands(speakers, words, config);

    for (std::size_t i = 0; i < words.size(); ++i) {
        // Judged against the smoothed speaker, so a word taken over from an island can be flagged
        // for the speaker it was first given.
        words[i].isOverlap = isOverlapped(index, words[i], speakers[i], config.overlapFlagFraction, scratch);
    }
    return groupTurns(std::move(words), speakers, index.speakers(), config);
}

// Groups words without speakers. Unlike build, it keeps the overlap flags of the input.
std::vector<Turn> paragraphs(const std::vector<TimedWord>& input, const AlignmentConfig& config) {
    std::vector<Turn> result;
    if (input.empty()) return result;
    std::vector<TimedWord> words = sortedWords(input);

    std::vector<TimedWord> open;
    double openStart = 0;
    const auto close = [&] {
        result.push_back(makeTurn(static_cast<std::int64_t>(result.size()), std::nullopt, std::move(open)));
        // A moved-from vector has no guaranteed content, so it is cleared before reuse.
        open.clear();
    };
    for (TimedWord& word : words) {
        if (!open.empty()) {
            const TimedWord& last = open.back();
            // The pause must be longer than the limit, whereas groupTurns also splits at a pause
            // equal to it.
            if (word.range.start - last.range.end > config.paragraphGap + epsilon) {
                close();
            } else if (last.range.end - openStart >= config.paragraphMaxSeconds - epsilon &&
                       endsSentence(last.text)) {
                close();
            }
        }
        if (open.empty()) openStart = word.range.start;
        open.push_back(std::move(word));
    }
    // Input is not empty and each word is added after the test, so there is an open paragraph to
    // close here.
    close();
    return result;
}

// Reads backwards past closing quotes, brackets and whitespace, and the first other character
// decides: 'done.")' ends a sentence, 'e.g' does not. Text with no such character, or none at all,
// gives false.
bool endsSentence(std::string_view text) {
    const std::vector<std::string_view> characters = platform::graphemes(text);
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        if (isCloser(*it) || Characters::isWhitespace(*it)) continue;
        return isSentenceStop(*it);
    }
    return false;
}

}  // namespace voxwell::core::TurnBuilder
