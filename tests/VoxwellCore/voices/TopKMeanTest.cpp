/*
 * Pins down the arithmetic behind a score: the mean of a list of floats, and the mean that pairs a
 * trusted value with the best of the rest. Results are compared by bit pattern, so a change in the
 * order of additions shows up even when it moves only the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/SortedMean.h"
#include "VoxwellCore/voices/VoiceMatcher.h"

namespace voxwell::core {
namespace {

using namespace testing;

// Known answers from python3, float32 after each step (f32: struct round trip):
//   s = 0; for v in sorted(values, reverse=True): s = f32(s + v); mean = f32(s / len(values))
TEST(SortedMean, AddsFromTheLargest) {
    const struct {
        // The first two rows hold the same three values in different orders and must give the same
        // bits.
        std::vector<float> values;
        std::uint32_t bits;
    } cases[] = {
        {{0.07f, 0.5f, 0.03f}, 0x3E4CCCCC},  // an ascending sum gives 0x3E4CCCCD
        {{0.03f, 0.07f, 0.5f}, 0x3E4CCCCC},
        {{0.9f, 0.1f, 0.5f}, 0x3F000000},
        {{0.25f}, 0x3E800000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        EXPECT_EQ(bitsOf(sortedMean(c.values)), c.bits);
    }
    // More values than the stack buffer holds.
    EXPECT_EQ(sortedMean(std::vector<float>(40, 0.5f)), 0.5f);
}

// The greatest trusted value has a fixed place in the mean; the remaining trusted and untrusted
// values compete for the other k - 1 places. With 0.9 and 0.5 trusted, 0.6 untrusted and k 2, the
// result is (0.9 + 0.6) / 2 = 0.75.
TEST(PairScore, AnchorsOnTheBestTrustedScore) {
    const float nan = std::nanf("");
    const struct {
        const char* name;
        std::vector<float> trusted;
        std::vector<float> untrusted;
        // Values below 1 act as 1, and the mean divides by the number of values actually taken:
        // 0.9 and 0.4 with k 3 give 0.65.
        std::int64_t topK;
        std::optional<float> score;
    } cases[] = {
        {"both empty", {}, {}, 2, std::nullopt},
        {"anchor and best other", {0.9f}, {0.8f, 0.7f}, 2, fromBits(0x3F59999A)},  // 0.85
        {"second trusted loses to an untrusted", {0.9f, 0.5f}, {0.6f}, 2, 0.75f},
        {"k 1 keeps the anchor", {0.9f}, {0.95f}, 1, 0.9f},
        {"k 0 counts as 1", {0.9f}, {0.95f}, 0, 0.9f},
        {"k -3 counts as 1", {0.9f}, {0.95f}, -3, 0.9f},
        {"no trusted", {}, {0.7f, 0.6f, 0.5f}, 2, fromBits(0x3F266666)},  // 0.65
        {"no trusted, k 0", {}, {0.7f, 0.6f, 0.5f}, 0, 0.7f},
        {"rest shorter than k - 1", {0.9f}, {0.4f}, 3, fromBits(0x3F266666)},
        {"huge k", {0.9f}, {0.4f}, std::numeric_limits<std::int64_t>::max(), fromBits(0x3F266666)},
        {"anchor is the greatest trusted", {0.5f, 0.9f}, {}, 2, 0.7f},
        {"NaN sorts last", {nan, 0.9f}, {nan, 0.8f}, 2, fromBits(0x3F59999A)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto score = VoiceMatcher::pairScore(c.trusted, c.untrusted, c.topK);
        // A mismatch ends the test here, so below either both scores exist or neither does.
        ASSERT_EQ(score.has_value(), c.score.has_value());
        if (score) {
            EXPECT_EQ(bitsOf(*score), bitsOf(*c.score));
        }
    }
}

}  // namespace
}  // namespace voxwell::core
