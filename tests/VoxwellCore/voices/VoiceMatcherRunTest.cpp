/*
 * Runs the whole matcher on probes, profiles and cohort voices and checks both the decision and
 * the reason word in its trace. The helpers build vectors with a chosen cosine to one reference
 * voice, so the scores in the tables can be worked out by hand. Table rows cover the outcomes one
 * at a time, and further tests move a value by a single float step to find where an outcome flips.
 * The last test shuffles random input and demands an identical run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/EmbeddingModelID.h"
#include "VoxwellCore/voices/VoiceMatcher.h"

namespace voxwell::core {
namespace {

using namespace testing;
using platform::Uuid;
using D = MatchDecision;
using R = UnknownReason;

// The helpers give profiles this key and the calls below ask for it; a profile with another key is
// not eligible.
const std::string model = EmbeddingModelID::fake().key();
// The first axis, so a vector's cosine to it is simply the vector's first value.
const VoiceVector e1 = axisVector(0);

// Group scoring is on in a default policy. Switching it off makes the plain score decide alone,
// and the trace then carries version 2 instead of 3.
MatchPolicy withoutGroups() {
    MatchPolicy policy;
    policy.groupScoring = false;
    return policy;
}

// The defaults let a row write {0.8f} for a trusted sample without a channel; the order of the
// fields matters to the rows that name all three.
struct Sample {
    float cosine;  // to e1
    bool trusted = true;
    std::optional<std::string> channel = std::nullopt;
};

// A profile whose samples have the given exact cosines to e1, each on an axis of its own (so that
// they never group), with sample ids.
ProfileCandidate profile(unsigned id, std::vector<Sample> samples, std::vector<VoiceVector> negatives = {},
                         bool autoLabel = true, std::string modelKey = model) {
    std::vector<VoiceVector> vectors;
    std::vector<bool> trusted;
    ProfileCandidate::Channels channels;
    std::vector<Uuid> ids;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Axis 0 carries the cosine, so the rest of the length goes to axes 1 to 7. An eighth
        // sample would come back to axis 1 and share it with the first, so keep to seven if
        // samples must stay apart.
        vectors.push_back(onAxis(samples[i].cosine, 1 + i % 7));
        trusted.push_back(samples[i].trusted);
        channels.push_back(samples[i].channel);
        // Sixteen ids are set aside for each profile: profile 1 numbers its samples from 16,
        // profile 2 from 32. More than sixteen samples would run into the next profile's ids.
        ids.push_back(idNumber(id * 16 + static_cast<unsigned>(i)));
    }
    // The fixed false says that the profile needs no resampling; true would make it ineligible.
    return ProfileCandidate(idNumber(id), "P" + std::to_string(id), vectors, trusted, channels, std::move(negatives),
                            std::move(modelKey), autoLabel, false, ids, std::nullopt);
}

// The defaults describe a probe that can be labelled automatically: 10 seconds is above the
// minimum of 3, and nothing restricts it to asking. The empty braces are the set of rejected
// profiles.
SpeakerProbe speaker(std::string key, std::optional<VoiceVector> vector = e1, double seconds = 10,
                     std::optional<std::string> channel = std::nullopt, bool askOnly = false) {
    return SpeakerProbe{std::move(key), std::move(vector), seconds, {}, std::move(channel), askOnly};
}

// The word is kept beside the decision because several words share one decision: lowScore, blocked
// and taken all come with Unknown and a LowScore.
struct Outcome {
    D decision;
    std::string reason;
};

// Both lookups throw if the key has no entry, which fails the test.
Outcome only(const MatchRun& run, const std::string& key) {
    return {run.decisions.at(key), run.traces.at(key).reason};
}

// The checks have an order: a probe without a vector and with 0 seconds reports noVector, not
// tooShort. The minimum of 3 seconds is inclusive, and NaN must count as too short, so the
// comparison has to fail for it. Profiles that are rejected, of another model or dimension, or in
// need of resampling all end in the same reason as an empty list.
TEST(VoiceMatcherRun, EarlyExits) {
    const auto policy = withoutGroups();
    const std::vector<ProfileCandidate> profiles = {profile(1, {{0.8f}})};
    const struct {
        const char* name;
        SpeakerProbe probe;
        std::vector<ProfileCandidate> profiles;
        D decision;
        const char* reason;
    } cases[] = {
        {"no vector, no speech", speaker("S", std::nullopt, 0), profiles, D::Unknown{R::NoVector{}}, "noVector"},
        {"a hair short", speaker("S", e1, std::nextafter(3.0, 0.0)), profiles, D::Unknown{R::TooShort{}}, "tooShort"},
        {"NaN seconds", speaker("S", e1, std::nan("")), profiles, D::Unknown{R::TooShort{}}, "tooShort"},
        // The cohort (0.2 to the probe, 0.16 to the profile) is the rival.
        {"exactly enough", speaker("S", e1, 3.0), profiles, D::AutoLabel{idNumber(1), 0.8f, 0.8f - 0.2f}, "auto"},
        {"no profiles", speaker("S"), {}, D::Unknown{R::NoEligibleProfiles{}}, "noEligibleProfiles"},
        {"rejected", SpeakerProbe{"S", e1, 10, {idNumber(1)}, std::nullopt, false}, profiles,
         D::Unknown{R::NoEligibleProfiles{}}, "noEligibleProfiles"},
        {"another model", speaker("S"), {profile(1, {{0.8f}}, {}, true, EmbeddingModelID::communityOneResNet34().key())},
         D::Unknown{R::NoEligibleProfiles{}}, "noEligibleProfiles"},
        {"another dimension", speaker("S"),
         {ProfileCandidate(idNumber(1), "P", {exact({1, 0})}, std::nullopt, model, true, false, std::nullopt,
                           std::nullopt)},
         D::Unknown{R::NoEligibleProfiles{}}, "noEligibleProfiles"},
        {"needs resampling", speaker("S"),
         {ProfileCandidate(idNumber(1), "P", {e1}, std::nullopt, model, true, true, std::nullopt, std::nullopt)},
         D::Unknown{R::NoEligibleProfiles{}}, "noEligibleProfiles"},
    };
    // Three equal voices, to show that the cohort size counts entries and not distinct vectors.
    std::vector<VoiceVector> cohort(3, onAxis(0.2f, 3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = VoiceMatcher::decideWithTrace(std::vector{c.probe}, c.profiles, model, policy, cohort);
        ASSERT_EQ(run.decisions.size(), 1u);
        EXPECT_EQ(run.decisions.at("S"), c.decision);
        const auto& trace = run.traces.at("S");
        EXPECT_EQ(trace.reason, c.reason);
        // The size is recorded even when the probe is too short or no profile is eligible; only a
        // probe without a vector reports 0.
        EXPECT_EQ(trace.cohortSize, c.probe.vector ? 3 : 0);
        EXPECT_EQ(trace.version, 2);
    }
    // No probes is valid input and gives an empty result.
    EXPECT_TRUE(VoiceMatcher::decideWithTrace({}, profiles, model, policy, {}).decisions.empty());
}

// Each row changes as little as it can from a plain automatic match at 0.8. Without a rival the
// margin equals the score, since the rival then counts as 0. Where the expected score is written
// (0.9f + 0.7f) / 2, it repeats the float steps of the mean, because the result need not be the
// same float as 0.8f.
TEST(VoiceMatcherRun, EveryReasonWord) {
    const auto plain = withoutGroups();
    // A default policy, with group scoring on. It matters only to the rows whose result differs
    // between the winning group and the plain score.
    const MatchPolicy grouped;
    // (0.75, -0.5, 0.433) is 0.75 to e1 but only 0.3 to a sample at 0.8 on axis 1: it stays in
    // that profile's cohort and becomes the rival.
    const VoiceVector cohortVoice = exact({0.75f, -0.5f, 0.4330127f, 0, 0, 0, 0, 0});
    const struct {
        const char* name;
        std::vector<SpeakerProbe> probes;
        std::vector<ProfileCandidate> profiles;
        MatchPolicy policy;
        std::vector<VoiceVector> cohort;
        // The speaker whose outcome the row checks. In the rows with two probes it is S2, the one
        // that loses profile 1 to S1.
        std::string key;
        D decision;
        const char* reason;
    } cases[] = {
        {"auto", {speaker("S")}, {profile(1, {{0.8f}, {0.8f}})}, plain, {}, "S", D::AutoLabel{idNumber(1), 0.8f, 0.8f},
         "auto"},
        {"belowAuto", {speaker("S")}, {profile(1, {{0.5f}})}, plain, {}, "S", D::Ask{idNumber(1), 0.5f}, "belowAuto"},
        {"margin", {speaker("S")}, {profile(1, {{0.8f}}), profile(2, {{0.75f}})}, plain, {}, "S",
         D::Ask{idNumber(1), 0.8f}, "margin"},
        {"a cohort voice is a rival", {speaker("S")}, {profile(1, {{0.8f}})}, plain, {cohortVoice}, "S",
         D::Ask{idNumber(1), 0.8f}, "margin"},
        {"mixedSource", {speaker("S", e1, 10, std::nullopt, true)}, {profile(1, {{0.8f}})}, plain, {}, "S",
         D::Ask{idNumber(1), 0.8f}, "mixedSource"},
        {"otherChannel", {speaker("S", e1, 10, "mic")}, {profile(1, {{0.8f, true, "mac"}})}, plain, {}, "S",
         D::Ask{idNumber(1), 0.8f}, "otherChannel"},
        {"askOnly", {speaker("S")}, {profile(1, {{0.8f, false}})}, plain, {}, "S", D::Ask{idNumber(1), 0.8f},
         "askOnly"},
        {"autoLabelOff", {speaker("S")}, {profile(1, {{0.8f}}, {}, false)}, plain, {}, "S", D::Ask{idNumber(1), 0.8f},
         "autoLabelOff"},
        {"lowScore", {speaker("S")}, {profile(1, {{0.3f}})}, plain, {}, "S", D::Unknown{R::LowScore{0.3f}}, "lowScore"},
        {"blocked", {speaker("S")}, {profile(1, {{0.8f}}, {onAxis(0.85f, 5)})}, plain, {}, "S",
         D::Unknown{R::LowScore{0.8f}}, "blocked"},
        // The blocked top decides nothing; the low second pairing decides with the best score.
        {"blocked, then low", {speaker("S")}, {profile(1, {{0.8f}}, {onAxis(0.85f, 5)}), profile(2, {{0.3f}})}, plain,
         {}, "S", D::Unknown{R::LowScore{0.8f}}, "blocked"},
        {"blocked, then downgraded", {speaker("S")},
         {profile(1, {{0.8f}}, {onAxis(0.85f, 5)}), profile(2, {{0.5f}})}, plain, {}, "S", D::Ask{idNumber(2), 0.5f},
         "downgraded"},
        // S1 and S2 tie on profile 1: the smaller key takes it.
        {"taken", {speaker("S2"), speaker("S1")}, {profile(1, {{0.9f}})}, plain, {}, "S2",
         D::Unknown{R::LowScore{0.9f}}, "taken"},
        {"downgraded", {speaker("S2"), speaker("S1")}, {profile(1, {{0.9f}}), profile(2, {{0.5f}})}, plain, {}, "S2",
         D::Ask{idNumber(2), 0.5f}, "downgraded"},
        // Plain score 0.8 (0.7 trusted, 0.9 untrusted); the winning group is the 0.7 sample alone, and a
        // negative at 0.75 is near that but not near 0.8.
        {"negativeNear", {speaker("S")}, {profile(1, {{0.7f}, {0.9f, false}}, {onAxis(0.75f, 5)})}, grouped, {}, "S",
         D::Ask{idNumber(1), (0.9f + 0.7f) / 2}, "negativeNear"},
        // The winning group (0.5 alone) fails the automatic level, the plain score 0.7 would pass.
        {"groupScore", {speaker("S")}, {profile(1, {{0.5f}, {0.9f, false}})}, grouped, {}, "S",
         D::Ask{idNumber(1), 0.7f}, "groupScore"},
        {"auto through a group", {speaker("S")}, {profile(1, {{0.9f}, {0.6f}})}, grouped, {}, "S",
         D::AutoLabel{idNumber(1), 0.9f, 0.9f}, "auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = VoiceMatcher::decideWithTrace(c.probes, c.profiles, model, c.policy, c.cohort);
        const auto outcome = only(run, c.key);
        EXPECT_EQ(outcome.decision, c.decision);
        EXPECT_EQ(outcome.reason, c.reason);
        // The losing speaker gets a decision too, not just the one that takes the profile.
        EXPECT_EQ(run.decisions.size(), c.probes.size());
    }
}

// Both limits are inclusive, and each is tested with the last float that passes and the next one
// that fails. This works only because the built vectors have exact cosines; rescaling them could
// move a value by more than the step under test.
TEST(VoiceMatcherRun, AutomaticLevelAndLeadAtOneStep) {
    const auto policy = withoutGroups();
    // The smallest float that passes the automatic level.
    const float least = thresholdLimit(policy.autoLabelMin);
    // One probe and no cohort, so a rival can only come from a second profile.
    const auto run = [&](std::vector<ProfileCandidate> profiles) {
        return only(VoiceMatcher::decideWithTrace(std::vector{speaker("S")}, profiles, model, policy, {}), "S");
    };
    EXPECT_EQ(run({profile(1, {{least}})}).reason, "auto");
    EXPECT_EQ(run({profile(1, {{std::nextafter(least, 0.0f)}})}).reason, "belowAuto");

    // The closest rival whose lead still passes the margin's limit, then one a step closer. (Near
    // 0.7 floats are too coarse for a lead of exactly the limit.)
    const float lead = thresholdLimit(policy.autoLabelMargin);
    // The subtraction rounds, so this first guess may miss on either side. The first loop steps
    // down until the lead is wide enough, the second steps up while it stays so. What remains is
    // the greatest rival that still passes.
    float rival = 0.8f - lead;
    while (0.8f - rival < lead) rival = std::nextafter(rival, 0.0f);
    while (0.8f - std::nextafter(rival, 1.0f) >= lead) rival = std::nextafter(rival, 1.0f);
    const auto atLimit = run({profile(1, {{0.8f}}), profile(2, {{rival}})});
    EXPECT_EQ(atLimit.reason, "auto");
    EXPECT_EQ(atLimit.decision, D(D::AutoLabel{idNumber(1), 0.8f, 0.8f - rival}));
    EXPECT_EQ(run({profile(1, {{0.8f}}), profile(2, {{std::nextafter(rival, 1.0f)}})}).reason, "margin");
}

// S1 matches profile 1 through a group: its samples at 0.8 and 0.6 have cosine 0.48 to each other
// and stay two groups, and the 0.8 one wins. S2 reaches only (0.48 + 0.36) / 2 = 0.42 on profile
// 1, which goes to S1, and 0.30 on profile 2, so it ends as unknown.
TEST(VoiceMatcherRun, TracesOfARun) {
    const MatchPolicy grouped;
    const auto run = VoiceMatcher::decideWithTrace(
        std::vector{speaker("S1", e1, 10, "mac"), speaker("S2", onAxis(0.6f, 6))},
        std::vector{profile(1, {{0.8f, true, "mac"}, {0.6f, true, "mac"}}), profile(2, {{0.5f, true, "mac"}})}, model,
        grouped, {});
    const auto& trace = run.traces.at("S1");
    EXPECT_EQ(trace.version, 3);
    EXPECT_EQ(trace.probeChannel, "mac");
    EXPECT_EQ(trace.kind, TraceKind::automatic);
    EXPECT_EQ(trace.profileID, idNumber(1));
    // Stops the test before the indexing below if a profile is absent.
    ASSERT_EQ(trace.profiles.size(), 2u);
    EXPECT_EQ(trace.profiles[0].profileID, idNumber(1));  // by score descending
    EXPECT_EQ(trace.profiles[0].groupCount, 2);
    EXPECT_EQ(trace.runnerUp, 0.5f);
    // The score of the winning group, not the plain mean of 0.8 and 0.6, which is 0.7.
    EXPECT_EQ(trace.score, 0.8f);
    // Written as the subtraction, since its float result need not equal 0.3f.
    EXPECT_EQ(trace.margin, 0.8f - 0.5f);
    // S2 has no channel: the "mac" samples are all on another channel, none groups.
    const auto& other = run.traces.at("S2");
    EXPECT_EQ(other.kind, TraceKind::unknown);
    EXPECT_EQ(other.profiles.at(0).groupCount, 0);
    EXPECT_FALSE(other.profiles.at(0).autoScore);

    const auto plainRun = VoiceMatcher::decideWithTrace(std::vector{speaker("S1")}, std::vector{profile(1, {{0.8f}})},
                                                        model, withoutGroups(), {});
    EXPECT_EQ(plainRun.traces.at("S1").version, 2);
    // Without group scoring the trace carries no group count.
    EXPECT_FALSE(plainRun.traces.at("S1").profiles.at(0).groupCount);
}

// The first entry wins for probes and profiles alike. Had the second S replaced it, the result
// would be a question instead of a label; had the second listing counted, the score would not be
// 0.8.
TEST(VoiceMatcherRun, RepeatedKeysAndIdsTakePartOnce) {
    const auto policy = withoutGroups();
    // The second probe of key S (ask only) is ignored; so is the second listing of profile 1.
    const auto run = VoiceMatcher::decideWithTrace(
        std::vector{speaker("S"), speaker("S", e1, 10, std::nullopt, true), speaker("cafe\u0301")},
        std::vector{profile(1, {{0.8f}}), profile(1, {{0.99f}})}, model, policy, {});
    EXPECT_EQ(run.decisions.size(), 2u);
    // The third probe ties with S on profile 1, but S is the smaller key and takes it.
    EXPECT_EQ(run.decisions.at("S"), D(D::AutoLabel{idNumber(1), 0.8f, 0.8f}));
    EXPECT_EQ(run.traces.at("S").profiles.size(), 1u);
    EXPECT_TRUE(run.decisions.contains("caf\u00e9"));  // canonically equivalent keys are one key
    // The call without traces must agree with the one that records them.
    EXPECT_EQ(VoiceMatcher::decide(std::vector{speaker("S")}, std::vector{profile(1, {{0.8f}})}, model, policy, {}),
              (VoiceMatcher::decideWithTrace(std::vector{speaker("S")}, std::vector{profile(1, {{0.8f}})}, model,
                                             policy, {})
                   .decisions));
}

// Permuting probes, profiles and cohort (keys and ids distinct) gives the same run: no result may
// depend on an unstable sort or on the order of a hash table.
TEST(VoiceMatcherRun, OrderOfTheArgumentsDoesNotMatter) {
    // The seed fixes the generator's numbers, but the distribution and shuffle may differ between
    // standard libraries. The test therefore compares runs with each other and holds no expected
    // values.
    std::mt19937 random(107);
    std::normal_distribution<float> normal;
    // Adds noise to each value and rescales to unit length. Over 16 values the noise has a length
    // of about 4 × spread, so 0.15 leaves a cosine near 0.86 to the starting voice, and 0.6 one
    // near 0.4.
    const auto randomVector = [&](const VoiceVector& near, float spread) {
        std::vector<float> values(16);
        for (std::size_t i = 0; i < 16; ++i) values[i] = near.values()[i] + spread * normal(random);
        return unit(values);
    };
    std::vector<VoiceVector> voices;
    // The starting vector is the same for all six, but at spread 1 the noise outweighs it, which
    // makes the voices largely unrelated.
    for (int v = 0; v < 6; ++v) voices.push_back(randomVector(unit(std::vector<float>(16, 0.01f)), 1.0f));
    const std::vector<std::optional<std::string>> channelNames = {std::nullopt, "mac", "ipad"};
    std::vector<ProfileCandidate> profiles;
    for (unsigned p = 0; p < 6; ++p) {
        std::vector<VoiceVector> samples;
        std::vector<bool> trusted;
        ProfileCandidate::Channels channels;
        std::vector<Uuid> ids;
        std::vector<std::int64_t> times;
        for (unsigned s = 0; s < 6; ++s) {
            samples.push_back(randomVector(voices[p], 0.15f));
            trusted.push_back(random() % 4 != 0);
            channels.push_back(channelNames[random() % 3]);
            ids.push_back(idNumber(1000 + p * 16 + s));
            // Only three different times for six samples, so equal times are certain and a tie
            // must not be settled by position.
            times.push_back(static_cast<std::int64_t>(random() % 3));
        }
        // The profiles differ on purpose: each has a negative near the next profile's voice,
        // number 4 has automatic labels off, and number 5 has no sample ids.
        profiles.emplace_back(idNumber(p + 1), "P", samples, trusted, channels,
                              std::vector<VoiceVector>{randomVector(voices[(p + 1) % 6], 0.2f)}, model, p != 4, false,
                              p == 5 ? std::nullopt : std::optional(ids), times);
    }
    std::vector<SpeakerProbe> probes;
    for (int k = 0; k < 6; ++k) {
        // Probe k speaks with the voice of profile k; the channels take turns, and one probe may
        // only ask.
        probes.push_back(SpeakerProbe{"S" + std::to_string(k), randomVector(voices[k % 6], 0.2f), 10.0 + k, {},
                                      channelNames[static_cast<std::size_t>(k) % 3], k == 3});
    }
    std::vector<VoiceVector> cohort;
    // Forty voices are more than the 30 from which a default policy computes cohort statistics.
    for (int c = 0; c < 40; ++c) cohort.push_back(randomVector(voices[static_cast<std::size_t>(c) % 6], 0.6f));

    for (const auto& policy : {MatchPolicy{}, withoutGroups()}) {
        const auto expected = VoiceMatcher::decideWithTrace(probes, profiles, model, policy, cohort);
        std::set<std::string> reasons;
        for (const auto& [key, trace] : expected.traces) reasons.insert(trace.reason);
        // If all speakers ended alike, equal runs would prove little.
        EXPECT_GE(reasons.size(), 2u);  // a run with more than one outcome
        for (int round = 0; round < 5; ++round) {
            // Fresh copies, shuffled independently of each other. The samples inside a profile
            // keep their order, as they are matched by index with their ids and channels.
            auto p = probes;
            auto c = profiles;
            auto h = cohort;
            std::shuffle(p.begin(), p.end(), random);
            std::shuffle(c.begin(), c.end(), random);
            std::shuffle(h.begin(), h.end(), random);
            // Compares the whole run, traces included, not just the decisions.
            EXPECT_EQ(VoiceMatcher::decideWithTrace(p, c, model, policy, h), expected);
        }
    }
}

}  // namespace
}  // namespace voxwell::core
