/*
 * Checks when a voice sample may be added to a profile, given its origin, the match decision and
 * the seconds of speech. One rule covers every origin. Automatic samples also have two stricter
 * forms, which take the trusted score either from the caller or from the profile's evidence. The
 * tables start from inputs that pass and spoil one at a time, so a failure points to the condition
 * that changed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/SampleCurator.h"

namespace voxwell::core {
namespace {

using namespace testing;
using D = MatchDecision;

const auto someID = idNumber(1);

TEST(SampleLearning, RulePerOrigin) {
    const MatchPolicy policy;
    // The limit is 0.70 less a tolerance of about 1e-5, so roughly 0.69999. Its bits are pinned
    // because two cases below sit on this float and on the one just under it.
    const float strongLimit = thresholdLimit(0.70f);  // 0x3F33328B
    ASSERT_EQ(bitsOf(strongLimit), 0x3F33328Bu);
    const std::optional<D> strong = D::AutoLabel{someID, 0.8f, 0.3f};
    // Comparisons with NaN are false, so a test of the form "seconds at least the minimum" refuses
    // it, while "refuse if below" would let it through. Merged samples pass because their seconds
    // play no part.
    const double nan = std::nan("");
    const struct {
        const char* name;
        SampleOrigin origin;
        std::optional<D> decision;
        double seconds;
        bool learnt;
    } cases[] = {
        {"merged, no speech, no decision", SampleOrigin::merged, std::nullopt, 0, true},
        {"merged, NaN seconds", SampleOrigin::merged, std::nullopt, nan, true},
        {"named at 10.0", SampleOrigin::named, std::nullopt, 10.0, true},
        {"named at 9.999", SampleOrigin::named, std::nullopt, 9.999, false},
        {"added at 10.0", SampleOrigin::addedFromRecording, std::nullopt, 10.0, true},
        {"confirmed at 5.0", SampleOrigin::confirmed, std::nullopt, 5.0, true},
        {"corrected at 5.0", SampleOrigin::corrected, std::nullopt, 5.0, true},
        {"corrected a hair short", SampleOrigin::corrected, std::nullopt, std::nextafter(5.0, 0.0), false},
        {"named, NaN", SampleOrigin::named, std::nullopt, nan, false},
        {"confirmed, NaN", SampleOrigin::confirmed, std::nullopt, nan, false},
        {"strongMatch", SampleOrigin::strongMatch, strong, 10.0, true},
        {"strongMatch, NaN", SampleOrigin::strongMatch, strong, nan, false},
        {"strongMatch, short", SampleOrigin::strongMatch, strong, 9.0, false},
        {"strongMatch of an ask", SampleOrigin::strongMatch, D::Ask{someID, 0.9f}, 60, false},
        {"strongMatch of an unknown", SampleOrigin::strongMatch, D::Unknown{UnknownReason::NoVector{}}, 60, false},
        {"strongMatch without decision", SampleOrigin::strongMatch, std::nullopt, 60, false},
        {"score at the limit", SampleOrigin::strongMatch, D::AutoLabel{someID, strongLimit, 0.3f}, 10, true},
        {"score a step below", SampleOrigin::strongMatch,
         D::AutoLabel{someID, std::nextafter(strongLimit, 0.0f), 0.3f}, 10, false},
        {"margin short", SampleOrigin::strongMatch, D::AutoLabel{someID, 0.9f, 0.1f}, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SampleCurator::shouldAddSample(c.origin, c.decision, c.seconds, policy), c.learnt);
    }
}

TEST(SampleLearning, StrongMatchWithTheCallersTrustedScore) {
    const MatchPolicy policy;
    const std::optional<D> label = D::AutoLabel{someID, 0.1f, 0.3f};  // its own score is not read
    // This call passes, and those below each spoil one condition: a margin of 0.15 is too small,
    // 0.69 is under the limit of about 0.69999, and 9.5 seconds is under 10.
    EXPECT_TRUE(SampleCurator::shouldAddAutomaticSample(label, 0.8f, 0.6f, 12, policy));
    EXPECT_FALSE(SampleCurator::shouldAddAutomaticSample(label, 0.8f, std::nullopt, 12, policy));
    EXPECT_FALSE(SampleCurator::shouldAddAutomaticSample(D::AutoLabel{someID, 0.9f, 0.15f}, 0.8f, 0.6f, 12, policy));
    // The optional is typed because a bare nullopt would fit the overload taking evidence just as
    // well, and the call would be ambiguous.
    EXPECT_FALSE(SampleCurator::shouldAddAutomaticSample(label, std::optional<float>{}, 0.6f, 12, policy));
    EXPECT_FALSE(SampleCurator::shouldAddAutomaticSample(label, 0.69f, 0.6f, 12, policy));
    EXPECT_FALSE(SampleCurator::shouldAddAutomaticSample(label, 0.8f, 0.4f, 12, policy));
    EXPECT_FALSE(SampleCurator::shouldAddAutomaticSample(label, 0.8f, 0.6f, 9.5, policy));
    EXPECT_FALSE(SampleCurator::shouldAddAutomaticSample(D::Ask{someID, 0.9f}, 0.8f, 0.6f, 12, policy));
}

TEST(SampleLearning, StrongMatchFromTheEvidence) {
    const MatchPolicy policy;
    const std::optional<D> label = D::AutoLabel{someID, 0.9f, 0.3f};
    // Arguments follow the order group count, trusted score, trusted score by group, centroid
    // cosine.
    const auto evidence = [](std::optional<std::int64_t> groupCount, std::optional<float> trusted,
                             std::optional<float> autoTrusted, std::optional<float> centroid) {
        ProfileEvidence e;
        e.groupCount = groupCount;
        e.trustedScore = trusted;
        e.autoTrustedScore = autoTrusted;
        e.autoCentroidCosine = centroid;
        return std::optional(e);
    };
    const struct {
        const char* name;
        std::optional<ProfileEvidence> evidence;
        // Without a group count the plain trusted score decides and the group values are ignored.
        // With one, the group score decides and a missing value refuses, with no fallback to the
        // plain score. The centroid cosine must also reach the join level in ten-thousandths:
        // 0.64996 rounds to 6500 and joins, 0.64994 rounds to 6499 and does not.
        bool learnt;
    } cases[] = {
        {"no evidence", std::nullopt, false},
        {"no groups: the trusted score", evidence(std::nullopt, 0.8f, 0.1f, 0.1f), true},
        {"no groups, low trusted score", evidence(std::nullopt, 0.6f, 0.9f, 0.9f), false},
        {"groups without a centroid cosine", evidence(2, 0.9f, 0.9f, std::nullopt), false},
        {"groups, centroid joins", evidence(2, 0.1f, 0.8f, 0.64996f), true},
        {"groups, centroid below the join level", evidence(2, 0.9f, 0.8f, 0.64994f), false},
        {"groups, no group trusted score", evidence(2, 0.9f, std::nullopt, 0.9f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Margin 0.3, the 0.6 and 12 seconds pass in every case, so the evidence alone decides,
        // and the label's own 0.9 cannot rescue weak evidence.
        EXPECT_EQ(SampleCurator::shouldAddAutomaticSample(label, c.evidence, 0.6f, 12, policy), c.learnt);
    }
}

}  // namespace
}  // namespace voxwell::core
