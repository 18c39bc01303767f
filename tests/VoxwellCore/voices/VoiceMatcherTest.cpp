/*
 * Tests the steps of the matcher one at a time, below the level of a whole run: scoring a probe
 * against a profile, gathering the evidence for the pair, and finding the rival it must beat. The
 * probe is fixed to the first axis and samples are built with exact cosines to it, so expected
 * scores follow from the numbers in the rows. Limits are checked on the float that reaches them
 * and on the one just below. Vectors of two values stand among those of eight to show that another
 * dimension is skipped and not an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/VoiceMatcher.h"

namespace voxwell::core {
namespace {

using namespace testing;
using platform::Uuid;

const VoiceVector probe = axisVector(0);

// Samples given by their exact cosine to the probe, each on its own axis so that no two group.
ProfileCandidate profileOf(std::vector<float> cosines, std::vector<bool> trusted, ProfileCandidate::Channels channels,
                           bool withIDs = false, std::vector<VoiceVector> negatives = {}) {
    // The trust flags and channels are passed on as given and belong to the cosines by index, so
    // callers supply one of each per cosine.
    std::vector<VoiceVector> samples;
    std::vector<Uuid> ids;
    for (std::size_t i = 0; i < cosines.size(); ++i) {
        samples.push_back(onAxis(cosines[i], 1 + i % 7));
        ids.push_back(idNumber(static_cast<unsigned>(i + 1)));
    }
    // Sample ids are what group scoring needs; without them it does not run, whatever the policy
    // says. The profile's own id, 100, stays clear of the sample ids, which count from 1.
    return ProfileCandidate(idNumber(100), "P", samples, trusted, channels, negatives, "k", true, false,
                            withIDs ? std::optional(ids) : std::nullopt, std::nullopt);
}

// The profile has two values per vector and the probe eight, so no cosine exists. The calls that
// return an optional come back empty, and the one returning a bare float gives -1, the lowest
// possible cosine.
TEST(VoiceMatcher, ProfileOfAnotherDimensionGivesNothing) {
    const ProfileCandidate profile(idNumber(1), "P", {exact({1, 0})}, std::nullopt, "k", true, false, std::nullopt,
                                   std::nullopt);
    const MatchPolicy policy;
    EXPECT_FALSE(VoiceMatcher::sampleScores(probe, profile, 2, ChannelFilter::any()));
    EXPECT_FALSE(VoiceMatcher::evidence(probe, profile, std::nullopt, policy));
    EXPECT_EQ(VoiceMatcher::score(probe, profile, 2), -1.0f);
    // The negative is the probe itself, the strongest conflict there could be, and still nothing
    // is reported because the profile has no score to compare with.
    const std::vector<std::pair<Uuid, VoiceVector>> negatives = {{idNumber(2), probe}};
    EXPECT_TRUE(VoiceMatcher::conflictingNegatives(probe, profile, negatives, std::nullopt, policy).empty());
}

// A trusted sample on another channel is not dropped but counted as untrusted. The score therefore
// stays (0.9 + 0.6) / 2 = 0.75 in each row while the counts change. A probe without a channel does
// not match a sample on "mac", and channel names that are canonically equivalent do match.
TEST(VoiceMatcher, ChannelFilterDecidesWhichTrustedSamplesCount) {
    using Channels = ProfileCandidate::Channels;
    const struct {
        const char* name;
        Channels channels;
        ChannelFilter filter;
        std::int64_t trustedCount;
        // Counts only samples that lost their trust to the filter; the untrusted 0.6 is left out
        // even when it too is on another channel.
        std::int64_t otherChannelTrusted;
        float score;
    } cases[] = {
        // Trusted 0.9 on "mac", untrusted 0.6 without a channel.
        {"probe on mic", {"mac", std::nullopt}, ChannelFilter::probe("mic"), 0, 1, 0.75f},
        {"probe on mac", {"mac", std::nullopt}, ChannelFilter::probe("mac"), 1, 0, 0.75f},
        {"probe without channel", {"mac", "mac"}, ChannelFilter::probe(std::nullopt), 0, 1, 0.75f},
        {"no filter", {"mac", "mac"}, ChannelFilter::any(), 1, 0, 0.75f},
        {"composed against decomposed", {"caf\u00e9", std::nullopt}, ChannelFilter::probe("cafe\u0301"), 1, 0, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scores =
            VoiceMatcher::sampleScores(probe, profileOf({0.9f, 0.6f}, {true, false}, c.channels), 2, c.filter);
        ASSERT_TRUE(scores);
        EXPECT_EQ(scores->trustedCount, c.trustedCount);
        // There are two samples, and each counts on exactly one side.
        EXPECT_EQ(scores->untrustedCount, 2 - c.trustedCount);
        EXPECT_EQ(scores->otherChannelTrustedCount, c.otherChannelTrusted);
        EXPECT_EQ(scores->score, c.score);
        EXPECT_EQ(scores->trustedTop.has_value(), c.trustedCount > 0);
    }
    // With k 1 and no trusted sample on the channel, the score is the best other cosine.
    const auto profile = profileOf({0.9f, 0.6f}, {true, false}, {"mac", std::nullopt});
    // The only trusted sample is on "mac", so for a probe on "mic" the evidence has no trusted
    // score and allows only a question.
    const auto e = VoiceMatcher::evidence(probe, profile, "mic", MatchPolicy{});
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->askOnly);
    EXPECT_EQ(e->trustedScore, std::nullopt);
    EXPECT_EQ(e->otherChannelTrustedCount, 1);
    EXPECT_EQ(VoiceMatcher::sampleScores(probe, profile, 1, ChannelFilter::probe("mic"))->score, 0.9f);
}

// A negative blocks once it is as near to the probe as the profile's score of 0.8, the limit
// included. The score itself does not change.
TEST(VoiceMatcher, NegativeAtTheSlackLimitBlocks) {
    const float limit = thresholdLimit(0.8f);
    const struct {
        const char* name;
        std::vector<VoiceVector> negatives;
        bool blocked;
        // Stays empty, and does not become 0, when no negative has the probe's dimension.
        std::optional<float> negativeMax;
    } cases[] = {
        {"at the limit", {onAxis(limit, 2)}, true, limit},
        {"one step below", {onAxis(std::nextafter(limit, 0.0f), 2)}, false, std::nextafter(limit, 0.0f)},
        {"other dimension only", {exact({1, 0})}, false, std::nullopt},
    };
    const MatchPolicy policy;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto profile = profileOf({0.8f}, {true}, {std::nullopt}, false, c.negatives);
        const auto e = VoiceMatcher::evidence(probe, profile, std::nullopt, policy);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->score, 0.8f);
        EXPECT_EQ(e->blocked, c.blocked);
        EXPECT_EQ(e->negativeMax, c.negativeMax);
        std::vector<std::pair<Uuid, VoiceVector>> given;
        for (const auto& n : c.negatives) given.emplace_back(idNumber(9), n);
        // The same vectors, handed in separately as possible negatives, must conflict exactly when
        // they block as the profile's own.
        EXPECT_EQ(VoiceMatcher::conflictingNegatives(probe, profile, given, std::nullopt, policy).size(),
                  c.blocked ? 1u : 0u);
    }
}

// Group scoring needs both the policy switch and sample ids; taking away either one must leave the
// group fields unset.
TEST(VoiceMatcher, GroupFieldsOnlyWhenGroupScoringRuns) {
    MatchPolicy off;
    off.groupScoring = false;
    const auto withIDs = profileOf({0.9f, 0.3f}, {true, true}, {std::nullopt, std::nullopt}, true);
    const auto withoutIDs = profileOf({0.9f, 0.3f}, {true, true}, {std::nullopt, std::nullopt}, false);
    for (const auto& e : {*VoiceMatcher::evidence(probe, withIDs, std::nullopt, off),
                          *VoiceMatcher::evidence(probe, withoutIDs, std::nullopt, MatchPolicy{})}) {
        EXPECT_FALSE(e.groupCount || e.autoScore || e.groupSize || e.groupTrustedCount || e.singletonBorrowShadow ||
                     e.groupBestScore || e.autoTrustedScore || e.autoCentroidCosine);
    }
    // The two samples (cosine 0.27 to each other) stay apart; the winner is the 0.9 singleton, with
    // no trusted score of its own, so the evidence's (mean of 0.9 and 0.3) stands in.
    const auto e = *VoiceMatcher::evidence(probe, withIDs, std::nullopt, MatchPolicy{});
    EXPECT_EQ(e.groupCount, 2);
    EXPECT_EQ(e.groupSize, 1);
    EXPECT_EQ(e.groupTrustedCount, 1);
    EXPECT_EQ(e.autoScore, 0.9f);
    // The evidence keeps its plain trusted score, (0.9 + 0.3) / 2, although the group won with
    // 0.9.
    EXPECT_EQ(e.trustedScore, 0.6f);
    EXPECT_EQ(e.autoTrustedScore, 0.6f);
    EXPECT_EQ(e.groupBestScore, 0.9f);
    // The centroid of a group of one is that sample, so the cosine is the sample's own.
    EXPECT_EQ(e.autoCentroidCosine, 0.9f);
}

TEST(VoiceMatcher, CohortStatistics) {
    // Cohort cosines i / 100 (float) for i = 1 … n. python3, float32 inputs widened to double:
    //   top = sorted(cs, reverse=True)[:20]; m = sum(top) / 20 (descending order)
    //   sd = sqrt(sum(sorted((v - m) ** 2 for v in top)) / 20); then both to float32
    const auto cohortOf = [](int n) {
        // The division is done in double and narrowed once, which gives the float nearest to each
        // hundredth.
        std::vector<VoiceVector> cohort;
        for (int i = 1; i <= n; ++i) cohort.push_back(onAxis(static_cast<float>(i / 100.0), 1 + i % 7));
        return cohort;
    };
    const MatchPolicy policy;
    // One voice short of the minimum: the size is still reported, the statistics are not.
    const auto small = VoiceMatcher::cohortStats(probe, cohortOf(29), policy);
    EXPECT_EQ(small, (VoiceMatcher::CohortStats{29, std::nullopt, std::nullopt}));
    const auto least = VoiceMatcher::cohortStats(probe, cohortOf(30), policy);  // the top 20: 0.11 … 0.30
    EXPECT_EQ(least.cohortSize, 30);
    ASSERT_TRUE(least.cohortTopMean && least.cohortTopStd);
    // The mean is 0.205. Comparing bits also catches a sum kept in float or added in another
    // order.
    EXPECT_EQ(bitsOf(*least.cohortTopMean), 0x3E51EB85u);
    EXPECT_EQ(bitsOf(*least.cohortTopStd), 0x3D6C2FD8u);
    auto forty = cohortOf(40);
    forty.push_back(exact({1, 0}));  // another dimension: not counted
    // The top 20 are now 0.21 to 0.40 with mean 0.305. Their spread is the same as that of 0.11 to
    // 0.30, hence the same bits for the deviation.
    const auto stats = VoiceMatcher::cohortStats(probe, forty, policy);
    EXPECT_EQ(stats.cohortSize, 40);
    ASSERT_TRUE(stats.cohortTopMean && stats.cohortTopStd);
    EXPECT_EQ(bitsOf(*stats.cohortTopMean), 0x3E9C28F6u);
    EXPECT_EQ(bitsOf(*stats.cohortTopStd), 0x3D6C2FD8u);
    MatchPolicy noTop;
    // A top of zero voices has no mean, so the result is empty and no division by zero takes
    // place.
    noTop.cohortStatsTopN = 0;
    EXPECT_EQ(VoiceMatcher::cohortStats(probe, forty, noTop), (VoiceMatcher::CohortStats{40, std::nullopt, std::nullopt}));
}

// A voice that reaches the ask level against the profile is left out, since it could otherwise
// become a rival to the very profile it resembles. The result holds indexes into the cohort: 0 at
// the limit and 3 at 0.9 go, 1 just below stays. The vector of another dimension at 2 stays as
// well.
TEST(VoiceMatcher, ProfileCohortLeavesOutVoicesAtTheAskLevel) {
    const ProfileCandidate profile(idNumber(1), "P", {axisVector(0)}, std::nullopt, "k", true, false, std::nullopt,
                                   std::nullopt);
    const float limit = thresholdLimit(0.40f);
    const std::vector<VoiceVector> cohort = {onAxis(limit, 1), onAxis(std::nextafter(limit, 0.0f), 1), exact({1, 0}),
                                             onAxis(0.9f, 2)};
    EXPECT_EQ(VoiceMatcher::profileCohort(profile, cohort, MatchPolicy{}), (std::vector<std::size_t>{1, 2}));
}

// The rival is the best value the same speaker has elsewhere, whether from another profile or the
// cohort, and never less than 0. That floor keeps a negative value from making the lead larger
// than the score.
TEST(VoiceMatcher, RivalsTakeTheBestOtherValueAndTheCohort) {
    const ProfileCandidate own(idNumber(1), "P", {probe}, std::nullopt, "k", true, false, std::nullopt, std::nullopt);
    // The triple points to own without copying it, so own must outlive each triple. Its key "S1"
    // picks the entries of the table that count.
    const auto tripleWith = [&](std::optional<float> cohortMax) {
        ProfileEvidence e;
        e.profileID = own.id();
        e.cohortMax = cohortMax;
        return VoiceMatcher::Triple{"S1", &own, e, own.id().text()};
    };
    // Each pair holds the group-aware value first and the plain value second. The ids start at 2
    // because 1 belongs to the profile under test.
    const auto table = [&](std::vector<std::pair<float, float>> others) {
        VoiceMatcher::RivalTable rivals;
        rivals["S1"].push_back({own.id(), 0.99f, 0.99f});  // never its own rival
        for (std::size_t i = 0; i < others.size(); ++i) {
            rivals["S1"].push_back({idNumber(static_cast<unsigned>(i + 2)), others[i].first, others[i].second});
        }
        rivals["S2"].push_back({idNumber(9), 0.95f, 0.95f});  // another speaker's
        return rivals;
    };
    const struct {
        const char* name;
        std::vector<std::pair<float, float>> others;
        std::optional<float> cohortMax;
        float rival;
        float plain;
    } cases[] = {
        {"nothing else", {}, std::nullopt, 0, 0},
        {"only negative values", {{-0.2f, -0.2f}}, std::nullopt, 0, 0},
        {"cohort above the best other", {{0.3f, 0.3f}}, 0.5f, 0.5f, 0.5f},
        {"best other above a negative cohort", {{0.6f, 0.6f}}, -0.1f, 0.6f, 0.6f},
        {"a group value raises only the group-aware rival", {{0.7f, 0.4f}}, std::nullopt, 0.7f, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rivals = table(c.others);
        // The two calls read different halves of the same entries: with 0.7 and 0.4 the
        // group-aware rival is 0.7 and the plain one 0.4.
        EXPECT_EQ(VoiceMatcher::rival(tripleWith(c.cohortMax), rivals), c.rival);
        EXPECT_EQ(VoiceMatcher::plainRival(tripleWith(c.cohortMax), rivals), c.plain);
    }
}

}  // namespace
}  // namespace voxwell::core
