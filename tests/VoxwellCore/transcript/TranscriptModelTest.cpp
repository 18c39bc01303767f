/*
 * Covers the plain value types behind a transcript: time ranges, turns, the document, and the
 * equality and hashing of their texts. The range tests fix the half-open rule and the ordering of
 * ends that words and turns build on. Two small helpers make words and turns and leave the fields
 * not under test at their defaults. The last test checks that the same text in composed and
 * decomposed Unicode form compares equal in the types it builds, and hashes equal where it takes a
 * hash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "VoxwellCore/transcript/CleanSpeech.h"
#include "VoxwellCore/transcript/LiveParagraph.h"
#include "VoxwellCore/transcript/SpeakerSegment.h"
#include "VoxwellCore/transcript/TagName.h"
#include "VoxwellCore/transcript/TranscriptCopy.h"
#include "VoxwellCore/transcript/TranscriptDocument.h"
#include "VoxwellCore/transcript/Turn.h"

namespace voxwell::core {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TimedWord word(std::string text, double start = 0, double end = 1) { return {std::move(text), {start, end}, false}; }

// Sets the words alone: range, id and speaker keep their defaults and do not follow from the
// words.
Turn turnOf(std::vector<TimedWord> words) {
    Turn turn;
    turn.words = std::move(words);
    return turn;
}

TEST(TimeRange, InitialiserOrdersItsArguments) {
    const TimeRange range(5, 2);
    EXPECT_EQ(range.start, 2);
    EXPECT_EQ(range.end, 5);
    EXPECT_EQ(range.duration(), 3);
    EXPECT_EQ(range.midpoint(), 3.5);
    // unordered keeps the ends as given, so the duration is 2 - 5 = -3.
    EXPECT_EQ(TimeRange::unordered(5, 2).duration(), -3);
}

// The start belongs to the range and the end does not, so an instant where two ranges meet lies in
// just one of them, and an empty range contains nothing.
TEST(TimeRange, ContainsIsHalfOpen) {
    const TimeRange range(1, 2);
    EXPECT_TRUE(range.contains(1));
    EXPECT_TRUE(range.contains(1.5));
    EXPECT_FALSE(range.contains(2));
    EXPECT_FALSE(range.contains(nan));
    EXPECT_FALSE(TimeRange(3, 3).contains(3));
}

TEST(TimeRange, OverlapIsNeverNegative) {
    // For the reversed range 5 to 2 against 0 to 10, the earlier end minus the later start is 2 -
    // 5 = -3, which must come out as 0. NaN at either end must also give 0, not spread into later
    // sums.
    struct Case {
        TimeRange a, b;
        double overlap;
    } cases[] = {
        {{0, 2}, {2, 5}, 0},  // touching spans share nothing
        {{0, 3}, {1, 2}, 1},
        {{1, 2}, {0, 3}, 1},
        {{0, 1}, {4, 5}, 0},
        {TimeRange::unordered(5, 2), {0, 10}, 0},
        {{0, nan}, {0, 10}, 0},
        {{nan, 1}, {0, 10}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.a.start << ", " << c.a.end << ") with [" << c.b.start << ", " << c.b.end << ")");
        EXPECT_EQ(c.a.overlap(c.b), c.overlap);
    }
}

TEST(Turn, EffectiveSpeakerKeyPrefersAPresentOverride) {
    using Key = std::optional<std::string>;
    // An empty override counts as present: A with "" gives "", not A.
    struct Case {
        Key key, override, effective;
    } cases[] = {
        {"A", "B", "B"}, {"A", std::nullopt, "A"}, {std::nullopt, std::nullopt, std::nullopt}, {"A", "", ""},
        {std::nullopt, "B", "B"},
    };
    for (const auto& c : cases) {
        Turn turn;
        turn.speakerKey = c.key;
        turn.speakerKeyOverride = c.override;
        EXPECT_EQ(turn.effectiveSpeakerKey(), c.effective);
    }
}

TEST(Turn, TextJoinsWordsAsTheyAre) {
    EXPECT_EQ(turnOf({word("a"), word("b")}).text(), "a b");
    EXPECT_EQ(turnOf({}).text(), "");
    // The empty word still gets its separators, hence two spaces.
    EXPECT_EQ(turnOf({word("a"), word(""), word("c")}).text(), "a  c");
}

TEST(Turn, StableIDIsFixedByTheOrdinal) {
    // The ordinal fills the last twelve hex digits: 255 is FF and 4096 is 1000. Twelve digits hold
    // at most 2^48 - 1, which is maxStableOrdinal.
    struct Case {
        std::int64_t ordinal;
        const char* text;
    } cases[] = {
        {0, "00000000-0000-4000-8000-000000000000"},
        {255, "00000000-0000-4000-8000-0000000000FF"},
        {4096, "00000000-0000-4000-8000-000000001000"},
        {Turn::maxStableOrdinal, "00000000-0000-4000-8000-FFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ordinal);
        EXPECT_EQ(Turn::stableID(c.ordinal).text(), c.text);
    }
    EXPECT_EQ(Turn::stableID(1), Turn::stableID(1));
    EXPECT_NE(Turn::stableID(1), Turn::stableID(2));
}

TEST(Turn, StableIDRefusesOrdinalsWithoutAnID) {
    EXPECT_THROW(Turn::stableID(-1), std::out_of_range);
    // One more than twelve hex digits can hold; wrapping round would repeat the id of ordinal 0.
    EXPECT_THROW(Turn::stableID(Turn::maxStableOrdinal + 1), std::out_of_range);
    EXPECT_THROW(Turn::stableID(std::numeric_limits<std::int64_t>::min()), std::out_of_range);
}

TEST(TranscriptDocument, PlainTextHasOneLinePerTurn) {
    TranscriptDocument document;
    document.words = {word("ignored")};
    // The turn without words keeps its line, which gives the two line breaks in a row.
    document.turns = {turnOf({word("a"), word("b")}), turnOf({}), turnOf({word("c")})};
    EXPECT_EQ(document.plainText(), "a b\n\nc");
    EXPECT_EQ(TranscriptDocument{}.plainText(), "");
}

TEST(TranscriptDocument, HasSpeakersLooksAtSpeakerKeysOnly) {
    TranscriptDocument document;
    document.turns = {turnOf({})};
    EXPECT_FALSE(document.hasSpeakers());
    // An override alone does not count, though effectiveSpeakerKey would return it.
    document.turns[0].speakerKeyOverride = "B";
    EXPECT_FALSE(document.hasSpeakers());
    document.turns.push_back(turnOf({}));
    document.turns[1].speakerKey = "A";
    EXPECT_TRUE(document.hasSpeakers());
}

}  // namespace
}  // namespace voxwell::core

namespace voxwell::core {
namespace {

// An accented letter and its base letter followed by a combining mark are the same character to
// Unicode but differ as bytes, so a plain byte comparison would tell them apart. Values that
// compare equal must also hash equal, or hashed containers would miss them.
TEST(TranscriptValues, TextsCompareAndHashAsCanonicallyEquivalent) {
    const TimedWord composed{"caf\u00E9", {1, 2}, false};
    const TimedWord decomposed{"cafe\u0301", {1, 2}, false};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<TimedWord>{}(composed), std::hash<TimedWord>{}(decomposed));
    EXPECT_NE(composed, (TimedWord{"cafe", {1, 2}, false}));
    EXPECT_NE(composed, (TimedWord{"caf\u00E9", {1, 2}, true}));
    // 0.0 and -0.0 compare equal but differ in their bits, so the hash cannot be taken from the
    // raw bits alone.
    EXPECT_EQ(std::hash<TimeRange>{}(TimeRange(0.0, 1)), std::hash<TimeRange>{}(TimeRange(-0.0, 1)));

    Turn a;
    a.speakerKey = "Ren\u00E9";
    a.words = {composed};
    Turn b = a;
    b.speakerKey = "Rene\u0301";
    b.words = {decomposed};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Turn>{}(a), std::hash<Turn>{}(b));
    // Changes nothing but the override, from absent to empty, and that is enough to differ.
    b.speakerKeyOverride = "";
    EXPECT_NE(a, b);

    const SpeakerSegment s1{"\u00C5", {0, 1}, 0.5f};
    const SpeakerSegment s2{"A\u030A", {0, 1}, 0.5f};
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(std::hash<SpeakerSegment>{}(s1), std::hash<SpeakerSegment>{}(s2));

    const TranscriptCopy::Header h1{"Caf\u00E9", platform::Instant{1}, 60, {"Ren\u00E9"}, {"\u00C5r"}};
    const TranscriptCopy::Header h2{"Cafe\u0301", platform::Instant{1}, 60, {"Rene\u0301"}, {"A\u030Ar"}};
    EXPECT_EQ(h1, h2);
    EXPECT_NE(h1, (TranscriptCopy::Header{"Caf\u00E9", platform::Instant{1}, 60, {"Ren\u00E9", "x"}, {"\u00C5r"}}));
    EXPECT_NE(h1, (TranscriptCopy::Header{std::nullopt, platform::Instant{1}, 60, {"Ren\u00E9"}, {"\u00C5r"}}));
    EXPECT_EQ((LiveParagraph{2, "caf\u00E9", "Ren\u00E9"}), (LiveParagraph{2, "cafe\u0301", "Rene\u0301"}));
    EXPECT_NE((LiveParagraph{2, "caf\u00E9", ""}), (LiveParagraph{3, "caf\u00E9", ""}));
    using Clip = CleanSpeech::ListenClip;
    EXPECT_EQ((Clip{{1, 2}, "caf\u00E9"}), (Clip{{1, 2}, "cafe\u0301"}));
    EXPECT_NE((Clip{{1, 2}, "caf\u00E9"}), (Clip{{1, 3}, "cafe\u0301"}));
    EXPECT_NE((Clip{{1, 2}, "caf\u00E9"}), (Clip{{1, 2}, "cafe"}));
    using Group = TagName::SuggestionGroup;
    EXPECT_EQ((Group{"Caf\u00E9", {"\u2615", "\u00C5"}}), (Group{"Cafe\u0301", {"\u2615", "A\u030A"}}));
    EXPECT_NE((Group{"Caf\u00E9", {"\u2615"}}), (Group{"Cafe\u0301", {"\u2615", "A\u030A"}}));
    EXPECT_NE((Group{"Caf\u00E9", {"\u2615"}}), (Group{"Cafe", {"\u2615"}}));
    using Split = TagName::Split;
    EXPECT_EQ((Split{"\u2615", "Caf\u00E9"}), (Split{"\u2615", "Cafe\u0301"}));
    EXPECT_NE((Split{std::nullopt, "Caf\u00E9"}), (Split{"\u2615", "Caf\u00E9"}));
    EXPECT_NE((Split{"\u2615", "Caf\u00E9"}), (Split{"\u2615", "Cafe"}));
}

}  // namespace
}  // namespace voxwell::core
