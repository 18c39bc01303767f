/*
 * Checks which stretches of a recording are suited to represent one speaker, and which short clips
 * are suited for listening. Segments give the clean spans: a speaker's own time, less everyone
 * else's, trimmed at the edges. From such spans the longest are picked up to a budget of seconds.
 * Turns with their words give the clips, one per turn, which are then ranked and cut to a limit.
 * The last test runs these paths on NaN and infinite times, where finishing is what counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/CleanSpeech.h"

namespace voxwell::core {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

SpeakerSegment segment(std::string key, double start, double end) { return {std::move(key), TimeRange(start, end), 1}; }
TimedWord word(std::string text, double start, double end, bool overlap = false) {
    return {std::move(text), TimeRange(start, end), overlap};
}

Turn turnOf(std::optional<std::string> key, std::vector<TimedWord> words, std::optional<std::string> override = {}) {
    Turn turn;
    turn.speakerKey = std::move(key);
    turn.speakerKeyOverride = std::move(override);
    // The range and the overlap flag are read from the words before they are moved into the turn.
    // The words must be in time order, since the range runs from the first start to the last end;
    // a turn without words keeps its default range.
    if (!words.empty()) turn.range = TimeRange(words.front().range.start, words.back().range.end);
    for (const TimedWord& w : words) turn.hasOverlap = turn.hasOverlap || w.isOverlap;
    turn.words = std::move(words);
    return turn;
}

void expectRanges(const std::vector<TimeRange>& actual, const std::vector<TimeRange>& expected) {
    // A size mismatch leaves this helper at once, which keeps the indexing below within both
    // vectors; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // The edges come from sums such as 2 - 0.1, which binary floating point does not hold
        // exactly, hence a tolerance.
        EXPECT_NEAR(actual[i].start, expected[i].start, 1e-12) << "range " << i;
        EXPECT_NEAR(actual[i].end, expected[i].end, 1e-12) << "range " << i;
    }
}

TEST(CleanSpeechSpans, OwnSpeechMinusOthersTrimmed) {
    struct Case {
        const char* name;
        std::vector<SpeakerSegment> segments;
        std::vector<TimeRange> expected;
        // Rows that leave out the key ask about speaker A.
        const char* key = "A";
    };
    // The speaker's ranges are merged, the merged ranges of the others are taken out, and each
    // piece then loses 0.1 s at both ends. A from 0 to 10 with B from 4 to 5 leaves 0 to 4 and 5
    // to 10, so 0.1 to 3.9 and 5.1 to 9.9. The minimum of 1 s applies after trimming and is
    // inclusive: 1.2 s leaves 1 and stays, 1.1999 s leaves 0.9999 and goes. The segments may come
    // in any order.
    const std::vector<Case> cases = {
        {"touching own segments merge", {segment("A", 0, 2), segment("A", 2, 3)}, {{0.1, 2.9}}},
        {"another speaker cuts a hole", {segment("A", 0, 10), segment("B", 4, 5)}, {{0.1, 3.9}, {5.1, 9.9}}},
        {"others only touching do not cut", {segment("A", 5, 10), segment("B", 10, 12), segment("B", 0, 5)},
         {{5.1, 9.9}}},
        {"overlapping others merge first",
         {segment("A", 0, 20), segment("B", 3, 6), segment("C", 2, 4), segment("B", 10, 11), segment("C", 19, 25)},
         {{0.1, 1.9}, {6.1, 9.9}, {11.1, 18.9}}},
        {"one other range cuts two own ranges", {segment("A", 6, 10), segment("A", 0, 5), segment("B", 4, 7)},
         {{0.1, 3.9}, {7.1, 9.9}}},
        {"a trimmed length of exactly one second survives", {segment("A", 0, 1.2)}, {{0.1, 1.1}}},
        {"shorter pieces are dropped", {segment("A", 0, 1.1999)}, {}},
        {"nothing of positive length", {segment("B", 0, 10), {"A", TimeRange::unordered(5, 4), 1}, segment("A", 3, 3)},
         {}},
        // The same key written composed and decomposed is one speaker.
        {"canonically equal keys", {segment("Jos\u00E9", 0, 3), segment("Jose\u0301", 3, 6)}, {{0.1, 5.9}},
         "Jose\u0301"},
        {"a composed key finds a decomposed segment", {segment("Jose\u0301", 0, 10), segment("B", 4, 5)},
         {{0.1, 3.9}, {5.1, 9.9}}, "Jos\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRanges(CleanSpeech::cleanSpans(c.key, c.segments), c.expected);
    }
}

TEST(CleanSpeechSpans, TrimAndMinimumAreConfigurable) {
    AlignmentConfig config;
    config.minCleanSpan = 0;
    // Even with a minimum of 0, a piece trimmed to no length is dropped.
    EXPECT_TRUE(CleanSpeech::cleanSpans("A", {segment("A", 0, 0.2)}, config).empty());  // 2 × trim vanishes
    // A negative trim counts as 0 and does not widen the span to -1 and 1.2.
    config.spanEdgeTrim = -1;  // trims nothing
    expectRanges(CleanSpeech::cleanSpans("A", {segment("A", 0, 0.2)}, config), {{0, 0.2}});
}

TEST(CleanSpeechEmbed, LongestSpansUpToTheBudget) {
    const std::vector<TimeRange> spans = {{0, 20}, {30, 80}, {100, 130}};
    // The spans last 20, 50 and 30 s. The 50 and the 30 are picked by length, and the result is in
    // order of time.
    expectRanges(CleanSpeech::embedSpans(spans), {{30, 80}, {100, 130}});
    AlignmentConfig config;
    config.maxEmbedSeconds = 0;
    EXPECT_TRUE(CleanSpeech::embedSpans(spans, config).empty());
    config.maxEmbedSeconds = -1;
    EXPECT_TRUE(CleanSpeech::embedSpans(spans, config).empty());
    EXPECT_TRUE(CleanSpeech::embedSpans({}).empty());
    // Equal lengths: the earlier start first.
    config.maxEmbedSeconds = 5;
    // The 10 s span is returned whole although the budget is 5 s: a span is not shortened to fit,
    // and the second one is no longer added.
    expectRanges(CleanSpeech::embedSpans({{10, 20}, {0, 10}}, config), {{0, 10}});
}

TEST(CleanSpeechSeconds, SpeakingAndTotal) {
    const std::vector<SpeakerSegment> segments = {segment("A", 0, 2), segment("A", 1, 3), segment("B", 0, 3)};
    // A's segments overlap from 1 to 2, and that second counts once: 3, not 4.
    EXPECT_DOUBLE_EQ(CleanSpeech::speakingSeconds("A", segments), 3);
    EXPECT_DOUBLE_EQ(CleanSpeech::speakingSeconds("C", segments), 0);
    // Here lengths are simply added, overlap included: 2 + 2 = 4.
    EXPECT_DOUBLE_EQ(CleanSpeech::totalSeconds({{0, 2}, {1, 3}}), 4);
    EXPECT_DOUBLE_EQ(CleanSpeech::totalSeconds({}), 0);
}

TEST(CleanSpeechClips, OneClipPerTurn) {
    struct Case {
        const char* name;
        Turn turn;
        std::optional<CleanSpeech::ListenClip> clip;
    };
    std::vector<TimedWord> longSentence;
    // Twelve words of one second each with no sentence end. The eighth ends at 8 s, right where
    // the clip is cut, so its trailing marks show what is removed before the ellipsis.
    for (int i = 0; i < 12; ++i) longSentence.push_back(word(i == 7 ? "then,;" : "w" + std::to_string(i), i, i + 1));
    std::vector<TimedWord> greekSentence = longSentence;
    greekSentence[7].text = "then:\u037E";  // U+037E GREEK QUESTION MARK is canonically ";"
    // A clip starts at the first word that is not overlapped and runs to the first sentence end
    // that gives it at least 1.5 s: "Hi." ends at 0.3, so the clip goes on to "friend." at 1.6. At
    // 8 s it is cut even within a sentence, and its text then ends in an ellipsis. If the words
    // run out early, the range is stretched but the text stays.
    const std::vector<Case> cases = {
        {"one short word is stretched to 1.5 s", turnOf("A", {word("Hi", 2, 2.4)}), {{{2, 3.5}, "Hi"}}},
        {"a short first sentence takes the next words", turnOf("A", {word("Hi.", 0, 0.3), word("there", 0.4, 0.8),
                                                                     word("friend.", 0.9, 1.6), word("More", 1.7, 2)}),
         {{{0, 1.6}, "Hi. there friend."}}},
        {"the first sentence ends the clip", turnOf("A", {word("One", 0, 1), word("two.", 1, 2), word("three", 2, 3)}),
         {{{0, 2}, "One two."}}},
        {"a 12 s sentence is cut at 8 s", turnOf("A", longSentence),
         {{{0, 8}, "w0 w1 w2 w3 w4 w5 w6 then\u2026"}}},
        {"a cut drops a Greek question mark too", turnOf("A", greekSentence),
         {{{0, 8}, "w0 w1 w2 w3 w4 w5 w6 then\u2026"}}},
        {"a first word longer than 8 s is kept alone", turnOf("A", {word("long,", 0, 9), word("more", 9, 10)}),
         {{{0, 8}, "long\u2026"}}},
        {"overlapped words at the start are skipped",
         turnOf("A", {word("over", 0, 1, true), word("clean", 1, 2), word("words.", 2, 3)}),
         {{{1, 3}, "clean words."}}},
        {"a turn overlapped throughout gives none", turnOf("A", {word("x", 0, 1, true), word("y", 1, 2, true)}),
         std::nullopt},
        {"a turn without words gives none", turnOf("A", {}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = CleanSpeech::clipForTurn(c.turn);
        ASSERT_EQ(clip.has_value(), c.clip.has_value());
        if (!clip) continue;
        EXPECT_NEAR(clip->range.start, c.clip->range.start, 1e-12);
        EXPECT_NEAR(clip->range.end, c.clip->range.end, 1e-12);
        EXPECT_EQ(clip->text, c.clip->text);
    }
    // A minimum above the maximum: a cut clip still lasts the minimum.
    AlignmentConfig config;
    config.listenClipMin = 10;
    config.listenClipMax = 4;
    const auto clip = CleanSpeech::clipForTurn(turnOf("A", longSentence), config);
    // The optional is dereferenced next, so an empty one must end the test here.
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->range, TimeRange(0, 10));
}

TEST(CleanSpeechClips, CleanTurnsFirstLongestFirstReturnedByStart) {
    const std::vector<Turn> turns = {
        turnOf("A", {word("short.", 0, 2)}),
        turnOf("B", {word("other.", 3, 9)}),
        turnOf("A", {word("long", 10, 15), word("one.", 15, 20)}),
        turnOf("A", {word("overlapped", 30, 40, true), word("talk.", 40, 50)}),
        turnOf("A", {word("tiny.", 60, 61)}),
        turnOf("B", {word("given.", 70, 72)}, "A"),  // the override gives it to A
        turnOf("A", {word("taken.", 80, 90)}, "B"),
        turnOf(std::nullopt, {word("nobody.", 95, 99)}),
    };
    // Start times are enough to tell which turns were chosen, since they differ between the turns.
    const auto starts = [&](std::int64_t limit) {
        std::vector<double> result;
        for (const auto& clip : CleanSpeech::listenClips("A", turns, limit)) result.push_back(clip.range.start);
        return result;
    };
    EXPECT_TRUE(starts(0).empty());
    EXPECT_TRUE(starts(-3).empty());
    // Among A's turns without overlap the one at 10 is the longest. Those at 0 and 70 both last 2
    // s, and the earlier is taken first, so a limit of 2 adds 0 and a limit of 3 adds 70. Choosing
    // goes by rank, but the result is sorted by start, which is why 0 comes before 10.
    EXPECT_EQ(starts(1), (std::vector<double>{10}));
    EXPECT_EQ(starts(2), (std::vector<double>{0, 10}));
    EXPECT_EQ(starts(3), (std::vector<double>{0, 10, 70}));
    EXPECT_EQ(starts(4), (std::vector<double>{0, 10, 60, 70}));
    EXPECT_EQ(starts(5), (std::vector<double>{0, 10, 40, 60, 70}));  // overlapped turns count last
    EXPECT_EQ(starts(100), starts(5));
}

TEST(CleanSpeechRobustness, NonFiniteTimesFinish) {
    // All 25 pairs of these values are used, so ranges also run backwards or have NaN at one or
    // both ends. NaN compares false with everything, which can upset any sorting, merging or loop
    // that relies on comparisons.
    const double odd[] = {nan, inf, -inf, 0, 2};
    std::vector<SpeakerSegment> segments;
    std::vector<Turn> turns;
    std::vector<TimeRange> spans;
    for (const double a : odd) {
        for (const double b : odd) {
            segments.push_back({(segments.size() % 2) ? "A" : "B", TimeRange::unordered(a, b), 0});
            spans.push_back(TimeRange::unordered(a, b));
            Turn turn = turnOf("A", {{"x,", TimeRange::unordered(a, b), false}, {"y.", TimeRange::unordered(b, a), true}});
            // The turn's range is made to run opposite to its first word, so the two disagree
            // whenever the ends differ.
            turn.range = TimeRange::unordered(b, a);
            turns.push_back(turn);
        }
    }
    AlignmentConfig strange;
    strange.spanEdgeTrim = nan;
    strange.minCleanSpan = -inf;
    strange.maxEmbedSeconds = nan;
    strange.listenClipMin = inf;
    strange.listenClipMax = nan;
    for (const AlignmentConfig& config : {AlignmentConfig{}, strange}) {
        // The results are ignored on purpose, as no particular value is expected for such input;
        // returning at all is the check.
        CleanSpeech::cleanSpans("A", segments, config);
        CleanSpeech::embedSpans(spans, config);
        CleanSpeech::speakingSeconds("A", segments);
        EXPECT_LE(CleanSpeech::listenClips("A", turns, 1000, config).size(), turns.size());
    }
}

}  // namespace
}  // namespace voxwell::core
