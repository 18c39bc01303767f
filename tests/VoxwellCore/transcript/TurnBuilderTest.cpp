/*
 * Exercises the grouping of timed words into turns, from single words up to whole conversations.
 * Words are sorted by start and get a speaker from the separation segments by cover, midpoint,
 * natural order or nearness; short runs between two runs of another speaker are smoothed, and the
 * result is cut at speaker changes and long pauses. Scripted conversations with faults added
 * combine these steps, and the paragraph splitter, sentence ends, odd times and default tuning
 * values follow. Cases on either side of a limit often differ from it by 5e-10 or 2e-9, around a
 * tolerance of 1e-9.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/TurnBuilder.h"

namespace voxwell::core {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Orders its ends and starts with isOverlap off, so a mark seen in a result was set by the builder
// unless the test set it.
TimedWord word(std::string text, double start, double end) { return {std::move(text), TimeRange(start, end), false}; }
SpeakerSegment segment(std::string key, double start, double end) { return {std::move(key), TimeRange(start, end), 1}; }

std::vector<std::string> texts(const std::vector<TimedWord>& words) {
    std::vector<std::string> result;
    for (const TimedWord& w : words) result.push_back(w.text);
    return result;
}

std::vector<std::optional<std::string>> speakersOf(const std::vector<Turn>& turns) {
    std::vector<std::optional<std::string>> result;
    for (const Turn& t : turns) result.push_back(t.speakerKey);
    return result;
}

// ---------------------------------------------------------------------------------------------
// One word against a few segments: who gets it and whether it is marked overlapped.

struct OneWordCase {
    const char* name;
    TimedWord word;
    // When none covers the word, the nearest one within 0.5 s gives the speaker. A word at 10 to
    // 10.2 is 0.3 s from a segment ending at 9.7 and 0.3 s from one starting at 10.5, a tie that
    // natural order settles; one ending at 9.4 is 0.6 s away and gives nobody.
    std::vector<SpeakerSegment> segments;
    std::optional<std::string> speaker;
    bool overlapped;
};

// A lone word makes a single turn, so the speaker choice and the overlap mark show directly, with
// no smoothing or neighbour involved.
TEST(TurnBuilderSpeaker, OneWordCases) {
    // Cover is the time a speaker's segments share with the word. In "cover within 1e-9 s is a
    // tie" B has 0.3 + 0.2 = 0.5 s and A has 0.1 + 0.4 = 0.5 s plus 5e-10; the midpoint 1.5 lies
    // in B's 1.4 to 1.6, so B wins. With 2e-9 more, A wins without the midpoint. The mark needs
    // another speaker over 0.3 of the word's length, again with 1e-9 of slack.
    const std::vector<OneWordCase> cases = {
        {"inside one segment", word("w", 1, 2), {segment("A", 0, 5)}, "A", false},
        {"larger cover wins", word("w", 1, 2), {segment("A", 0, 1.6), segment("B", 1.6, 3)}, "A", true},
        {"equal cover goes to the segment holding the midpoint", word("w", 1, 2),
         {segment("A", 0, 1.5), segment("B", 1.5, 3)}, "B", true},
        // A covers 5e-10 s more than B: within the tolerance, so the midpoint (in B) decides.
        {"cover within 1e-9 s is a tie", word("w", 1, 2),
         {segment("B", 1.0, 1.3), segment("A", 1.3 - 5e-10, 1.4), segment("B", 1.4, 1.6), segment("A", 1.6, 2.0)},
         "B", true},
        {"cover 2e-9 s larger wins outright", word("w", 1, 2),
         {segment("B", 1.0, 1.3), segment("A", 1.3 - 2e-9, 1.4), segment("B", 1.4, 1.6), segment("A", 1.6, 2.0)},
         "A", true},
        // S2 comes before S10 in natural order although "S10" < "S2" as bytes.
        {"tie with the midpoint in neither goes by natural order", word("w", 1, 2),
         {segment("S10", 1.0, 1.4), segment("S2", 1.6, 2.0)}, "S2", true},
        {"tie with the midpoint in both goes by natural order", word("w", 1, 2),
         {segment("S10", 1.0, 1.75), segment("S2", 1.25, 2.0)}, "S2", true},
        {"other speaker covering 0.3 of the word marks it", word("w", 1, 2),
         {segment("A", 0, 5), segment("B", 1.7, 3)}, "A", true},
        {"other speaker covering just under 0.3 within 1e-9 still marks it", word("w", 1, 2),
         {segment("A", 0, 5), segment("B", 1.7 + 5e-10, 3)}, "A", true},
        {"other speaker covering 2e-9 under 0.3 does not", word("w", 1, 2),
         {segment("A", 0, 5), segment("B", 1.7 + 2e-9, 3)}, "A", false},
        {"a segment touching the word's end covers nothing but is nearest", word("w", 1, 2),
         {segment("A", 2, 3)}, "A", false},
        {"nearest segment, equal gaps: natural order", word("w", 10, 10.2),
         {segment("A", 9, 9.7), segment("B", 10.5, 11)}, "A", false},
        {"nearest segment, equal gaps, later key first in time", word("w", 10, 10.2),
         {segment("S10", 9, 9.7), segment("S2", 10.5, 11)}, "S2", false},
        {"nearest gaps within 1e-9 s tie", word("w", 10, 10.2),
         {segment("S2", 9, 9.7), segment("S1", 10.5 + 5e-10, 11)}, "S1", false},
        {"nearest gap 2e-9 s smaller wins", word("w", 10, 10.2),
         {segment("S2", 9, 9.7), segment("S1", 10.5 + 2e-9, 11)}, "S2", false},
        {"a gap of exactly the tolerance still counts", word("w", 10, 10.2), {segment("A", 9, 9.5)}, "A", false},
        {"a gap of 0.6 s leaves the word without speaker", word("w", 10, 10.2), {segment("A", 9, 9.4)},
         std::nullopt, false},
        {"zero-length word takes the segment at its instant", word("uh", 4, 4), {segment("A", 0, 5)}, "A", false},
        {"zero-length word inside another speaker's segment is overlapped", word("uh", 4, 4),
         {segment("A", 3, 5), segment("B", 4, 6)}, "A", true},
        {"zero-length word where the other segment ends is not", word("uh", 4, 4),
         {segment("A", 3, 5), segment("B", 2, 4)}, "A", false},
    };
    for (const OneWordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Turn> turns = TurnBuilder::build({c.word}, c.segments);
        ASSERT_EQ(turns.size(), 1u);
        EXPECT_EQ(turns[0].speakerKey, c.speaker);
        ASSERT_EQ(turns[0].words.size(), 1u);
        EXPECT_EQ(turns[0].words[0].isOverlap, c.overlapped);
        EXPECT_EQ(turns[0].hasOverlap, c.overlapped);
    }
}

TEST(TurnBuilderSpeaker, WordsNoSegmentExplainsTakeTheSpeakerBeforeThem) {
    // The first word is 4.7 s from the only segment: it takes the first speaker found; the
    // last takes the speaker of the word before it.
    const std::vector<Turn> first = TurnBuilder::build(
        {word("a", 0, 0.3), word("b", 5, 5.3), word("c", 5.5, 5.8)}, {segment("A", 5, 5.3)});
    ASSERT_EQ(first.size(), 2u);  // the 4.7 s pause splits
    EXPECT_EQ(speakersOf(first), (std::vector<std::optional<std::string>>{"A", "A"}));

    const std::vector<Turn> later = TurnBuilder::build(
        {word("a", 0.2, 0.5), word("b", 2.2, 2.5), word("c", 4, 4.3)}, {segment("A", 0, 1), segment("B", 2, 3)});
    // Word c starts 1 s after B's segment ends, beyond the 0.5 s limit, so it takes B from the
    // word before. Its pause of 1.5 s is under 3 s and keeps it in the same turn.
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1].speakerKey, "B");
    EXPECT_EQ(texts(later[1].words), (std::vector<std::string>{"b", "c"}));

    // No word explained at all: no speakers anywhere, cut by pauses only.
    const std::vector<Turn> none = TurnBuilder::build({word("a", 0, 1), word("b", 1.2, 2)}, {segment("A", 10, 11)});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].speakerKey, std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Pauses and islands

struct GapCase {
    double gap;
    std::size_t turns;
};

TEST(TurnBuilderGroup, SameSpeakerPauseSplitsAtThreeSeconds) {
    // A pause of 3 s or more splits, with 1e-9 s of slack: 3.0 - 5e-10 counts as 3 and splits, 3.0
    // - 2e-9 does not.
    const std::vector<GapCase> cases = {
        {3.0, 2}, {2.9, 1}, {3.0 - 5e-10, 2}, {3.0 - 2e-9, 1}, {10, 2},
    };
    for (const bool withSegments : {false, true}) {
        for (const GapCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "gap " << c.gap << (withSegments ? " with" : " without") << " segments");
            const std::vector<TimedWord> words = {word("a", 0, 1), word("b", 1 + c.gap, 1.5 + c.gap)};
            std::vector<SpeakerSegment> segments;
            if (withSegments) segments = {segment("A", 0, 20)};
            const std::vector<Turn> turns = TurnBuilder::build(words, segments);
            EXPECT_EQ(turns.size(), c.turns);
            for (const Turn& t : turns) {
                EXPECT_EQ(t.speakerKey, withSegments ? std::optional<std::string>("A") : std::nullopt);
                EXPECT_FALSE(t.hasOverlap);
            }
        }
    }
}

// Without segments nothing can show a second speaker, so an old mark on an input word must not
// survive. The last check has segments but no words, which gives no turns.
TEST(TurnBuilderGroup, NoSegmentsClearsOverlapFlags) {
    TimedWord flagged = word("a", 0, 1);
    flagged.isOverlap = true;
    const std::vector<Turn> turns = TurnBuilder::build({flagged}, {});
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_FALSE(turns[0].words[0].isOverlap);
    EXPECT_FALSE(turns[0].hasOverlap);
    EXPECT_TRUE(TurnBuilder::build({}, {segment("A", 0, 1)}).empty());
}

// Words A A X A A, where X is `islandWords` words of `islandSeconds` in all, each word's speaker
// given by its own segment.
std::vector<Turn> islandBuild(std::size_t islandWords, double islandSeconds, AlignmentConfig config = {}) {
    // Two words on either side make the A runs longer than the default island limit of one word.
    std::vector<TimedWord> words = {word("a1", 0, 0.3), word("a2", 0.35, 0.65)};
    std::vector<SpeakerSegment> segments = {segment("A", 0, 0.7)};
    const double each = islandSeconds / static_cast<double>(islandWords);
    double t = 0.7;
    // t leaves the loop at the end of the island, from where the end of B's segment and the later
    // A words are placed.
    for (std::size_t i = 0; i < islandWords; ++i, t += each) words.push_back(word("b", t, t + each));
    segments.push_back(segment("B", 0.7, t));
    words.push_back(word("a3", t + 0.05, t + 0.35));
    words.push_back(word("a4", t + 0.4, t + 0.7));
    segments.push_back(segment("A", t, t + 0.7));
    return TurnBuilder::build(words, segments, config);
}

TEST(TurnBuilderIslands, ShortIslandsAreSmoothed) {
    struct Case {
        const char* name;
        std::size_t words;
        double seconds;
        std::int64_t maxWords;
        std::size_t turns;
    };
    // A run is an island when it has at most maxWords words and lasts under 0.4 s. 0.4 s itself is
    // too long, while 0.4 - 2e-9 clears the slack of 1e-9 and is short enough. A maximum of 0 or
    // below smooths nothing.
    const std::vector<Case> cases = {
        {"one word of 0.3 s", 1, 0.3, 1, 1},
        {"one word of 0.5 s", 1, 0.5, 1, 3},
        {"one word of exactly 0.4 s", 1, 0.4, 1, 3},
        {"one word 2e-9 s under 0.4 s", 1, 0.4 - 2e-9, 1, 1},
        {"two words", 2, 0.3, 1, 3},
        {"two words allowed", 2, 0.3, 2, 1},
        {"smoothing off", 1, 0.3, 0, 3},
        {"negative maximum", 1, 0.3, -5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlignmentConfig config;
        config.islandMaxWords = c.maxWords;
        const std::vector<Turn> turns = islandBuild(c.words, c.seconds, config);
        ASSERT_EQ(turns.size(), c.turns);
        EXPECT_EQ(turns[0].speakerKey, "A");
        if (c.turns == 1) {
            // The island's word stays marked: B spoke it, as far as separation can tell.
            EXPECT_TRUE(turns[0].hasOverlap);
            EXPECT_TRUE(turns[0].words[2].isOverlap);
            EXPECT_FALSE(turns[0].words[1].isOverlap);
        } else {
            EXPECT_EQ(turns[1].speakerKey, "B");
        }
    }
}

TEST(TurnBuilderIslands, RunsAreJudgedBeforeAnyChange) {
    // A B A B A: the middle A is an island between two B runs as they were, so it turns B.
    std::vector<TimedWord> words;
    std::vector<SpeakerSegment> segments;
    const char* keys[] = {"A", "B", "A", "B", "A"};
    for (int i = 0; i < 5; ++i) {
        words.push_back(word(std::string(1, static_cast<char>('p' + i)), i * 0.3, i * 0.3 + 0.25));
        segments.push_back(segment(keys[i], i * 0.3, i * 0.3 + 0.3));
    }
    const std::vector<Turn> turns = TurnBuilder::build(words, segments);
    // q, r and s are each a short run between two runs of the other speaker, so they turn A, B and
    // A and give A A B A A. If changes took effect during the walk, q would join A first, r would
    // no longer be an island and s would turn A too, leaving one turn.
    EXPECT_EQ(speakersOf(turns), (std::vector<std::optional<std::string>>{"A", "B", "A"}));
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(texts(turns[0].words), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(texts(turns[1].words), (std::vector<std::string>{"r"}));
    EXPECT_EQ(texts(turns[2].words), (std::vector<std::string>{"s", "t"}));
}

TEST(TurnBuilderIslands, EdgesAreNotIslands) {
    // B A A: the first run has nobody before it.
    const std::vector<Turn> turns = TurnBuilder::build(
        {word("b", 0, 0.2), word("a", 0.25, 0.5), word("a", 0.55, 0.8)},
        {segment("B", 0, 0.22), segment("A", 0.22, 1)});
    // Word b is short enough for an island, but smoothing needs the same speaker on both sides, so
    // it stays a turn of its own.
    EXPECT_EQ(speakersOf(turns), (std::vector<std::optional<std::string>>{"B", "A"}));
}

// ---------------------------------------------------------------------------------------------
// Order, identity, ranges

TEST(TurnBuilderOrder, WordsAreSortedStablyAndTurnsNumbered) {
    // a and a2 share one range, so only a stable sort is sure to keep their order; b starts with
    // them but comes later in the input.
    const std::vector<TimedWord> words = {word("c", 2, 3), word("a", 0, 1), word("a2", 0, 1), word("b", 0, 1.5)};
    EXPECT_EQ(texts(TurnBuilder::sortedWords(words)), (std::vector<std::string>{"a", "a2", "b", "c"}));

    // Given out of order with pauses of 9 s: sorted they make three turns, and the ordinals follow
    // time, not input position.
    const std::vector<Turn> turns = TurnBuilder::build(
        {word("x", 10, 11), word("y", 0, 1), word("z", 20, 21)}, {segment("A", 0, 30)});
    ASSERT_EQ(turns.size(), 3u);
    for (std::size_t i = 0; i < turns.size(); ++i) {
        EXPECT_EQ(turns[i].id, Turn::stableID(static_cast<std::int64_t>(i)));
        EXPECT_EQ(turns[i].speakerKeyOverride, std::nullopt);
    }
    EXPECT_EQ(texts(turns[0].words), std::vector<std::string>{"y"});
    EXPECT_EQ(TurnBuilder::build({word("x", 10, 11), word("y", 0, 1), word("z", 20, 21)}, {segment("A", 0, 30)}),
              turns);
}

// The long word ends at 5 and the later one at 3; taking the end of the last word would cut the
// turn short.
TEST(TurnBuilderOrder, TurnRangeRunsToTheLatestEnd) {
    const Turn turn = TurnBuilder::makeTurn(3, "A", {word("long", 1, 5), word("short", 2, 3)});
    EXPECT_EQ(turn.range, TimeRange(1, 5));
    EXPECT_EQ(turn.id, Turn::stableID(3));
    EXPECT_EQ(TurnBuilder::makeTurn(0, std::nullopt, {}).range, TimeRange(0, 0));
}

// ---------------------------------------------------------------------------------------------
// Realistic conversations: lines of a script turned into recognised words (0.32 s each, 0.08 s
// apart) and separation segments (each line's words padded by 0.05 s), with the faults that
// separation really shows added on top.

constexpr double wordSeconds = 0.32;
constexpr double wordStep = 0.40;
// Less than the 0.08 s pause, so padding a segment does not reach the neighbouring word of the
// same line.
constexpr double segmentPad = 0.05;

struct Line {
    std::string speaker;
    double pauseBefore;  // from the previous line's last word end; negative for cross-talk
    int words;
    // Filled in by speak; a test that moves these later has to move the segments as well, as
    // nothing links them.
    std::vector<TimedWord> spoken{};
};

struct Conversation {
    std::vector<Line> lines;
    // Entry l belongs to line l. The fault helpers shrink that entry and append the other pieces,
    // which keeps the index valid until a test reorders the list.
    std::vector<SpeakerSegment> segments;  // one per line unless a fault rewrote it
    std::vector<TimedWord> extraWords;     // backchannels and artefacts, appended out of order
};

// Lays the lines on one time axis, so pauses and cross-talk follow from the numbers. {"A", 0.5,
// 18} puts the first word at 0.5 and the last at 0.5 + 17 * 0.4 = 7.3 to 7.62, with a segment from
// 0.45 to 7.67; a next line with pause 0.7 starts at 8.32. A line needs at least one word, since
// its ends are read with front and back.
Conversation speak(std::vector<Line> lines) {
    static const std::vector<std::string> bank = {
        "so", "we", "looked", "at", "the", "numbers", "for", "last", "quarter", "and", "they",
        "seem", "fine", "but", "I", "think", "we", "should", "check", "them", "again", "with", "Anna"};
    Conversation c;
    double cursor = 0;
    std::size_t next = 0;
    for (Line& line : lines) {
        double t = cursor + line.pauseBefore;
        for (int i = 0; i < line.words; ++i, t += wordStep) {
            std::string text = bank[next++ % bank.size()];
            if (i + 1 == line.words) text += ".";
            line.spoken.push_back(word(std::move(text), t, t + wordSeconds));
        }
        c.segments.push_back(segment(line.speaker, line.spoken.front().range.start - segmentPad,
                                     line.spoken.back().range.end + segmentPad));
        cursor = line.spoken.back().range.end;
    }
    c.lines = std::move(lines);
    return c;
}

// Separation heard word `w` of line `l` as `other`: the line's segment gets a hole there.
void mislabel(Conversation& c, std::size_t l, std::size_t w, const std::string& other) {
    const TimeRange spoken = c.lines[l].spoken[w].range;
    const TimeRange whole = c.segments[l].range;
    c.segments[l].range = TimeRange(whole.start, spoken.start);
    c.segments.push_back(segment(c.lines[l].speaker, spoken.end, whole.end));
    // Fits the word exactly, without padding, so the neighbouring words are not covered by the
    // other speaker.
    c.segments.push_back(segment(other, spoken.start, spoken.end));
}

// Separation heard nothing from word `first` to word `last` (inclusive) of line `l`.
void dropout(Conversation& c, std::size_t l, std::size_t first, std::size_t last) {
    const auto& spoken = c.lines[l].spoken;
    const TimeRange whole = c.segments[l].range;
    // Needs a word before first and one after last, so a dropout cannot reach either edge of the
    // line. The padding stays on both remaining pieces.
    c.segments[l].range = TimeRange(whole.start, spoken[first - 1].range.end + segmentPad);
    c.segments.push_back(segment(c.lines[l].speaker, spoken[last + 1].range.start - segmentPad, whole.end));
}

// Another speaker says one short word over word `w` of line `l`.
TimedWord backchannel(Conversation& c, std::size_t l, std::size_t w, const std::string& who, std::string text) {
    // At 0.1 s into word w the said word sorts behind w and before the next one, which starts 0.4
    // s after w. Its segment runs from 0.05 to 0.45 s after w's start, covering 0.27 of w's 0.32
    // s, enough to mark w, but just 0.05 s of the next word, too little.
    const double t = c.lines[l].spoken[w].range.start + 0.1;
    TimedWord said = word(std::move(text), t, t + 0.3);
    c.extraWords.push_back(said);
    c.segments.push_back(segment(who, t - segmentPad, t + 0.3 + segmentPad));
    return said;
}

struct ExpectedTurn {
    std::string speaker;
    std::vector<TimedWord> words;
    bool overlap;
};

ExpectedTurn lineTurn(const Conversation& c, std::size_t l, bool overlap = false) {
    return {c.lines[l].speaker, c.lines[l].spoken, overlap};
}

// Takes expected by value because it sorts the words. Overlap is compared per turn; marks on
// single words are left to the caller.
void checkTurns(const std::vector<Turn>& turns, std::vector<ExpectedTurn> expected) {
    ASSERT_EQ(turns.size(), expected.size());
    for (std::size_t i = 0; i < turns.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "turn " << i);
        ExpectedTurn& e = expected[i];
        // Stable and by start, like the builder's own order, so an added word may be listed last
        // and still match.
        std::stable_sort(e.words.begin(), e.words.end(), [](const TimedWord& x, const TimedWord& y) {
            return x.range.start < y.range.start;
        });
        EXPECT_EQ(turns[i].id, Turn::stableID(static_cast<std::int64_t>(i)));
        EXPECT_EQ(turns[i].speakerKey, e.speaker);
        EXPECT_EQ(texts(turns[i].words), texts(e.words));
        EXPECT_EQ(turns[i].hasOverlap, e.overlap);
        ASSERT_FALSE(e.words.empty());
        EXPECT_EQ(turns[i].range.start, e.words.front().range.start);
    }
}

std::vector<TimedWord> allWords(const Conversation& c) {
    std::vector<TimedWord> words;
    for (const Line& line : c.lines) words.insert(words.end(), line.spoken.begin(), line.spoken.end());
    words.insert(words.end(), c.extraWords.begin(), c.extraWords.end());
    return words;
}

std::vector<TimedWord> concat(std::vector<TimedWord> a, const std::vector<TimedWord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TurnBuilderConversation, TwoSpeakers) {
    Conversation c = speak({
        {"A", 0.5, 18}, {"B", 0.7, 12}, {"A", 0.6, 22}, {"B", 0.8, 15}, {"A", 0.5, 10},
        {"B", 0.9, 20}, {"A", 0.6, 16},
        {"B", -0.12, 14},  // starts 0.12 s before A's last word ends
        {"A", 0.7, 19}, {"B", 0.5, 24}, {"A", 0.6, 14},
        {"A", 2.9, 8},  // A again after 2.9 s: the same turn
        {"B", 0.6, 12},
        {"B", 3.0, 10},  // B again after exactly 3 s: a new turn
    });
    mislabel(c, 2, 9, "B");
    // Separation lost the end of line 5: its last two words are 0.03 s and 0.43 s past it.
    c.segments[5].range = TimeRange(c.segments[5].range.start, c.lines[5].spoken[17].range.end + segmentPad);
    // Both speakers cover all 0.3 s of it and its midpoint; natural order gives A, and a run of
    // one short word inside B is smoothed into B.
    const TimedWord yeah = backchannel(c, 9, 10, "A", "yeah");
    // Line 10 has a 3.5 s pause after its seventh word.
    {
        auto& spoken = c.lines[10].spoken;
        // Index 7 is the eighth word: the pause before it grows from 0.08 s to 3.58 s and splits
        // the line into two turns of A.
        for (std::size_t i = 7; i < spoken.size(); ++i) {
            spoken[i].range = TimeRange(spoken[i].range.start + 3.5, spoken[i].range.end + 3.5);
        }
        c.segments[10].range = TimeRange(c.segments[10].range.start, spoken[6].range.end + segmentPad);
        c.segments.push_back(segment("A", spoken[7].range.start - segmentPad, spoken.back().range.end + segmentPad));
        // Line 11 keeps its 2.9 s from the moved end.
        const double shift = spoken.back().range.end + 2.9 - c.lines[11].spoken.front().range.start;
        for (std::size_t l = 11; l < c.lines.size(); ++l) {
            for (TimedWord& w : c.lines[l].spoken) w.range = TimeRange(w.range.start + shift, w.range.end + shift);
            c.segments[l].range = TimeRange(c.segments[l].range.start + shift, c.segments[l].range.end + shift);
        }
    }
    // Hands the segments over in another order, so a result that leaned on time order would fail.
    // From here on an index no longer names a line.
    std::reverse(c.segments.begin(), c.segments.end());

    const std::vector<TimedWord> words = allWords(c);
    ASSERT_GE(words.size(), 200u);
    const std::vector<Turn> turns = TurnBuilder::build(words, c.segments);

    const auto& l10 = c.lines[10].spoken;
    checkTurns(turns, {
        lineTurn(c, 0), lineTurn(c, 1),
        lineTurn(c, 2, true),  // the mislabelled word is smoothed back, still marked
        lineTurn(c, 3), lineTurn(c, 4), lineTurn(c, 5),
        lineTurn(c, 6, true), lineTurn(c, 7, true),  // cross-talk marks both sides
        lineTurn(c, 8),
        {"B", concat(c.lines[9].spoken, {yeah}), true},  // the backchannel is an island inside B
        {"A", std::vector<TimedWord>(l10.begin(), l10.begin() + 7), false},
        {"A", concat(std::vector<TimedWord>(l10.begin() + 7, l10.end()), c.lines[11].spoken), false},
        lineTurn(c, 12), lineTurn(c, 13),
    });

    // The words marked are exactly those another speaker covers for 30 % of their length.
    const auto& cross = turns[6].words;
    // B's segment starts 0.12 + 0.05 = 0.17 s before the end of this word, about half of its 0.32
    // s; the word before ended earlier and is not touched. B's first word is covered for the same
    // 0.17 s by A's padded segment.
    EXPECT_TRUE(cross.back().isOverlap);
    EXPECT_FALSE(cross[cross.size() - 2].isOverlap);
    EXPECT_TRUE(turns[7].words.front().isOverlap);
    EXPECT_FALSE(turns[7].words[1].isOverlap);
    EXPECT_TRUE(turns[2].words[9].isOverlap);
    EXPECT_EQ(std::count_if(turns[2].words.begin(), turns[2].words.end(), [](const TimedWord& w) { return w.isOverlap; }),
              1);
}

TEST(TurnBuilderConversation, FourSpeakers) {
    Conversation c = speak({
        {"S1", 0.5, 16}, {"S2", 0.6, 14}, {"S3", 0.7, 20}, {"S10", 0.5, 18}, {"S1", 0.6, 12},
        {"S2", 0.5, 22}, {"S3", 0.8, 15}, {"S10", -0.12, 17}, {"S1", 0.6, 20}, {"S2", 0.7, 10},
        {"S10", 0.6, 25}, {"S3", 0.5, 14}, {"S3", 2.9, 9}, {"S1", 0.6, 16}, {"S2", 0.5, 12},
        {"S10", 0.7, 18},
    });
    // Words 8 and 9 are 0.03 s and 0.43 s from the segment before the hole, words 12 and 11 the
    // same from the one after it, so nearness gives S3. Word 10 is 0.83 s from both, over the 0.5
    // s limit, and takes the speaker of the word before.
    dropout(c, 2, 8, 12);  // 2 s of S3's speech without any segment
    // A zero-length recogniser artefact inside S2's line.
    const double t = c.lines[5].spoken[5].range.end + 0.04;
    // Lies in the 0.08 s pause, 0.04 s after word 5, where S2's segment alone contains it, so it
    // joins S2 unmarked.
    const TimedWord uh = word("uh", t, t);
    c.extraWords.push_back(uh);
    // S1 says "right" over S10; S1 and S10 cover it alike and S1 wins the tie, so it is an island.
    const TimedWord right = backchannel(c, 10, 12, "S1", "right");
    mislabel(c, 14, 5, "S10");

    const std::vector<TimedWord> words = allWords(c);
    ASSERT_GE(words.size(), 250u);
    const std::vector<Turn> turns = TurnBuilder::build(words, c.segments);

    checkTurns(turns, {
        lineTurn(c, 0), lineTurn(c, 1), lineTurn(c, 2), lineTurn(c, 3), lineTurn(c, 4),
        {"S2", concat(c.lines[5].spoken, {uh}), false},
        lineTurn(c, 6, true), lineTurn(c, 7, true), lineTurn(c, 8), lineTurn(c, 9),
        {"S10", concat(c.lines[10].spoken, {right}), true},
        {"S3", concat(c.lines[11].spoken, c.lines[12].spoken), false},
        lineTurn(c, 13), lineTurn(c, 14, true), lineTurn(c, 15),
    });
}

// ---------------------------------------------------------------------------------------------
// Paragraphs and sentence ends

TEST(TurnBuilderParagraphs, PausesSplitAfterOnePointFiveSeconds) {
    // A pause must exceed 1.5 s, with 1e-9 s of slack, so exactly 1.5 does not split. The 3 s rule
    // for turns works the other way and splits at the limit itself.
    const std::vector<GapCase> cases = {{1.5, 1}, {1.6, 2}, {1.5 + 5e-10, 1}, {1.5 + 2e-9, 2}};
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.gap);
        const std::vector<Turn> turns = TurnBuilder::paragraphs({word("a", 0, 1), word("b", 1 + c.gap, 2 + c.gap)});
        EXPECT_EQ(turns.size(), c.turns);
        for (const Turn& t : turns) EXPECT_EQ(t.speakerKey, std::nullopt);
    }
    EXPECT_TRUE(TurnBuilder::paragraphs({}).empty());
}

TEST(TurnBuilderParagraphs, LongParagraphsEndAtTheNextSentenceEnd) {
    std::vector<TimedWord> words;
    for (int i = 0; i < 40; ++i) {
        const bool stop = i == 10 || i == 22 || i == 30;
        // Words last 1 s and start 1.5 s apart, so the pauses of 0.5 s cut nothing and the length
        // rule acts alone.
        words.push_back(word(stop ? "end." : "word", i * 1.5, i * 1.5 + 1));
    }
    words[5].isOverlap = true;  // left as it is
    const std::vector<Turn> turns = TurnBuilder::paragraphs(words);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].words.size(), 23u);  // 0 ... 22: word 22 ends at 34 s, past 30 s, with a stop
    // This paragraph starts at 34.5 s. Its stop at word 30 ends at 46 s, 11.5 s in, and word 39
    // ends 25 s in, so the 30 s limit is not reached.
    EXPECT_EQ(turns[1].words.size(), 17u);
    EXPECT_EQ(turns[1].id, Turn::stableID(1));
    EXPECT_TRUE(turns[0].words[5].isOverlap);
    EXPECT_TRUE(turns[0].hasOverlap);
}

TEST(TurnBuilderSentence, EndsSentence) {
    struct Case {
        const char* text;
        bool ends;
    };
    // Trailing spaces, quotes and brackets are passed over to find the last real character, which
    // must be a full stop, an exclamation or question mark or an ellipsis. Text made of closers
    // alone has no such character, and the full-width and ideographic marks do not count.
    const Case cases[] = {
        {"done.\u201D ", true},   {"wait\u2026", true},  {"really?!", true},   {"(ok.)", true},
        {"[note.]", true},        {"end.\n", true},      {"end.\u00A0", true}, {"'yes!'\u2019 \t", true},
        {"\u00AB\u00E7a.\u00BB", true},
        {"", false},              {"\"' ) ", false},     {"yes,", false},      {"\u7D42\u3002", false},
        {"a.\u0301", false},  // the stop carries a combining mark: another character
        {"end\uFF01", false},     {"\u00BB", false},     {"word", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TurnBuilder::endsSentence(c.text), c.ends);
    }
}

// ---------------------------------------------------------------------------------------------
// Times outside the domain: any turns, but every call finishes without undefined behaviour.

TEST(TurnBuilderRobustness, NonFiniteTimesFinish) {
    const double odd[] = {nan, inf, -inf, 0, 1, 1e308, -1e308};
    std::vector<TimedWord> words;
    std::vector<SpeakerSegment> segments;
    int n = 0;
    for (const double a : odd) {
        for (const double b : odd) {
            words.push_back({"w" + std::to_string(n), TimeRange::unordered(a, b), n % 3 == 0});
            segments.push_back({n % 2 ? "S1" : "S10", TimeRange::unordered(b, a), 0});
            ++n;
        }
    }
    // Puts NaN and infinity into the limits as well, and the largest integer, to which nothing can
    // be added without overflow.
    AlignmentConfig strange;
    strange.nearestSegmentTolerance = nan;
    strange.overlapFlagFraction = inf;
    strange.islandMaxDuration = nan;
    strange.sameSpeakerGapSplit = -inf;
    strange.islandMaxWords = std::numeric_limits<std::int64_t>::max();
    strange.paragraphGap = nan;
    strange.paragraphMaxSeconds = -inf;

    for (const AlignmentConfig& config : {AlignmentConfig{}, strange}) {
        const std::vector<Turn> turns = TurnBuilder::build(words, segments, config);
        // Which turns come out is left open; the total must match the input, so words are neither
        // dropped nor added.
        std::size_t count = 0;
        for (const Turn& t : turns) count += t.words.size();
        EXPECT_EQ(count, words.size());
        std::size_t inParagraphs = 0;
        for (const Turn& t : TurnBuilder::paragraphs(words, config)) inParagraphs += t.words.size();
        EXPECT_EQ(inParagraphs, words.size());
    }
}

// The cases above rest on these numbers, such as 0.5 s for nearness, 0.3 for the mark and 0.4 s
// for islands, so a change here calls for new case values there.
TEST(AlignmentConfigDefaults, HoldTheTuningValues) {
    const AlignmentConfig& d = AlignmentConfig::defaultConfig();
    EXPECT_EQ(d, AlignmentConfig{});
    EXPECT_EQ(d.nearestSegmentTolerance, 0.5);
    EXPECT_EQ(d.overlapFlagFraction, 0.3);
    EXPECT_EQ(d.islandMaxWords, 1);
    EXPECT_EQ(d.islandMaxDuration, 0.4);
    EXPECT_EQ(d.sameSpeakerGapSplit, 3.0);
    EXPECT_EQ(d.minCleanSpan, 1.0);
    EXPECT_EQ(d.spanEdgeTrim, 0.1);
    EXPECT_EQ(d.maxEmbedSeconds, 60);
    EXPECT_EQ(d.paragraphGap, 1.5);
    EXPECT_EQ(d.paragraphMaxSeconds, 30);
    EXPECT_EQ(d.listenClipMin, 1.5);
    EXPECT_EQ(d.listenClipMax, 8.0);
    AlignmentConfig changed;
    changed.listenClipMax = 9;
    EXPECT_NE(changed, d);
}

}  // namespace
}  // namespace voxwell::core
