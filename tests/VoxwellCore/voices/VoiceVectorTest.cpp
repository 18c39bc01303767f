#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "VoxwellCore/voices/VoiceVector.h"

namespace voxwell::core {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(VoiceVector, ValidationScalesToUnitLength) {
    const auto vector = VoiceVector::make({3, 4}, 2);
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->values(), (std::vector<float>{0.6f, 0.8f}));
    EXPECT_EQ(vector->dimension(), 2u);
    EXPECT_TRUE(VoiceVector::make({0, -2, 0}, std::nullopt));
    EXPECT_EQ(VoiceVector::make({0, -2, 0}, std::nullopt)->values(), (std::vector<float>{0, -1, 0}));
}

TEST(VoiceVector, ValidationRefusesWhatCannotBeAUnitVector) {
    const struct {
        const char* name;
        std::vector<float> raw;
        std::optional<std::int64_t> dimension;
    } cases[] = {
        {"empty", {}, std::nullopt},
        {"empty with dimension 0", {}, 0},
        {"wrong dimension", {1, 0, 0}, 2},
        {"negative dimension", {1}, -1},
        {"NaN", {1, nan}, std::nullopt},
        {"infinity", {inf, 1}, std::nullopt},
        {"zero", {0, 0}, std::nullopt},
        {"length below 1e-6", {5e-7f, 5e-7f}, std::nullopt},
        {"sum of squares overflows", {3e38f, 3e38f}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VoiceVector::make(c.raw, c.dimension));
    }
    EXPECT_TRUE(VoiceVector::make({1e-6f}, 1));  // a length of exactly 1e-6 passes
}

TEST(VoiceVector, EqualityAndHashingGoByValues) {
    const auto a = *VoiceVector::make({1, 0}, std::nullopt);
    const auto b = *VoiceVector::make({2, 0}, std::nullopt);
    const auto c = *VoiceVector::make({0, 1}, std::nullopt);
    const auto minusZero = *VoiceVector::make({1, -0.0f}, std::nullopt);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, minusZero);
    EXPECT_EQ(std::hash<VoiceVector>{}(a), std::hash<VoiceVector>{}(minusZero));
    EXPECT_NE(a, *VoiceVector::make({1, 0, 0}, std::nullopt));
    std::unordered_set<VoiceVector> set = {a, b, c};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace voxwell::core
