/*
 * Checks the lookup that tells who speaks when: speaker keys are numbered in natural order,
 * segments are sorted by time, and queries run over the sorted list. After construction a position
 * means a place in that order, not in the input. A running maximum of ends keeps long early
 * segments within reach of a search. speakerOverlaps uses the index to add up seconds per speaker
 * number, working in a scratch object that the caller keeps between calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "VoxwellCore/transcript/SegmentIndex.h"
#include "VoxwellCore/transcript/SpeakerKeyOrder.h"

namespace voxwell::core::TurnBuilder {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Keeps start and end as given, so tests can store backwards, infinite and NaN ranges.
SpeakerSegment segment(std::string key, double start, double end) {
    return {std::move(key), TimeRange::unordered(start, end), 0.5f};
}

// Collects positions in the order the index visits them, so a comparison with {0, 1} checks that
// order too.
std::vector<std::size_t> containing(const SegmentIndex& index, double t) {
    std::vector<std::size_t> out;
    index.forEachContaining(t, [&](std::size_t p) { out.push_back(p); });
    return out;
}

// Digits are cut from the end by user-perceived characters, not bytes: in U+0600 followed by "12"
// the mark takes the 1 with it and leaves 2 as the number. A minus sign stays in the prefix, so
// "S-5" gives 5.
TEST(SpeakerKeyOrder, SplitsTrailingASCIIDigits) {
    struct Case {
        std::string key, prefix;
        std::optional<std::int64_t> number;
    } cases[] = {
        {"S10", "S", 10},
        {"S", "S", std::nullopt},
        {"", "", std::nullopt},
        {"123", "", 123},
        {"S-5", "S-", 5},
        {"S007", "S", 7},
        {"9223372036854775807", "", std::numeric_limits<std::int64_t>::max()},
        {"S9223372036854775808", "S", std::nullopt},  // too large: no number, digits still cut
        {"S\u0661", "S\u0661", std::nullopt},        // an Arabic-Indic digit is no ASCII digit
        {"S1\u0301", "S1\u0301", std::nullopt},       // a digit carrying a mark is another character
        {"\u06001", "\u06001", std::nullopt},         // a prepended mark joins the digit into one character
        {"\u060012", "\u06001", 2},
        {"\u00E912", "\u00E9", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const SplitKey split = splitTrailingNumber(c.key);
        EXPECT_EQ(split.prefix, c.prefix);
        EXPECT_EQ(split.number, c.number);
    }
}

TEST(SpeakerKeyOrder, NaturalLessOrdersNumbersByValue) {
    // Prefixes are compared first, then numbers, with a missing number before a present one; the
    // over-long digit string has no number and so precedes "5". "S01" and "S1" tie on both, and
    // their spelling decides.
    const std::pair<const char*, const char*> before[] = {
        {"S2", "S10"}, {"S", "S1"}, {"S01", "S1"}, {"A9", "B1"}, {"12345678901234567890", "5"},
        {"S1", "T"}, {"f", "e\u0301"},  // composed, é (U+00E9) comes after f
    };
    for (const auto& [a, b] : before) {
        SCOPED_TRACE(std::string(a) + " < " + b);
        EXPECT_TRUE(naturalLess(a, b));
        // The reverse must fail as well, because sorting needs a strict order.
        EXPECT_FALSE(naturalLess(b, a));
    }
    EXPECT_FALSE(naturalLess("S1", "S1"));
    EXPECT_FALSE(naturalLess("\u00E9", "e\u0301"));  // canonically equal
    EXPECT_FALSE(naturalLess("e\u0301", "\u00E9"));
}

TEST(SegmentIndex, NumbersSpeakersInNaturalOrder) {
    const SegmentIndex index({segment("S10", 0, 1), segment("S2", 1, 2), segment("S1", 2, 3), segment("S2", 3, 4)});
    EXPECT_EQ(index.speakers(), (std::vector<std::string>{"S1", "S2", "S10"}));
    // Position 0 is the S10 segment, the earliest, yet its speaker number is 2: positions follow
    // time, numbers follow key order.
    EXPECT_EQ(index.speaker(0), 2u);
    EXPECT_EQ(index.speaker(2), 0u);
}

TEST(SegmentIndex, CanonicallyEqualKeysAreOneSpeaker) {
    const SegmentIndex index({segment("Ren\u00E9", 0, 1), segment("Rene\u0301", 1, 2)});
    EXPECT_EQ(index.speakers(), (std::vector<std::string>{"Ren\u00E9"}));
    EXPECT_EQ(index.speaker(1), 0u);
}

TEST(SegmentIndex, SortsByStartEndThenSpeakerAndKeepsEverySegment) {
    const SegmentIndex index({segment("B", 1, 2), segment("A", 1, 2), segment("A", 0, 5), segment("C", 3, 3),
                              segment("A", 4, 1), segment("A", 1, 1.5)});
    ASSERT_EQ(index.size(), 6u);
    // Ties on start go to the earlier end, then to the lower speaker number. The empty segment at
    // 3 and the backwards one from 4 to 1 keep their places.
    const std::vector<std::tuple<double, double, std::size_t>> expected = {
        {0, 5, 0}, {1, 1.5, 0}, {1, 2, 0}, {1, 2, 1}, {3, 3, 2}, {4, 1, 0}};
    for (std::size_t p = 0; p < index.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(std::make_tuple(index.start(p), index.end(p), index.speaker(p)), expected[p]);
        EXPECT_EQ(index.runningMaxEnd(p), 5);
    }
}

TEST(SegmentIndex, RunningMaximumKeepsLongEarlySegmentsFindable) {
    const SegmentIndex index({segment("A", 0, 10), segment("B", 2, 3)});
    EXPECT_EQ(index.runningMaxEnd(0), 10);
    EXPECT_EQ(index.runningMaxEnd(1), 10);
    // At 5 the latest segment to have started, B, is over, but the running maximum of 10 says an
    // earlier one may still be open, so the search must reach A. Ends are exclusive: at 10 nothing
    // is found.
    EXPECT_EQ(containing(index, 5), std::vector<std::size_t>{0});
    EXPECT_EQ(containing(index, 2.5), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(containing(index, 10), std::vector<std::size_t>{});
    EXPECT_EQ(containing(index, -1), std::vector<std::size_t>{});
}

TEST(SegmentIndex, CandidatesHoldEverySegmentThatCanTouchTheSpan) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> time(0, 100);
    std::uniform_real_distribution<double> length(0, 8);
    std::vector<SpeakerSegment> segments;
    for (int i = 0; i < 400; ++i) {
        const double start = time(random);
        segments.push_back(segment("S" + std::to_string(i % 5), start, start + length(random)));
    }
    const SegmentIndex index(segments);
    for (int q = 0; q < 2000; ++q) {
        const double a = time(random) - 5;
        const double b = a + length(random) / 4;
        const SegmentRun run = index.candidates(a, b);
        std::size_t inRun = 0;
        for (std::size_t p = 0; p < index.size(); ++p) {
            // This brute-force check counts touching as overlap, so a run must include segments
            // that merely meet a bound. It may hold others too, hence the comparison of sizes by
            // "at most" below.
            if (index.end(p) >= a && index.start(p) <= b) {
                EXPECT_TRUE(p >= run.first && p < run.last) << "[" << a << ", " << b << ") misses " << p;
                ++inRun;
            }
        }
        EXPECT_LE(inRun, run.last - run.first);
    }
}

TEST(SegmentIndex, CandidatesAreDefinedForEveryInput) {
    const SegmentIndex empty({});
    EXPECT_TRUE(empty.candidates(0, 1).empty());
    EXPECT_TRUE(containing(empty, 0).empty());

    // Non-finite times lie outside the domain; they must only give some defined answer.
    const SegmentIndex index({segment("A", nan, 1), segment("B", 0, nan), segment("C", -inf, inf), segment("D", 1, 2),
                              segment("E", nan, nan), segment("F", inf, -inf)});
    EXPECT_EQ(index.size(), 6u);
    for (double a : {nan, -inf, inf, 0.0, 1.5}) {
        for (double b : {nan, -inf, inf, 0.0, 1.5}) {
            const SegmentRun run = index.candidates(a, b);
            // These two bounds let a caller loop from first to last without leaving the index,
            // whatever was asked.
            EXPECT_LE(run.first, run.last);
            EXPECT_LE(run.last, index.size());
        }
    }
    EXPECT_TRUE(index.candidates(nan, nan).empty());
    EXPECT_EQ(containing(index, 1.5).size(), 2u);  // C and D
}

using Overlaps = std::vector<SpeakerOverlap>;

TEST(SpeakerOverlaps, CoverEachSpeakerOnceInSpeakerOrder) {
    struct Case {
        const char* name;
        std::vector<SpeakerSegment> segments;
        double a, b;
        Overlaps expected;
    } cases[] = {
        {"union of overlapping segments", {segment("A", 0, 1.5), segment("A", 1.2, 1.8)}, 1, 2, {{0, 0.8}}},
        {"touching only at the end", {segment("A", 2, 3)}, 1, 2, {}},
        {"touching only at the start", {segment("A", 0, 1)}, 1, 2, {}},
        {"empty span inside a segment", {segment("A", 0, 5)}, 1, 1, {}},
        {"inverted span", {segment("A", 0, 5)}, 2, 1, {}},
        {"NaN bound", {segment("A", 0, 5)}, nan, 1, {}},
        {"disjoint pieces add up", {segment("A", 0, 1.25), segment("A", 1.5, 1.75)}, 1, 2, {{0, 0.5}}},
        {"touching pieces merge", {segment("A", 1, 1.5), segment("A", 1.5, 3)}, 1, 2, {{0, 1}}},
        {"two speakers, natural order", {segment("S10", 0, 10), segment("S2", 1.5, 1.75)}, 1, 2, {{0, 0.25}, {1, 1}}},
        {"a segment inside another", {segment("A", 0, 10), segment("A", 1.25, 1.5), segment("B", 9, 9.5)}, 1, 2, {{0, 1}}},
        {"stored backwards segment gives nothing", {segment("A", 3, 0)}, 1, 2, {}},
        {"infinite segment", {segment("A", -inf, inf)}, 1, 2, {{0, 1}}},
        {"NaN end gives nothing", {segment("A", 0, nan), segment("B", 1, 2)}, 1, 2, {{1, 1}}},
    };
    // One scratch serves all cases, so leftovers from an earlier case would show up as a wrong
    // result.
    SpeakerOverlapScratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SegmentIndex index(c.segments);
        const Overlaps& result = speakerOverlaps(index, c.a, c.b, scratch);
        ASSERT_EQ(result.size(), c.expected.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].speaker, c.expected[i].speaker);
            EXPECT_DOUBLE_EQ(result[i].seconds, c.expected[i].seconds);
        }
    }
}

TEST(SpeakerOverlaps, ReusesTheCallersStorage) {
    const SegmentIndex index({segment("A", 0, 10), segment("B", 0, 10), segment("A", 5, 6)});
    SpeakerOverlapScratch scratch;
    // The wide span comes first to grow the storage to three segments; the narrower call then fits
    // in it. With the calls swapped, the pointers could change.
    speakerOverlaps(index, 0, 10, scratch);
    const auto* pieces = scratch.pieces.data();
    const auto* result = scratch.result.data();
    EXPECT_EQ(speakerOverlaps(index, 1, 2, scratch), (Overlaps{{0, 1}, {1, 1}}));
    EXPECT_EQ(scratch.pieces.data(), pieces);
    EXPECT_EQ(scratch.result.data(), result);
}

}  // namespace
}  // namespace voxwell::core::TurnBuilder
