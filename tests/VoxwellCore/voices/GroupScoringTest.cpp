/*
 * Checks how a probe vector is scored against a profile whose samples are divided into groups:
 * which samples take part, how member cosines become a group's score, and which group wins.
 * Profiles are built from samples placed at a chosen cosine to the probe, so expected scores can
 * be read from the literals. Most tests pass hand-made groups to GroupScoring::score, which keeps
 * scoring apart from the grouping step that GroupScoring::groups performs. Scores are compared in
 * ten-thousandths but reported as unrounded floats.
 */
#include <gtest/gtest.h>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/EmbeddingModelID.h"
#include "VoxwellCore/voices/GroupScoring.h"
#include "VoxwellCore/voices/VoiceMatcher.h"

namespace voxwell::core {
namespace {

using namespace testing;
using SampleGrouping::Group;
using platform::Uuid;

// This has to be the axis that onAxis measures from; otherwise the cosines given in Sample would
// not be the ones scored.
const VoiceVector probe = axisVector(0);

struct Sample {
    float cosine;  // to the probe
    bool trusted = true;
    // A sample without a channel belongs with a probe that has none; its group then carries the
    // empty string as channel.
    std::optional<std::string> channel = std::nullopt;
    std::size_t axis = 1;
};

// Builds parallel lists in which index i describes the same sample throughout, so each loop pass
// must append to all four.
ProfileCandidate profileOf(const std::vector<Sample>& samples, bool withIDs = true) {
    std::vector<VoiceVector> vectors;
    std::vector<bool> trusted;
    ProfileCandidate::Channels channels;
    std::vector<Uuid> ids;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        vectors.push_back(onAxis(samples[i].cosine, samples[i].axis));
        trusted.push_back(samples[i].trusted);
        channels.push_back(samples[i].channel);
        // Ids count from 1 in list order, so groupOf(1, {1}) refers to the first sample listed.
        ids.push_back(idNumber(static_cast<unsigned>(i + 1)));
    }
    // Without ids the profile cannot be grouped. The last argument, the times the samples were
    // added, is left out here; the channel test supplies it because it checks member order.
    return ProfileCandidate(idNumber(100), "P", vectors, trusted, channels, {}, EmbeddingModelID::fake().key(), true,
                            false, withIDs ? std::optional(ids) : std::nullopt, std::nullopt);
}

// A group named by hand: its key, members and (for centroidCosine) centroid.
Group groupOf(unsigned key, std::vector<unsigned> members, const VoiceVector& centroid = axisVector(0)) {
    // The channel stays empty, matching the std::nullopt channel that the tests pass to score
    // along with these groups.
    std::vector<Uuid> ids;
    for (unsigned m : members) ids.push_back(idNumber(m));
    return Group{idNumber(key), "", ids, centroid, ids};
}

TEST(GroupScoring, NeedsSampleIDs) {
    const auto profile = profileOf({{0.9f}}, false);
    const MatchPolicy policy;
    // Missing ids yield no value at all, which callers can tell apart from an empty result.
    // Turning groupScoring off makes applies false even for a profile that has ids.
    EXPECT_FALSE(GroupScoring::groups(profile, std::nullopt, 8, policy));
    EXPECT_FALSE(GroupScoring::score(probe, profile, std::nullopt, std::vector<Group>{groupOf(1, {1})}, policy));
    EXPECT_FALSE(GroupScoring::applies(profile, policy));
    MatchPolicy off;
    off.groupScoring = false;
    EXPECT_FALSE(GroupScoring::applies(profileOf({{0.9f}}), off));
    EXPECT_TRUE(GroupScoring::applies(profileOf({{0.9f}}), policy));
}

TEST(GroupScoring, GroupsOnlyTheProbesChannel) {
    // Samples 1 and 3 have no channel, 2 is on "mac", 4 on "mac" in another dimension.
    std::vector<VoiceVector> vectors = {onAxis(0.9f, 1), onAxis(0.9f, 1), onAxis(0.9f, 1), exact({1, 0})};
    // The last list holds the added times: sample 1 at 5 and sample 3 at 3, so the group without a
    // channel lists 3 before 1. Sample 4 shares "mac" with sample 2 but has two values, not 8, and
    // must not appear.
    const ProfileCandidate profile(idNumber(100), "P", vectors, {true, true, true, true},
                                   ProfileCandidate::Channels{std::nullopt, "mac", std::nullopt, "mac"}, {}, "k", true,
                                   false, std::vector<Uuid>{idNumber(1), idNumber(2), idNumber(3), idNumber(4)},
                                   std::vector<std::int64_t>{5, 1, 3, 0});
    const MatchPolicy policy;
    const auto none = GroupScoring::groups(profile, std::nullopt, 8, policy);
    ASSERT_TRUE(none);
    ASSERT_EQ(none->size(), 1u);
    EXPECT_EQ((*none)[0].channel, "");
    EXPECT_EQ((*none)[0].memberIDs, (std::vector<Uuid>{idNumber(3), idNumber(1)}));  // by addedAtMillis
    const auto mac = GroupScoring::groups(profile, "mac", 8, policy);
    ASSERT_EQ(mac->size(), 1u);
    EXPECT_EQ((*mac)[0].memberIDs, (std::vector<Uuid>{idNumber(2)}));
    // A channel with no samples gives an empty list, not a missing one.
    EXPECT_TRUE(GroupScoring::groups(profile, "ipad", 8, policy)->empty());
}

TEST(GroupScoring, UnknownMembersAndOtherDimensionsAreLeftOut) {
    const auto profile = profileOf({{0.9f}, {0.8f}});
    const MatchPolicy policy;
    // The profile knows ids 1 and 2. The first group has no known member and the second has a
    // centroid of the wrong dimension, so both are skipped and the result equals a default one.
    const auto unknown = GroupScoring::score(probe, profile, std::nullopt,
                                             std::vector<Group>{groupOf(50, {50, 51}),
                                                                groupOf(1, {1}, exact({1, 0}))},  // a 2-value centroid
                                             policy);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(*unknown, GroupScoring::Result{});
    const auto some = GroupScoring::score(probe, profile, std::nullopt, std::vector<Group>{groupOf(1, {50, 2})}, policy);
    ASSERT_EQ(some->groups.size(), 1u);
    // The size counts the ids in the group, including the unknown 50, while the score comes from
    // sample 2 alone.
    EXPECT_EQ(some->groups[0].size, 2);
    EXPECT_EQ(some->groups[0].score, 0.8f);
}

TEST(GroupScoring, WinnerByQuantisedScoreThenKey) {
    // Singletons of one trusted sample each: a group's score is its sample's cosine (K = 1).
    MatchPolicy policy;
    policy.scoringTopK = 1;
    const auto profile = profileOf({{0.81234f}, {0.81236f}, {0.81231f}, {0.95f, false}});
    const struct {
        const char* name;
        std::vector<Group> groups;
        unsigned winner;
    } cases[] = {
        {"8123 against 8124", {groupOf(7, {1}), groupOf(8, {2})}, 8},
        {"8123 tie: the smaller key", {groupOf(9, {1}), groupOf(8, {3})}, 8},
        {"the same whatever the order", {groupOf(8, {3}), groupOf(9, {1})}, 8},
    };
    // In ten-thousandths the first three samples are 8123, 8124 and 8123. Samples 1 and 3
    // therefore tie although 0.81234 is the larger float, and the smaller key decides, which keeps
    // the winner independent of input order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = GroupScoring::score(probe, profile, std::nullopt, c.groups, policy);
        ASSERT_TRUE(result && result->winner);
        EXPECT_EQ(result->winner->key, idNumber(c.winner));
        EXPECT_EQ(result->autoScore(), result->winner->score);
    }
    // An untrusted group may be the best, never the winner.
    const auto result = GroupScoring::score(probe, profile, std::nullopt,
                                            std::vector<Group>{groupOf(1, {1}), groupOf(4, {4})}, policy);
    // Sample 4 is untrusted, so its 0.95 sets best, but the winner is the trusted group at
    // 0.81234. The two fields can thus refer to different groups.
    EXPECT_EQ(result->best, 0.95f);
    EXPECT_EQ(result->winner->key, idNumber(1));
    const auto untrustedOnly =
        GroupScoring::score(probe, profile, std::nullopt, std::vector<Group>{groupOf(4, {4})}, policy);
    EXPECT_EQ(untrustedOnly->best, 0.95f);
    EXPECT_FALSE(untrustedOnly->winner);
    EXPECT_FALSE(untrustedOnly->singletonBorrowShadow);
}

TEST(GroupScoring, SingletonBorrowsFromTheProfilesOtherSamples) {
    const MatchPolicy policy;  // K = 2
    // Sample 1 alone in its group; 2 (untrusted, other channel) and 3 lend their cosines.
    const auto profile = profileOf({{0.9f}, {0.7f, false, "mac"}, {0.5f}});
    const auto result =
        GroupScoring::score(probe, profile, std::nullopt, std::vector<Group>{groupOf(1, {1})}, policy);
    ASSERT_TRUE(result);
    // With K = 2 a single trusted score is too few for a trustedScore, yet the group keeps its
    // ordinary score of 0.9.
    EXPECT_EQ(result->groups[0].trustedScore, std::nullopt);  // one trusted score
    EXPECT_EQ(result->groups[0].score, 0.9f);
    // One more score is needed to reach K, and the higher of the two on offer, 0.7, is taken even
    // though that sample is untrusted and on another channel.
    EXPECT_EQ(result->singletonBorrowShadow, *VoiceMatcher::pairScore(std::vector{0.9f}, std::vector{0.7f}, 2));
    // With no other sample to borrow from, the value stays at the sample's own cosine.
    const auto alone = GroupScoring::score(probe, profileOf({{0.9f}}), std::nullopt, std::nullopt, policy);
    EXPECT_EQ(alone->singletonBorrowShadow, 0.9f);
    // A group of two: the candidate is its score, and the trusted score is the mean of both.
    const auto pair = GroupScoring::score(probe, profileOf({{0.9f}, {0.5f}}), std::nullopt,
                                          std::vector<Group>{groupOf(1, {1, 2})}, policy);
    // Two members already fill K = 2, so nothing is borrowed; the trusted score is (0.9 + 0.5) / 2
    // = 0.7.
    EXPECT_EQ(pair->singletonBorrowShadow, pair->groups[0].score);
    EXPECT_EQ(pair->groups[0].trustedScore, 0.7f);
}

TEST(GroupScoring, TopKZeroCountsAsOne) {
    MatchPolicy policy;
    policy.scoringTopK = 0;
    // With K treated as 1 the best trusted cosine, 0.8, is the score; the untrusted 0.9 does not
    // raise it. trustedCount still reports both trusted members, not just the one used.
    const auto result = GroupScoring::score(probe, profileOf({{0.6f}, {0.8f}, {0.9f, false}}), std::nullopt,
                                            std::vector<Group>{groupOf(1, {1, 2, 3})}, policy);
    EXPECT_EQ(result->groups[0].score, 0.8f);
    EXPECT_EQ(result->groups[0].trustedScore, 0.8f);
    EXPECT_EQ(result->groups[0].trustedCount, 2);
}

TEST(GroupScoring, JoinsExactlyOnQuantisedValues) {
    const MatchPolicy policy;
    // Rounding comes before the comparison: 0.64996 becomes 6500 and joins, while 0.64994 becomes
    // 6499 and does not. Comparing the raw floats would turn the first one away.
    EXPECT_TRUE(GroupScoring::joins(0.64996f, policy));
    EXPECT_TRUE(GroupScoring::joins(0.65f, policy));
    EXPECT_FALSE(GroupScoring::joins(0.64994f, policy));
}

}  // namespace
}  // namespace voxwell::core
