/*
 * Checks the small speaker values and the functions over turns: text and JSON forms, slot
 * arithmetic, timeline lookups and speaker numbering. A turn's override key takes the place of its
 * own key in both buckets and ordinals. A turn without a key still fills its time on the timeline
 * but gets no number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "VoxwellCore/transcript/SpeakerLabelState.h"
#include "VoxwellCore/transcript/SpeakerOrdinals.h"
#include "VoxwellCore/transcript/SpeakerSeparation.h"
#include "VoxwellCore/transcript/SpeakerSlots.h"
#include "VoxwellCore/transcript/SpeakerTimeline.h"

namespace voxwell::core {
namespace {

using Key = std::optional<std::string>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Turn turn(Key key, double start, double end, Key override = std::nullopt) {
    Turn t;
    t.speakerKey = std::move(key);
    t.speakerKeyOverride = std::move(override);
    t.range = {start, end};
    return t;
}

TEST(SpeakerSeparator, ParsesExactTexts) {
    EXPECT_EQ(parseSpeakerSeparator("nemotron3"), SpeakerSeparator::nemotron3);
    EXPECT_EQ(parseSpeakerSeparator("communityOne"), SpeakerSeparator::communityOne);
    EXPECT_EQ(parseSpeakerSeparator("unspecified"), SpeakerSeparator::unspecified);
    // Parsing is case-sensitive and unknown text gives no value, whereas "unspecified" is a value
    // of its own.
    EXPECT_EQ(parseSpeakerSeparator("Nemotron3"), std::nullopt);
    EXPECT_EQ(parseSpeakerSeparator(""), std::nullopt);
    EXPECT_EQ(rawValue(SpeakerSeparator::communityOne), "communityOne");
}

TEST(SpeakerSeparation, HoldsOneCentroidPerKey) {
    SpeakerSeparation separation{{{"S1", {0, 1}, 0.9f}}, {}, SpeakerSeparator::nemotron3};
    // make scales the vector to length 1: {3, 4} has length 5 and is stored as {0.6, 0.8}.
    separation.centroids.emplace("S1", *VoiceVector::make({3, 4}, std::nullopt));
    const SpeakerSeparation copy = separation;
    EXPECT_EQ(copy.segments, separation.segments);
    EXPECT_EQ(copy.centroids.at("S1").values(), (std::vector<float>{0.6f, 0.8f}));
}

TEST(SpeakerLabelState, TextAndJSONForms) {
    const char* texts[] = {"unnamed", "suggested", "autoLabelled", "named"};
    // The loop is bounded by allSpeakerLabelStates, so texts needs one entry per state, in the
    // same order.
    for (std::size_t i = 0; i < allSpeakerLabelStates.size(); ++i) {
        const SpeakerLabelState state = allSpeakerLabelStates[i];
        EXPECT_EQ(rawValue(state), texts[i]);
        EXPECT_EQ(parseSpeakerLabelState(texts[i]), state);
        EXPECT_EQ(toJSON(state).encoded(), std::string("\"") + texts[i] + "\"");
        EXPECT_EQ(speakerLabelStateFromJSON(toJSON(state)), state);
    }
    EXPECT_EQ(parseSpeakerLabelState("Named"), std::nullopt);
    EXPECT_EQ(speakerLabelStateFromJSON(mcp::JSONValue("autolabelled")), std::nullopt);
    EXPECT_EQ(speakerLabelStateFromJSON(mcp::JSONValue(1)), std::nullopt);
    EXPECT_EQ(speakerLabelStateFromJSON(mcp::JSONValue()), std::nullopt);
}

TEST(SpeakerSlots, ArithmeticOverTwelveSlots) {
    static_assert(SpeakerSlots::count == 12 && SpeakerSlots::paletteCount == 12);
    static_assert(SpeakerSlots::halfCount == 6 && SpeakerSlots::defaultCount == 6);
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t slot, normalised;
        bool valid, firstHalf;
    } cases[] = {
        {0, 0, true, true},    {5, 5, true, true},     {6, 6, true, false},   {11, 11, true, false},
        {12, 0, false, false}, {25, 1, false, false},  {13, 1, false, false}, {-1, 11, false, false},
        {-12, 0, false, false}, {-13, 11, false, false}, {min, 4, false, false}, {max, 7, false, false},
    };
    // Slots wrap by a floored remainder. In C++ -13 % 12 is -1, so 12 must be added to reach 11;
    // the smallest 64-bit value leaves -8 and becomes 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(SpeakerSlots::normalise(c.slot), c.normalised);
        EXPECT_EQ(SpeakerSlots::wrapped(c.slot), c.normalised);
        EXPECT_EQ(SpeakerSlots::isValid(c.slot), c.valid);
        // The raw slot is judged, not the wrapped one: 25 wraps to 1 but is not in the first half.
        EXPECT_EQ(SpeakerSlots::isInFirstHalf(c.slot), c.firstHalf);
    }
}

TEST(SpeakerTimeline, BucketsTakeTheFirstTurnHoldingEachCentre) {
    const std::vector<Turn> one = {turn("A", 0, 5)};
    // Four buckets over 8 s have their centres at 1, 3, 5 and 7. The turn's end is exclusive, so
    // it holds 1 and 3 but not 5.
    EXPECT_EQ(SpeakerTimeline::buckets(one, 8, 4), (std::vector<Key>{"A", "A", std::nullopt, std::nullopt}));
    EXPECT_TRUE(SpeakerTimeline::buckets(one, 8, 0).empty());
    EXPECT_TRUE(SpeakerTimeline::buckets(one, 8, -3).empty());
    EXPECT_TRUE(SpeakerTimeline::buckets(one, 0, 4).empty());
    EXPECT_TRUE(SpeakerTimeline::buckets(one, -1, 4).empty());
    EXPECT_TRUE(SpeakerTimeline::buckets(one, nan, 4).empty());
    // Having no turns is not an invalid request: the full number of buckets comes back, each
    // without a key.
    EXPECT_EQ(SpeakerTimeline::buckets({}, 8, 3), std::vector<Key>(3));

    const std::vector<Turn> mixed = {turn("A", 0, 4, "B"), turn(std::nullopt, 4, 8), turn("C", 0, 8)};
    // The turn without a key is the first to hold 5 and 7, so those buckets stay empty although C
    // covers them too.
    EXPECT_EQ(SpeakerTimeline::buckets(mixed, 8, 4), (std::vector<Key>{"B", "B", std::nullopt, std::nullopt}));
}

TEST(SpeakerTimeline, TurnIndexFallsBackToTheTurnBeforeAPause) {
    const std::vector<Turn> turns = {turn("A", 1, 2), turn("B", 3, 4), turn("C", 3.5, 5)};
    struct Case {
        double t;
        std::optional<std::size_t> index;
    } cases[] = {
        {1, 0}, {1.5, 0}, {2, 0}, {2.5, 0}, {3.7, 1}, {4.5, 2}, {5, 2}, {99, 2}, {0.5, std::nullopt}, {nan, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // The first turn holding t wins: 3.7 lies in B and C and gives B. Otherwise the latest
        // turn already begun answers, so 2.5 gives A and 99 gives C. Before the first turn, or for
        // NaN, there is none.
        EXPECT_EQ(SpeakerTimeline::turnIndex(turns, c.t), c.index);
    }
    EXPECT_EQ(SpeakerTimeline::turnIndex({}, 1), std::nullopt);
}

TEST(SpeakerOrdinals, NumbersPlaceholdersAfterNamedLabels) {
    const std::vector<Turn> turns = {turn("U2", 0, 1), turn("Anna", 1, 2), turn("U1", 2, 3), turn("Anna", 3, 4),
                                     turn("Ben", 4, 5), turn(std::nullopt, 5, 6)};
    // Both groups are numbered by first appearance, so U2 gets 3 and U1 gets 4 although its digit
    // is smaller.
    const SpeakerOrdinals::Ordinals expected = {{"Anna", 1}, {"Ben", 2}, {"U2", 3}, {"U1", 4}};
    EXPECT_EQ(SpeakerOrdinals::ordinals(turns), expected);
    EXPECT_TRUE(SpeakerOrdinals::ordinals({}).empty());
    EXPECT_TRUE(SpeakerOrdinals::ordinals({turn(std::nullopt, 0, 1)}).empty());
}

TEST(SpeakerOrdinals, UsesTheEffectiveKeyAndCanonicalEquality) {
    const auto ordinals = SpeakerOrdinals::ordinals({turn("U1", 0, 1, "Ben"), turn("Ren\u00E9", 1, 2), turn("Rene\u0301", 2, 3)});
    EXPECT_EQ(ordinals.size(), 2u);
    EXPECT_EQ(ordinals.at("Ben"), 1);
    // The map itself compares keys canonically, so either spelling finds the entry.
    EXPECT_EQ(ordinals.at("Rene\u0301"), 2);
    EXPECT_FALSE(ordinals.contains("U1"));
}

TEST(SpeakerOrdinals, PlaceholderLabels) {
    for (const char* yes : {"U1", "U12", "U0", "U007"}) EXPECT_TRUE(SpeakerOrdinals::isPlaceholderLabel(yes)) << yes;
    // A placeholder is a capital U followed by ASCII digits to the end, at least one; an accent on
    // the last digit makes it another character.
    for (const char* no : {"U", "u3", "U1a", "", "1", "UU1", "U\u0661", "U1\u0301", " U1", "U-1"}) {
        EXPECT_FALSE(SpeakerOrdinals::isPlaceholderLabel(no)) << no;
    }
}

}  // namespace
}  // namespace voxwell::core
