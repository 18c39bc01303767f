// One run worked out by hand and by an independent python3 model of the matcher
// (fixtures/hand_worked_run.py, which prints fixtures/hand_worked_run.json): three speakers, four
// profiles on two channels with sample ids, negatives and a cohort of 40, in 16 dimensions.
//
// What the numbers say, worked by hand (every cosine below is exact: vectors share only the axes
// named):
// - S1 (axis 0, "mac"): P1's trusted "mac" cosines 0.8 and 0.7 and its untrusted "ipad" 0.9 give
//   the score mean(0.8, 0.9) = 0.85; its two "mac" samples (0.56 to each other) stay two groups,
//   and the 0.8 one wins, so the automatic-label score is 0.8. P3 (0.6) is blocked by its negative
//   (0.65) but is still the rival: the lead 0.8 - 0.6 passes, so S1 is labelled P1.
// - S2 (axis 1, "ipad"): P2's samples 0.75 and 0.72 share their second axis and join; 0.7 stays
//   apart. The joined group wins with 0.735; the rival is the cohort's best, 0.156: labelled P2.
// - S3 (0.6 on axis 0, 0.8 on axis 2, "mac"): P1 scores mean(0.48, 0.54) = 0.51 but is taken by
//   S1; P3 (0.36) is blocked; P4 (0.8 × 0.375 = 0.3) is below the ask level. S3 ends
//   unknown(lowScore(0.51)), and its trace says "taken", with runner-up 0.36 (P3's value).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/VoiceMatcher.h"
#include "VoxwellJSON/FloatNumber.h"

namespace voxwell::core {
namespace {

using namespace testing;
using mcp::JSONValue;
using platform::Uuid;

constexpr std::size_t dimension = 16;

// c on the speaker's axis, the rest of the unit length on a private axis.
VoiceVector on(float c, std::size_t probeAxis, std::size_t privateAxis) {
    return twoAxes(c, probeAxis, privateAxis, dimension);
}

struct Sample {
    VoiceVector vector;
    bool trusted;
    std::string channel;
    unsigned id;
    std::int64_t addedAt;
};

ProfileCandidate profile(unsigned id, std::vector<Sample> samples, std::vector<VoiceVector> negatives, bool autoLabel) {
    std::vector<VoiceVector> vectors;
    std::vector<bool> trusted;
    ProfileCandidate::Channels channels;
    std::vector<Uuid> ids;
    std::vector<std::int64_t> times;
    for (auto& s : samples) {
        vectors.push_back(s.vector);
        trusted.push_back(s.trusted);
        channels.push_back(s.channel);
        ids.push_back(idNumber(s.id));
        times.push_back(s.addedAt);
    }
    return ProfileCandidate(idNumber(id), "P" + std::to_string(id), vectors, trusted, channels, std::move(negatives),
                            "fake-synthetic@1#256", autoLabel, false, ids, times);
}

JSONValue decisionJSON(const MatchDecision& decision) {
    return std::visit(
        [](const auto& d) -> JSONValue {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, MatchDecision::AutoLabel>) {
                return JSONValue::object({{"kind", "autoLabel"}, {"profileID", d.profileID.text()},
                                          {"score", mcp::floatNumber(d.score)}, {"margin", mcp::floatNumber(d.margin)}});
            } else if constexpr (std::is_same_v<T, MatchDecision::Ask>) {
                return JSONValue::object(
                    {{"kind", "ask"}, {"profileID", d.profileID.text()}, {"score", mcp::floatNumber(d.score)}});
            } else {
                const auto* low = std::get_if<UnknownReason::LowScore>(&d.reason.value);
                return low ? JSONValue::object({{"kind", "unknown"}, {"reason", "lowScore"}, {"best", mcp::floatNumber(low->best)}})
                           : JSONValue::object({{"kind", "unknown"}, {"reason", "other"}});
            }
        },
        decision.value);
}

TEST(HandWorkedRun, DecisionsAndTracesAsWorkedOut) {
    std::vector<float> s3(dimension, 0.0f);
    s3[0] = 0.6f;
    s3[2] = 0.8f;
    const std::vector<SpeakerProbe> probes = {
        {"S1", axisVector(0, dimension), 12.0, {}, "mac", false},
        {"S2", axisVector(1, dimension), 8.5, {}, "ipad", false},
        {"S3", exact(s3), 20.0, {}, "mac", false},
    };
    const std::vector<ProfileCandidate> profiles = {
        profile(1,
                {{on(0.8f, 0, 3), true, "mac", 0x11, 1000},
                 {on(0.7f, 0, 4), true, "mac", 0x12, 2000},
                 {on(0.9f, 0, 5), false, "ipad", 0x13, 3000}},
                {}, true),
        profile(2,
                {{on(0.75f, 1, 6), true, "ipad", 0x21, 1000},
                 {on(0.7f, 1, 7), true, "ipad", 0x22, 2000},
                 {on(0.72f, 1, 6), true, "ipad", 0x23, 3000}},
                {on(0.3f, 1, 8)}, true),
        profile(3, {{on(0.6f, 0, 9), true, "mac", 0x31, 1000}}, {on(0.65f, 0, 10)}, true),
        profile(4, {{on(0.375f, 2, 11), true, "mac", 0x41, 1000}}, {}, false),
    };
    std::vector<VoiceVector> cohort;
    for (int i = 0; i < 40; ++i) {
        std::vector<float> values(dimension, 0.0f);
        values[0] = static_cast<float>(0.005 * i);
        values[1] = static_cast<float>(0.004 * i);
        values[12 + static_cast<std::size_t>(i) % 4] = std::sqrt(1.0f - (values[0] * values[0] + values[1] * values[1]));
        cohort.push_back(exact(values));
    }

    const auto run = VoiceMatcher::decideWithTrace(probes, profiles, "fake-synthetic@1#256", MatchPolicy{}, cohort);
    JSONValue::Object decisions;
    for (const auto& [key, decision] : run.decisions) decisions.set(key, decisionJSON(decision));
    JSONValue::Object traces;
    for (const auto& [key, trace] : run.traces) traces.set(key, trace.toJSON());
    const std::string actual =
        JSONValue::object({{"decisions", JSONValue(std::move(decisions))}, {"traces", JSONValue(std::move(traces))}})
            .encoded();

    std::ifstream file(std::string(VOXWELL_SOURCE_DIR) + "/tests/VoxwellCore/voices/fixtures/hand_worked_run.json");
    std::stringstream expected;
    expected << file.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    EXPECT_EQ(actual, text);
}

}  // namespace
}  // namespace voxwell::core
