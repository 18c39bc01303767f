/*
 * Checks how saved label anchors are assigned to sample groups. GroupLabelResolver::fit rates one
 * anchor against one group, and resolve uses such ratings to give a group at most one anchor,
 * listing the losers as contenders and the rest as unplaced. Small builders turn numbers into ids
 * and unit vectors, so the expected linkages can be worked out by hand from the literals.
 */
#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/GroupLabelResolver.h"

namespace voxwell::core {
namespace {

using namespace testing;
using platform::Uuid;
using SampleGrouping::Group;
using Members = GroupLabelResolver::MemberVectors;

// A group of members given by sample number; its key is the first member's id + 100.
Group groupOf(unsigned key, std::vector<unsigned> members, std::string channel = "") {
    // The key is taken as passed and is not derived from the members. The same ids fill both id
    // lists, and the centroid is the first axis whatever the members are.
    std::vector<Uuid> ids;
    for (unsigned m : members) ids.push_back(idNumber(m));
    return Group{idNumber(key), std::move(channel), ids, axisVector(0), ids};
}
// The edit time matters when two fits are equal; left at 0 on both anchors, the tie falls through
// to the smaller id.
GroupLabelAnchor anchor(unsigned id, std::vector<VoiceVector> vectors, std::int64_t edited = 0,
                        std::string channel = "") {
    return GroupLabelAnchor{idNumber(id), std::move(channel), std::move(vectors), edited};
}
LabelPlacement resolve(const std::vector<Group>& groups, const Members& members,
                       const std::vector<GroupLabelAnchor>& anchors) {
    // The threshold is fixed here at 0.65, which the boundary cases in Placement depend on.
    return GroupLabelResolver::resolve(groups, members, anchors, SampleGroupPolicy{0.65f});
}
std::vector<Uuid> ids(std::initializer_list<unsigned> numbers) {
    std::vector<Uuid> out;
    for (unsigned n : numbers) out.push_back(idNumber(n));
    return out;
}

// Sample 1 is the first axis; anchors on onAxis(c, …) have a linkage of exactly c to it.
const Members members = {{idNumber(1), axisVector(0)}, {idNumber(2), axisVector(1)}, {idNumber(3), axisVector(0)}};

TEST(GroupLabelResolver, Fit) {
    const auto g = groupOf(100, {1, 9});  // 9 is not in the vectors map
    // Presence is an exact bit comparison. Bit pattern 1 is the smallest positive float, and -0.0f
    // equals 0.0f under ==, so these two vectors point the same way as sample 1 (linkage 10000)
    // and still must not count as present.
    std::vector<float> flipped = axisVector(0).values();
    flipped[3] = std::bit_cast<float>(std::uint32_t{1});  // one bit away
    std::vector<float> minusZero = axisVector(0).values();
    minusZero[3] = -0.0f;
    const struct {
        const char* name;
        GroupLabelAnchor anchor;
        // First the number of anchor vectors found in the group, then the linkage in
        // ten-thousandths, so 0.7 reads 7000. No value means that the two cannot be compared at
        // all, which differs from a poor fit.
        std::optional<LabelFit> fit;
    } cases[] = {
        {"present", anchor(1, {axisVector(0)}), LabelFit{1, 10000}},
        {"a repeated vector counts twice", anchor(1, {axisVector(0), axisVector(0)}), LabelFit{2, 10000}},
        {"near", anchor(1, {onAxis(0.7f, 2)}), LabelFit{0, 7000}},
        {"one bit flipped", anchor(1, {exact(flipped)}), LabelFit{0, 10000}},
        {"minus zero", anchor(1, {exact(minusZero)}), LabelFit{0, 10000}},
        {"another channel", anchor(1, {axisVector(0)}, 0, "mac"), std::nullopt},
        {"no vectors", anchor(1, {}), std::nullopt},
        {"one vector of another dimension", anchor(1, {axisVector(0), exact({1, 0})}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GroupLabelResolver::fit(c.anchor, g, members), c.fit);
    }
    // Group g above is still rated from sample 1 although 9 has no vector; with neither 8 nor 9
    // known there is nothing to rate.
    EXPECT_FALSE(GroupLabelResolver::fit(anchor(1, {axisVector(0)}), groupOf(100, {8, 9}), members));
}

TEST(GroupLabelResolver, EmptyInputs) {
    EXPECT_EQ(resolve({groupOf(100, {1})}, members, {}), LabelPlacement{});
    // The anchors go in as 5, 4 and come back as 4, 5: unplaced ids are sorted and do not follow
    // the input order.
    EXPECT_EQ(resolve({}, members, {anchor(5, {axisVector(0)}), anchor(4, {axisVector(0)})}),
              (LabelPlacement{{}, {}, ids({4, 5})}));
    EXPECT_EQ(resolve({groupOf(100, {1})}, members, {anchor(5, {axisVector(0)}, 0, "mac")}),
              (LabelPlacement{{}, {}, ids({5})}));
}

TEST(GroupLabelResolver, Placement) {
    const struct {
        const char* name;
        std::vector<Group> groups;
        std::vector<GroupLabelAnchor> anchors;
        // In order: group key to winning anchor, group key to losing anchors, and anchors that
        // qualified for no group. Linkage is compared after rounding to ten-thousandths, so
        // 0.64995 becomes 6500 and qualifies, while 0.6499 stays at 6499.
        LabelPlacement expected;
    } cases[] = {
        // A holds a vector of the group (linkage 0.5 with its other vector); B is only near (0.9).
        {"presence beats linkage",
         {groupOf(100, {1})},
         {anchor(11, {onAxis(0.9f, 2)}), anchor(12, {axisVector(0), axisVector(3)})},
         {{{idNumber(100), idNumber(12)}}, {{idNumber(100), ids({11})}}, {}}},
        {"present below the threshold qualifies", {groupOf(100, {1})}, {anchor(12, {axisVector(0), axisVector(3)})},
         {{{idNumber(100), idNumber(12)}}, {}, {}}},
        {"0.64995 qualifies", {groupOf(100, {1})}, {anchor(11, {onAxis(0.64995f, 2)})},
         {{{idNumber(100), idNumber(11)}}, {}, {}}},
        {"0.6499 does not", {groupOf(100, {1})}, {anchor(11, {onAxis(0.6499f, 2)})}, {{}, {}, ids({11})}},
        {"the latest edit wins a tie", {groupOf(100, {1})},
         {anchor(11, {onAxis(0.8f, 2)}, 5), anchor(12, {onAxis(0.8f, 3)}, 9)},
         {{{idNumber(100), idNumber(12)}}, {{idNumber(100), ids({11})}}, {}}},
        {"then the smaller id", {groupOf(100, {1})}, {anchor(12, {onAxis(0.8f, 2)}), anchor(11, {onAxis(0.8f, 3)})},
         {{{idNumber(100), idNumber(11)}}, {{idNumber(100), ids({12})}}, {}}},
        // 13's best group (0.9) goes to 12 (present); its free second choice (0.8) stays free.
        {"no second choice",
         {groupOf(100, {1}), groupOf(101, {3})},
         {anchor(12, {axisVector(0), axisVector(4)}), anchor(13, {onAxis(0.9f, 2), onAxis(0.7f, 3)})},
         {{{idNumber(100), idNumber(12)}}, {{idNumber(100), ids({13})}}, {}}},
        {"contenders in the order considered",
         {groupOf(100, {1})},
         {anchor(14, {onAxis(0.7f, 2)}), anchor(15, {onAxis(0.9f, 3)}), anchor(13, {onAxis(0.8f, 4)})},
         {{{idNumber(100), idNumber(15)}}, {{idNumber(100), ids({13, 14})}}, {}}},
    };
    // Samples 1 and 3 share one vector, so in the two-group case each anchor fits groups 100 and
    // 101 equally: 12 has one vector present and linkage 5000, 13 has none present and (0.9 + 0.7)
    // / 2, or 8000. Both settle on 100, where presence lets 12 win, and 13 stays there as a
    // contender while 101 goes unlabelled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placement = resolve(c.groups, members, c.anchors);
        EXPECT_EQ(placement, c.expected);
        // Every anchor lands in exactly one place.
        std::multiset<Uuid> seen(placement.unplaced.begin(), placement.unplaced.end());
        // A multiset keeps repeats, so the count of 1 below fails for an anchor listed twice as
        // well as for one that was dropped.
        for (const auto& [key, id] : placement.placed) seen.insert(id);
        for (const auto& [key, list] : placement.contenders) seen.insert(list.begin(), list.end());
        for (const auto& a : c.anchors) EXPECT_EQ(seen.count(a.id), 1u);
    }
}

}  // namespace
}  // namespace voxwell::core
