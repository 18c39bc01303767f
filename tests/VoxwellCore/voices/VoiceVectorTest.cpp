/*
 * These tests pin down how raw floats become a unit-length vector, and what cosine, byte packing
 * and averaging then make of such vectors. Most expected values are compared as exact floats or
 * bit patterns rather than within a tolerance, so a change in the order or precision of the float
 * arithmetic can fail a test even when the mathematics is the same. Refusals show up as an empty
 * optional, or as an empty list when several vectors are read at once. The later tests build on
 * the first ones: they feed already validated vectors into cosine, the packers and the means.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <unordered_set>

#include "VoxwellCore/voices/VoiceVector.h"
#include "VoiceFixtures.h"

namespace voxwell::core {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(VoiceVector, ValidationScalesToUnitLength) {
    // The length is sqrt(9 + 16) = 5, so the stored values are 3/5 and 4/5; both divisions round
    // to the same floats as the literals, which is why exact comparison works.
    const auto vector = VoiceVector::make({3, 4}, 2);
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->values(), (std::vector<float>{0.6f, 0.8f}));
    EXPECT_EQ(vector->dimension(), 2u);
    EXPECT_TRUE(VoiceVector::make({0, -2, 0}, std::nullopt));
    EXPECT_EQ(VoiceVector::make({0, -2, 0}, std::nullopt)->values(), (std::vector<float>{0, -1, 0}));
}

TEST(VoiceVector, ValidationRefusesWhatCannotBeAUnitVector) {
    // An absent dimension accepts the length given, while a present one must match it. The short
    // case has length sqrt(2) × 5e-7, about 7.1e-7. In the overflow case both inputs are finite,
    // but 3e38 squared exceeds the float range, so checking the inputs alone would not catch it.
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
    // Scaling turns (2, 0) into (1, 0), so this equals the first vector and the set further down
    // keeps two entries out of three.
    const auto b = *VoiceVector::make({2, 0}, std::nullopt);
    const auto c = *VoiceVector::make({0, 1}, std::nullopt);
    const auto minusZero = *VoiceVector::make({1, -0.0f}, std::nullopt);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, minusZero);
    // Since -0.0 == 0.0, equal vectors can differ in their bits. A hash over the raw bits would
    // break the rule that equal keys have equal hashes.
    EXPECT_EQ(std::hash<VoiceVector>{}(a), std::hash<VoiceVector>{}(minusZero));
    EXPECT_NE(a, *VoiceVector::make({1, 0, 0}, std::nullopt));
    std::unordered_set<VoiceVector> set = {a, b, c};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace voxwell::core

namespace voxwell::core {
namespace {

using namespace testing;

// Known answers from python3, every float operation rounded to float32 through struct (float64
// arithmetic followed by one rounding gives the float32 result for +, ×, ÷ and sqrt):
//   f = lambda x: struct.unpack('<f', struct.pack('<f', x))[0]
//   length: s = f(s + f(v*v)) in index order, L = f(math.sqrt(s)); values f(v / L)
//   cosine: s = f(s + f(x*y)) in index order
//   weighted mean: w = f(weight); acc[k] = f(acc[k] + f(v[k]*w)), then validated
const std::vector<float> a3 = fromBits({0x3E88D676, 0x3F08D676, 0x3F4D41B2});  // (0.1, 0.2, 0.3) validated
const std::vector<float> b3 = fromBits({0x3EF92C10, 0xBF4FA4B8, 0x3EA61D60});  // (0.3, -0.5, 0.2) validated

TEST(VoiceVector, ValidationAndCosineGiveTheKnownBits) {
    EXPECT_EQ(unit({0.1f, 0.2f, 0.3f}).values(), a3);
    EXPECT_EQ(unit({0.3f, -0.5f, 0.2f}).values(), b3);
    // By hand: 0.03 - 0.1 + 0.06 = -0.01, divided by the lengths 0.3742 and 0.6164, gives about
    // -0.0434. The bits are compared so that a different summation order shows up.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(VoiceVector::cosine(unit({0.1f, 0.2f, 0.3f}), unit({0.3f, -0.5f, 0.2f}))), 0xBD319580u);
}

TEST(VoiceVector, CosineIsClampedAndSafeOnUnequalDimensions) {
    // Validated from random.seed(1) uniform(-1, 1) × 8; its float dot product with itself is
    // 1.0000001192092896 before the clamp.
    const auto over = unit(fromBits({0xBEC6B6D6, 0xBDDA70C4, 0xBF251CF2, 0xBEC324C4, 0xBDAE3515, 0xBBBBED60,
                                     0xBEBB27BF, 0xBEBCB5DC}));
    std::vector<float> negated;
    for (float v : over.values()) negated.push_back(-v);
    EXPECT_EQ(VoiceVector::cosine(over, over), 1.0f);
    // The mirrored vector drives the dot product just below -1, so the clamp has to hold at both
    // ends.
    EXPECT_EQ(VoiceVector::cosine(over, unit(negated)), -1.0f);
    // A caller's fault: only the shorter vector's indices are read.
    EXPECT_EQ(VoiceVector::cosine(unit({3, 4}), unit({1, 0, 0})), 0.6f);
    // The same pair in the other order: the shorter vector sets the bound whichever side it is on.
    EXPECT_EQ(VoiceVector::cosine(unit({1, 0, 0}), unit({3, 4})), 0.6f);
}

TEST(VoiceVector, PackedFormIsLittleEndianFloats) {
    // python3: struct.pack("<3f", *a3).hex()
    const platform::Bytes expected = {0x76, 0xd6, 0x88, 0x3e, 0x76, 0xd6, 0x08, 0x3f, 0xb2, 0x41, 0x4d, 0x3f};
    EXPECT_EQ(unit({0.1f, 0.2f, 0.3f}).packed(), expected);
    platform::Bytes two = expected;
    const auto second = unit({3, 4}).packed();  // struct.pack('<2f', 0.6, 0.8)
    EXPECT_EQ(second, (platform::Bytes{0x9a, 0x99, 0x19, 0x3f, 0xcd, 0xcc, 0x4c, 0x3f}));
    two.insert(two.end(), second.begin(), second.end());
    // Several vectors are joined with no header or separator, here 12 + 8 bytes. Their dimensions
    // may differ, so a reader has to know the layout from elsewhere.
    EXPECT_EQ(VoiceVector::packed(std::vector<VoiceVector>{unit({0.1f, 0.2f, 0.3f}), unit({3, 4})}), two);
    EXPECT_TRUE(VoiceVector::packed(std::vector<VoiceVector>{}).empty());
}

TEST(VoiceVector, PackedConstructorValidates) {
    const platform::Bytes threeFour = {0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40};  // struct.pack('<2f', 3, 4)
    EXPECT_EQ(VoiceVector::fromPacked(threeFour, std::nullopt), unit({3, 4}));
    EXPECT_EQ(VoiceVector::fromPacked(threeFour, 2)->values(), (std::vector<float>{0.6f, 0.8f}));
    // Eight bytes hold two floats, so a dimension of 3 is refused.
    EXPECT_FALSE(VoiceVector::fromPacked(threeFour, 3));
    EXPECT_FALSE(VoiceVector::fromPacked({}, std::nullopt));
    // Six bytes are not a whole number of 4-byte floats.
    EXPECT_FALSE(VoiceVector::fromPacked(platform::Bytes(6, 0x3f), std::nullopt));
    EXPECT_FALSE(VoiceVector::fromPacked(platform::Bytes{0, 0, 0xc0, 0x7f}, std::nullopt));  // NaN
}

TEST(VoiceVector, UnpackedIsAllOrNothing) {
    const auto one = exact({1.0f, 0.0f});
    const auto pack = [](std::vector<float> values) { return packFloats(values); };
    // With dimension 2 a vector takes 8 bytes, so the five floats leave 4 bytes over. For 2^62,
    // four times the dimension is 2^64, which wraps to 0 in 64 bits; the dimension has to be
    // checked before that product is used. The bad second or last vectors show that good ones
    // before them are not returned either.
    const struct {
        const char* name;
        platform::Bytes data;
        std::int64_t dimension;
    } refused[] = {
        {"dimension 0", pack({1}), 0},
        {"negative dimension", pack({1}), -2},
        {"empty", {}, 2},
        {"4 × d × n + 4 bytes", pack({1, 0, 0, 1, 0}), 2},
        {"dimension beyond the data", pack({1, 0}), std::numeric_limits<std::int64_t>::max()},
        {"4 × dimension overflows to 0", pack({1, 0}), std::int64_t{1} << 62},
        {"second vector of length 1.001", pack({1, 0, 1.001f, 0}), 2},
        {"NaN in the last vector", pack({1, 0, nan, 1}), 2},
        {"infinity", pack({inf, 0}), 2},
        {"overflowing sum of squares", pack({3e38f, 3e38f}), 2},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(VoiceVector::unpacked(c.data, c.dimension).empty());
    }
    // A length off by 0.00009 is tolerated, while the 1.001 above is refused, so the limit lies
    // between them.
    const auto kept = VoiceVector::unpacked(pack({1, 0, 1.00009f, 0}), 2);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], one);
    EXPECT_EQ(kept[1].values(), (std::vector<float>{1.00009f, 0}));  // not rescaled
}

TEST(VoiceVector, ValidatedVectorsSurviveBothReaders) {
    // The fixed seed keeps runs repeatable. The expectations don't depend on which numbers the
    // distribution yields, only on their round trip.
    std::mt19937 random(7);
    std::normal_distribution<float> normal;
    std::vector<VoiceVector> vectors;
    for (int n = 0; n < 5; ++n) {
        std::vector<float> raw(256);
        for (float& v : raw) v = normal(random);
        vectors.push_back(unit(raw));
    }
    const auto bytes = VoiceVector::packed(vectors);
    ASSERT_EQ(bytes.size(), 4u * 256 * 5);
    const auto back = VoiceVector::unpacked(bytes, 256);
    ASSERT_EQ(back.size(), vectors.size());
    // Compared as bits because float equality would miss a change in the sign of a zero.
    for (std::size_t i = 0; i < vectors.size(); ++i) EXPECT_EQ(bitsOf(back[i]), bitsOf(vectors[i]));
    const auto again = VoiceVector::fromPacked(vectors[0].packed(), 256);
    ASSERT_TRUE(again);
    // This reader validates and so divides by the length again, which can alter the last bit. The
    // expected value therefore goes through the same second division instead of being the original
    // vector.
    EXPECT_EQ(*again, *VoiceVector::make(vectors[0].values(), 256));  // divided once more
}

TEST(VoiceVector, WeightedMean) {
    using Items = std::vector<VoiceVector::WeightedItem>;
    const auto v = unit({3, 4});
    const auto minusV = unit({-3, -4});
    // A weight scales the sum, here to length 2, and validation divides it out again.
    EXPECT_EQ(VoiceVector::weightedMean(Items{{v, 2.0}}), v);
    // python3: wmean([(a3, 0.3), (b3, 0.7)])
    EXPECT_EQ(VoiceVector::weightedMean(Items{{unit({0.1f, 0.2f, 0.3f}), 0.3}, {unit({0.3f, -0.5f, 0.2f}), 0.7}})->values(),
              fromBits({0x3F0FBD10, 0xBF0B2738, 0x3F1FB93E}));
    // A weight of 0 and a cancelling pair both leave a zero sum, which has no direction. 1e300
    // fits a double but becomes infinite as a float.
    const struct {
        const char* name;
        Items items;
    } none[] = {
        {"no items", {}},
        {"weight 0", {{v, 0.0}}},
        {"opposite vectors cancel", {{v, 1.0}, {minusV, 1.0}}},
        {"mixed dimensions", {{v, 1.0}, {unit({0.1f, 0.2f, 0.3f}), 1.0}}},
        {"NaN weight", {{v, std::nan("")}}},
        {"weight beyond float", {{v, 1e300}}},
    };
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VoiceVector::weightedMean(c.items));
    }
}

TEST(VoiceVector, RobustMeanDropsWhatDisagreesWithTheMedoid) {
    using Items = std::vector<VoiceVector::WeightedItem>;
    // python3 (robust() in the comment above's arithmetic, supports as ascending double sums):
    // a = (1, 0.1, 0.2), b = (1, -0.1, 0.3), c = (0.05, 1, -0.2), validated; items (c, 1), (a, 1),
    // (b, 2). The medoid is a; c (cosine 0.105 to a) falls below 0.35 - 1e-5.
    const auto a = unit({1, 0.1f, 0.2f});
    const auto b = unit({1, -0.1f, 0.3f});
    const auto c = unit({0.05f, 1, -0.2f});
    // c comes first so that taking the first item as the medoid would fail. a wins because it
    // agrees with both others (cosines about 0.105 and 0.977), while b and c disagree (about
    // -0.103).
    const Items items = {{c, 1.0}, {a, 1.0}, {b, 2.0}};
    const struct {
        const char* name;
        double minKeptFraction;
        std::vector<float> centroid;
        std::uint32_t coherence;
    } cases[] = {
        // a and b carry 3 of 4: kept.
        {"inliers", 0.5, fromBits({0x3F774487, 0xBCFF8A79, 0x3E839E97}), 0x3F7EB04D},
        // 3 of 4 is below 0.8: all three are averaged.
        {"all", 0.8, fromBits({0x3F70E43D, 0x3E91A573, 0x3E3BCA04}), 0x3F476735},
    };
    // Letting c back in lowers the coherence from about 0.995 to 0.779. Both figures match the
    // length of the weighted sum over the total weight, for example 2.985 / 3 for a and b.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto mean = VoiceVector::robustMean(items, 0.35f, k.minKeptFraction);
        ASSERT_TRUE(mean);
        EXPECT_EQ(mean->vector.values(), k.centroid);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(mean->coherence), k.coherence);
    }
    // Equal supports: the first is the medoid, and the other is dropped.
    const auto x = unit({1, 0});
    const auto y = unit({0, 1});
    // The cosine is 0, below 0.35, so y is dropped. The kept weight is 1 of 2, exactly the minimum
    // fraction of 0.5, which still counts as enough; otherwise the result would be the average of
    // both.
    EXPECT_EQ(VoiceVector::robustMean(Items{{x, 1.0}, {y, 1.0}}, 0.35f, 0.5)->vector, x);
    EXPECT_EQ(VoiceVector::robustMean(Items{{y, 1.0}, {x, 1.0}}, 0.35f, 0.5)->vector, y);
}

TEST(VoiceVector, RobustMeanEdges) {
    using Items = std::vector<VoiceVector::WeightedItem>;
    const auto v = unit({3, 4});
    // A lone item is returned as it is, whatever its weight, unlike in the plain weighted mean,
    // where a weight of 0 or NaN gives no result.
    for (double weight : {0.0, -1.0, std::nan("")}) {
        const auto single = VoiceVector::robustMean(Items{{v, weight}}, 0.35f, 0.5);
        ASSERT_TRUE(single);
        EXPECT_EQ(single->vector, v);
        EXPECT_EQ(single->coherence, 1.0f);
    }
    // From two items on the weights matter: a zero total, a NaN or an infinity gives no result,
    // even when the vectors agree perfectly.
    const struct {
        const char* name;
        Items items;
    } none[] = {
        {"no items", {}},
        {"all weights 0", {{v, 0.0}, {v, 0.0}}},
        {"NaN weight", {{v, 1.0}, {v, std::nan("")}}},
        {"infinite weight", {{v, std::numeric_limits<double>::infinity()}, {v, 1.0}}},
        {"mixed dimensions", {{v, 1.0}, {unit({1, 0, 0}), 1.0}}},
    };
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VoiceVector::robustMean(c.items, 0.35f, 0.5));
    }
}

}  // namespace
}  // namespace voxwell::core
