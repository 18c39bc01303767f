/*
 * Pins the value rules of the voice-matching records: the default policy numbers, the slack in
 * threshold checks, when a sample is trusted, how times become milliseconds, the text and JSON
 * forms of sample origins, and what makes two records equal. The tests share only two constant
 * ids, so they can run in any order. Tables of inputs with expected results are walked under
 * SCOPED_TRACE, so a failure names its row. Two rules recur across the types: a NaN makes a record
 * unequal even to itself, and texts that differ only in how an accent is composed count as equal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/ColourRequest.h"
#include "VoxwellCore/voices/CuratedNegative.h"
#include "VoxwellCore/voices/CuratedSample.h"
#include "VoxwellCore/voices/MatchDecision.h"
#include "VoxwellCore/voices/MatchPolicy.h"
#include "VoxwellCore/voices/ProfileCandidate.h"
#include "VoxwellCore/voices/SampleInsertResult.h"
#include "VoxwellCore/voices/SpeakerProbe.h"

namespace voxwell::core {
namespace {

using namespace testing;
using platform::Uuid;

// The parse result is dereferenced unchecked during static initialisation, so both texts must stay
// valid UUIDs. They must also differ, because several inequality checks below change nothing but
// the id.
const Uuid idA = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
const Uuid idB = *Uuid::parse("00000000-0000-0000-0000-00000000000B");

TEST(MatchPolicy, DefaultsAndEquality) {
    const MatchPolicy policy = MatchPolicy::defaultPolicy();
    EXPECT_EQ(policy, MatchPolicy{});
    // The f suffix matters: 0.55f widened to double is about 0.55000001, so comparing the float
    // field with a plain 0.55 would fail.
    EXPECT_EQ(policy.autoLabelMin, 0.55f);
    EXPECT_EQ(policy.autoLabelMargin, 0.10f);
    EXPECT_EQ(policy.askMin, 0.40f);
    EXPECT_EQ(policy.minIdentifySeconds, 3.0);
    EXPECT_EQ(policy.minSampleSeconds, 10.0);
    EXPECT_EQ(policy.minLearnSeconds, 5.0);
    EXPECT_EQ(policy.strongMatchMin, 0.70f);
    EXPECT_EQ(policy.strongMatchMargin, 0.20f);
    EXPECT_EQ(policy.minAutoSampleCoherence, 0.5f);
    EXPECT_EQ(policy.maxSamplesPerProfile, 12);
    EXPECT_EQ(policy.sampleCeilingPerChannel, 20);
    EXPECT_EQ(policy.duplicateCosine, 0.95f);
    EXPECT_EQ(policy.scoringTopK, 2);
    EXPECT_EQ(policy.maxNegativesPerProfile, 8);
    EXPECT_EQ(policy.spanDropBelow, 0.35f);
    EXPECT_EQ(policy.spanMinKeptFraction, 0.5);
    EXPECT_EQ(policy.cohortMaxRecordings, 100);
    EXPECT_EQ(policy.cohortMaxVectors, 300);
    EXPECT_EQ(policy.cohortStatsTopN, 20);
    EXPECT_EQ(policy.cohortStatsMinCount, 30);
    EXPECT_TRUE(policy.groupScoring);
    EXPECT_EQ(policy.groupJoinCosine, 0.65f);

    // Each entry changes one field, and together they cover thresholds, a fraction, a count and a
    // flag. If equality skipped one of these fields, the changed copy would still equal the
    // default.
    const std::function<void(MatchPolicy&)> changes[] = {
        [](MatchPolicy& p) { p.autoLabelMin = 0.56f; },
        [](MatchPolicy& p) { p.spanMinKeptFraction = 0.6; },
        [](MatchPolicy& p) { p.cohortMaxVectors = 301; },
        [](MatchPolicy& p) { p.groupScoring = false; },
        [](MatchPolicy& p) { p.groupJoinCosine = 0.66f; },
    };
    for (const auto& change : changes) {
        // A fresh copy per change keeps an earlier difference from hiding a field that the
        // comparison ignores.
        MatchPolicy copy = policy;
        change(copy);
        EXPECT_NE(copy, policy);
    }
    // Equality follows floating-point rules, so one NaN field makes a policy differ from itself. A
    // shortcut that compared addresses or raw bytes would break this.
    MatchPolicy notANumber;
    notANumber.groupJoinCosine = std::nanf("");
    EXPECT_NE(notANumber, notANumber);
}

// A score passes when it is at or above the threshold plus a small negative slack, with the sum
// rounded to float. The exact bits are pinned because doing the sum in double, or rearranging it,
// can move the limit by one float and flip a borderline decision.
TEST(MatchPolicy, SlackIsAddedToTheThresholdInFloat) {
    // python3, float32 after each step: f32(f32(T) + f32(-1e-5)).
    const struct {
        float threshold;
        // Worked for 0.55: its bits are 0x3F0CCCCD and floats there are 2^-24 apart, so 1e-5 is
        // 167.8 steps, rounded to 168 (0xA8), which gives 0x3F0CCC25.
        std::uint32_t limit;
    } cases[] = {
        {0.55f, 0x3F0CCC25},
        {0.65f, 0x3F2665BE},
        {0.70f, 0x3F33328B},
        {0.95f, 0x3F73328B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        const float limit = thresholdLimit(c.threshold);
        EXPECT_EQ(bitsOf(limit), c.limit);
        EXPECT_TRUE(reaches(limit, c.threshold));
        // The next float towards zero must already fail, so the limit is the smallest value that
        // passes.
        EXPECT_FALSE(reaches(std::nextafter(limit, 0.0f), c.threshold));
        // The difference form refuses the limit itself: f32(limit - T) < f32(-1e-5).
        EXPECT_LT(limit - c.threshold, thresholdSlack);
    }
}

// Both conditions must hold: an origin that stands for a user's act, and at least minSampleSeconds
// of speech. The bound is inclusive, so 10.0 passes and 9.999 does not. No length makes up for an
// automatic origin, as the 600-second rows show, and NaN seconds are not trusted.
TEST(SampleTrust, TrustNeedsAUserOriginAndEnoughSpeech) {
    const MatchPolicy policy;
    const struct {
        SampleOrigin origin;
        double seconds;
        bool trusted;
    } cases[] = {
        {SampleOrigin::named, 10.0, true},
        {SampleOrigin::named, 9.999, false},
        {SampleOrigin::corrected, 10.0, true},
        {SampleOrigin::strongMatch, 600, false},
        {SampleOrigin::merged, 600, false},
        {SampleOrigin::named, std::nan(""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.origin)) + " " + std::to_string(c.seconds));
        EXPECT_EQ(SampleTrust::isTrusted(c.origin, c.seconds, policy), c.trusted);
    }
    // The same 10 seconds fail once the caller's policy asks for 20, so the static form uses the
    // policy it is given.
    MatchPolicy strict;
    strict.minSampleSeconds = 20;
    EXPECT_FALSE(SampleTrust::isTrusted(SampleOrigin::confirmed, 10.0, strict));
    // A stored sample is judged under the standard policy whatever the caller holds.
    const CuratedSample sample{idA, unit({1, 0}), SampleOrigin::confirmed, {0}, 10.0};
    EXPECT_TRUE(sample.isTrusted());
}

// Seconds are scaled by 1000 and rounded to the nearest integer, halves away from zero: 1.0625 is
// exact in binary, so 1062.5 becomes 1063 and its negative -1063. Out-of-range values are clamped
// and NaN gives 0, since converting either straight to an integer is undefined behaviour in C++.
TEST(CuratedSample, AddedAtMillisRoundsHalvesAwayAndSaturates) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    const struct {
        double seconds;
        std::int64_t millis;
    } cases[] = {
        {1.0625, 1063},
        {-1.0625, -1063},
        {0.0004, 0},
        {1.7e9, 1'700'000'000'000},
        {std::nan(""), 0},
        {1e300, most},
        {-1e300, least},
        {std::numeric_limits<double>::infinity(), most},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const CuratedSample sample{idA, unit({1, 0}), SampleOrigin::named, {c.seconds}, 10.0};
        EXPECT_EQ(sample.addedAtMillis(), c.millis);
    }
}

// Raw texts match exactly: another case or a trailing space gives nullopt rather than a near
// match.
TEST(SampleOrigin, RawTextsAndJSON) {
    EXPECT_EQ(parseSampleOrigin("addedFromRecording"), SampleOrigin::addedFromRecording);
    EXPECT_EQ(parseSampleOrigin("Named"), std::nullopt);
    EXPECT_EQ(parseSampleOrigin("named "), std::nullopt);
    // Walking the whole list checks that writing and reading agree for each origin in it, both as
    // plain text and as JSON.
    for (SampleOrigin origin : allSampleOrigins) {
        EXPECT_EQ(parseSampleOrigin(rawValue(origin)), origin);
        EXPECT_EQ(sampleOriginFromJSON(toJSON(origin)), origin);
    }
    EXPECT_EQ(toJSON(SampleOrigin::strongMatch).encoded(), "\"strongMatch\"");
    // The hash is that of the raw text, so renaming a text changes the hash as well as the stored
    // form.
    EXPECT_EQ(std::hash<SampleOrigin>{}(SampleOrigin::merged), std::hash<std::string_view>{}("merged"));
    EXPECT_TRUE(isAutomatic(SampleOrigin::strongMatch));
    EXPECT_TRUE(isAutomatic(SampleOrigin::merged));
    EXPECT_FALSE(isAutomatic(SampleOrigin::addedFromRecording));
    // A string that is no known origin is corrupted data, while a number is a type mismatch. Both
    // carry an empty path because the value itself is the root.
    const struct {
        const char* json;
        DecodingError::Kind kind;
    } failures[] = {{"\"Named\"", DecodingError::Kind::dataCorrupted}, {"3", DecodingError::Kind::typeMismatch}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.json);
        expectDecodingError([&] { sampleOriginFromJSON(mcp::JSONValue::parse(f.json)); }, f.kind, "");
    }
}

// Leaving out the trust list means every sample is trusted, and leaving out the channels gives one
// empty channel per vector. The short form must therefore equal the full form with those values
// spelled out.
TEST(ProfileCandidate, ShortFormTrustsEverySample) {
    const ProfileCandidate profile(idA, "Ann", {unit({1, 0}), unit({0, 1})}, std::nullopt, "key", true, false,
                                   std::nullopt, std::nullopt);
    EXPECT_EQ(profile.trusted(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(profile.negatives().empty());
    EXPECT_EQ(profile.channels(), (ProfileCandidate::Channels{std::nullopt, std::nullopt}));
    const ProfileCandidate full(idA, "Ann", {unit({1, 0}), unit({0, 1})}, {true, true}, std::nullopt, {}, "key", true,
                                false, std::nullopt, std::nullopt);
    EXPECT_EQ(profile, full);
    // The accent is written as e plus a combining mark here and as one code point below. The bytes
    // differ, yet the channels must compare equal.
    const ProfileCandidate decomposed(idA, "Ann", {unit({1, 0}), unit({0, 1})},
                                      ProfileCandidate::Channels{"cafe\u0301", std::nullopt}, "key", true, false,
                                      std::nullopt, std::nullopt);
    const ProfileCandidate composed(idA, "Ann", {unit({1, 0}), unit({0, 1})},
                                    ProfileCandidate::Channels{"caf\u00e9", std::nullopt}, "key", true, false,
                                    std::nullopt, std::nullopt);
    EXPECT_EQ(decomposed, composed);
    EXPECT_NE(decomposed, profile);
}

// Per-sample lists run parallel to the vectors, so a length other than two must throw at
// construction, before an index can go out of step.
TEST(ProfileCandidate, RefusesPerSampleListsOfAnotherLength) {
    const std::vector<VoiceVector> two = {unit({1, 0}), unit({0, 1})};
    const std::function<void()> constructions[] = {
        [&] { ProfileCandidate(idA, "A", two, {true}, std::nullopt, {}, "k", true, false, std::nullopt, std::nullopt); },
        [&] {
            ProfileCandidate(idA, "A", two, ProfileCandidate::Channels(3), "k", true, false, std::nullopt, std::nullopt);
        },
        [&] { ProfileCandidate(idA, "A", two, std::nullopt, "k", true, false, std::vector<Uuid>{idA}, std::nullopt); },
        [&] {
            // An empty list is not the same as an absent one: nullopt is accepted for two samples,
            // but a list of length 0 is refused.
            ProfileCandidate(idA, "A", two, std::nullopt, "k", true, false, std::nullopt, std::vector<std::int64_t>{});
        },
    };
    for (const auto& construct : constructions) EXPECT_THROW(construct(), std::invalid_argument);
}

// Decisions are equal only when the case and its whole payload match: an AutoLabel and an Ask with
// the same id and score still differ.
TEST(MatchDecision, CasesAndPayloadsCompare) {
    using D = MatchDecision;
    using R = UnknownReason;
    EXPECT_NE(D(D::AutoLabel{idA, 0.8f, 0.2f}), D(D::Ask{idA, 0.8f}));
    EXPECT_EQ(D(D::AutoLabel{idA, 0.8f, 0.2f}), D(D::AutoLabel{idA, 0.8f, 0.2f}));
    EXPECT_NE(D(D::Ask{idA, 0.8f}), D(D::Ask{idB, 0.8f}));
    EXPECT_NE(D(D::Unknown{R::LowScore{0.3f}}), D(D::Unknown{R::LowScore{0.31f}}));
    EXPECT_NE(D(D::Unknown{R::LowScore{0.3f}}), D(D::Unknown{R::NoVector{}}));
    EXPECT_EQ(D(D::Unknown{R::TooShort{}}), D(D::Unknown{R::TooShort{}}));
    // Two LowScore reasons that both hold NaN differ, because the payload is compared as a float.
    EXPECT_NE(D(D::Unknown{R::LowScore{std::nanf("")}}), D(D::Unknown{R::LowScore{std::nanf("")}}));
}

TEST(MatchRecords, FieldWiseEquality) {
    const SpeakerProbe probe{"S1", unit({1, 0}), 4.0, {idA}, "mac", false};
    SpeakerProbe other = probe;
    EXPECT_EQ(probe, other);
    other.rejectedProfileIDs.insert(idB);
    EXPECT_NE(probe, other);
    // Resetting from the probe removes the extra rejected id, so the NaN alone has to cause the
    // inequality.
    other = probe;
    other.cleanSeconds = std::nan("");
    EXPECT_NE(other, other);
    const CuratedNegative negative{idA, unit({1, 0}), {5}, std::nullopt};
    EXPECT_NE(negative, (CuratedNegative{idA, unit({1, 0}), {5}, idB}));
    EXPECT_EQ((ColourRequest{"cafe\u0301", 1, std::nullopt}), (ColourRequest{"caf\u00e9", 1, std::nullopt}));
    // An absent last field and a present 0 are different requests, so nullopt must not be folded
    // into zero.
    EXPECT_NE((ColourRequest{"a", 1, std::nullopt}), (ColourRequest{"a", 1, 0}));
    const CuratedSample sample{idA, unit({1, 0}), SampleOrigin::named, {5}, 10};
    EXPECT_NE((SampleInsertResult{{sample}, {}, true}), (SampleInsertResult{{sample}, {}, false}));
}

}  // namespace
}  // namespace voxwell::core
