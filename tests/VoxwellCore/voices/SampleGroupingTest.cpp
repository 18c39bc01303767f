#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/SampleGrouping.h"

namespace voxwell::core {
namespace {

using namespace testing;
using SampleGrouping::Group;
using SampleGrouping::Item;
using platform::Uuid;

std::vector<Group> groupAll(const std::vector<Item>& items, float join = 0.65f, std::int64_t dimension = 8) {
    return SampleGrouping::group(items, dimension, SampleGroupPolicy{join});
}
std::vector<std::vector<Uuid>> membersOf(const std::vector<Group>& groups) {
    std::vector<std::vector<Uuid>> members;
    for (const auto& g : groups) members.push_back(g.memberIDs);
    return members;
}

TEST(SampleGrouping, QuantisesHalvesAwayFromZero) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    const struct {
        double x;
        std::int64_t q;
    } cases[] = {
        {static_cast<double>(0.65f), 6500},   // 0.64999997...
        {0.64995, 6500},
        {0.6499, 6499},
        {0.00025, 3},
        {-0.00005, -1},
        {static_cast<double>(-0.00005f), 0},  // -0.49999998 before rounding
        {std::nan(""), 0},
        {1e300, most},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(SampleGrouping::q(c.x), c.q);
    }
    EXPECT_EQ(SampleGroupPolicy::defaultPolicy().joinCosine, 0.65f);
}

TEST(SampleGrouping, NothingToGroup) {
    EXPECT_TRUE(groupAll({}).empty());
    EXPECT_TRUE(groupAll({{idNumber(1), axisVector(0), "", 0}}, 0.65f, 4).empty());
}

TEST(SampleGrouping, OneItemIsOneGroup) {
    const auto vector = axisVector(3);
    const auto groups = groupAll({{idNumber(7), vector, "mac", 5}});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (Group{idNumber(7), "mac", {idNumber(7)}, *VoiceVector::make(vector.values(), 8),
                                {idNumber(7)}}));
}

TEST(SampleGrouping, JoinThresholdIsMetAfterQuantising) {
    // Cosines with the first axis are exactly the stored first values.
    const struct {
        float cosine;
        std::size_t groups;
    } cases[] = {{0.64995f, 1}, {0.6499f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cosine);
        EXPECT_EQ(groupAll({{idNumber(1), axisVector(0), "", 0}, {idNumber(2), onAxis(c.cosine, 1), "", 0}}).size(),
                  c.groups);
    }
}

TEST(SampleGrouping, AverageLinkageDecidesTheSecondMerge) {
    // A = (0.7 on axis 1, rest on 2), B = axis 1, C = (0.7 on axis 1, rest on 3): A–B and B–C are
    // 0.7, A–C is 0.49. A and B merge first; {A, B} against C is the mean 0.595, below 0.65.
    const auto a = exact({0, 0.7f, std::sqrt(1 - 0.49f), 0});
    const auto b = exact({0, 1, 0, 0});
    const auto c = exact({0, 0.7f, 0, std::sqrt(1 - 0.49f)});
    const std::vector<Item> items = {{idNumber(3), c, "", 0}, {idNumber(1), a, "", 0}, {idNumber(2), b, "", 0}};
    EXPECT_EQ(membersOf(groupAll(items, 0.65f, 4)),
              (std::vector<std::vector<Uuid>>{{idNumber(1), idNumber(2)}, {idNumber(3)}}));
    // At 0.59 the second merge takes C in too: single linkage would have merged at 0.7.
    EXPECT_EQ(groupAll(items, 0.59f, 4).size(), 1u);
}

TEST(SampleGrouping, EqualLinkagesMergeInIdOrder) {
    // B is 0.8 to A and to C (ids A < B < C); A–C is 0.64. The first pair scanned is A–B; with the
    // items added C first, the order of addition plays no part.
    const auto a = exact({0.6f, 0.8f, 0});
    const auto b = exact({0, 1, 0});
    const auto c = exact({0, 0.8f, 0.6f});
    const auto groups = groupAll({{idNumber(3), c, "", 1}, {idNumber(2), b, "", 2}, {idNumber(1), a, "", 3}}, 0.75f, 3);
    EXPECT_EQ(membersOf(groups), (std::vector<std::vector<Uuid>>{{idNumber(3)}, {idNumber(2), idNumber(1)}}));
}

TEST(SampleGrouping, ChannelsNeverShareAGroup) {
    const auto v = axisVector(0);
    const auto groups = groupAll({{idNumber(1), v, "mac", 0}, {idNumber(2), v, "ipad", 0}, {idNumber(3), v, "mac", 0}});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].channel, "ipad");
    EXPECT_EQ(groups[1].memberIDs, (std::vector<Uuid>{idNumber(1), idNumber(3)}));
}

TEST(SampleGrouping, MembersAndGroupsGoByAgeThenId) {
    const auto v = axisVector(0);
    const auto w = axisVector(1);
    const auto groups = groupAll({{idNumber(1), v, "", 30},
                                  {idNumber(2), v, "", 10},
                                  {idNumber(4), v, "", 10},
                                  {idNumber(3), w, "", 20}});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].key, idNumber(2));  // earliest added, though 1 has the smaller id
    EXPECT_EQ(groups[0].memberIDs, (std::vector<Uuid>{idNumber(2), idNumber(4), idNumber(1)}));
    EXPECT_EQ(groups[1].key, idNumber(3));
}

TEST(SampleGrouping, RepresentativesAreTheMostTypicalFirst) {
    // x–y and y–z are 0.8, x–z 0.28: at 0.5 all three join (mean 0.54). Of the centroid, x and z
    // are equally far, y nearest.
    const auto x = exact({0.8f, 0.6f, 0});
    const auto y = exact({1, 0, 0});
    const auto z = exact({0.8f, -0.6f, 0});
    const auto groups = groupAll({{idNumber(9), z, "", 0}, {idNumber(5), x, "", 1}, {idNumber(7), y, "", 2}}, 0.5f, 3);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].representativeIDs, (std::vector<Uuid>{idNumber(7), idNumber(5), idNumber(9)}));
    EXPECT_EQ(groups[0].memberIDs, (std::vector<Uuid>{idNumber(9), idNumber(5), idNumber(7)}));
}

TEST(SampleGrouping, OppositeMembersTakeTheSmallestIdsVector) {
    const auto v = axisVector(0);
    const auto minusV = exact({-1, 0, 0, 0, 0, 0, 0, 0});
    const auto groups = groupAll({{idNumber(2), v, "", 0}, {idNumber(1), minusV, "", 1}}, -1.0f);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].centroid, minusV);
}

TEST(SampleGrouping, AverageLinkage) {
    const std::vector<VoiceVector> a = {exact({1, 0}), exact({0, 1})};
    const std::vector<VoiceVector> b = {exact({0.6f, 0.8f})};
    EXPECT_EQ(SampleGrouping::averageLinkage(a, b), (static_cast<double>(0.6f) + static_cast<double>(0.8f)) / 2);
    EXPECT_FALSE(SampleGrouping::averageLinkage({}, b));
    EXPECT_FALSE(SampleGrouping::averageLinkage(a, {}));
    EXPECT_FALSE(SampleGrouping::averageLinkage(a, std::vector<VoiceVector>{exact({1, 0, 0})}));
}

}  // namespace
}  // namespace voxwell::core
