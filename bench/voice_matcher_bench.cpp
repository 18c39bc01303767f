// A match run of a busy recording: 10 speakers against 50 profiles of 16 samples on two channels
// with sample ids (group scoring on), a cohort of 300 voices, dimension 256. Beside it, as many
// bare 256-value cosines as the run computes: the run should cost little more than its cosines.
// And sample grouping of one channel at 20, 40 and 80 samples, to see how it grows.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "VoxwellCore/voices/EmbeddingModelID.h"
#include "VoxwellCore/voices/GroupScoring.h"
#include "VoxwellCore/voices/SampleGrouping.h"
#include "VoxwellCore/voices/VoiceMatcher.h"

namespace {

using namespace voxwell::core;
using voxwell::platform::Uuid;

// Draws synthetic voices from one seeded engine, so repeated runs of a build time the same vectors
// and the order of the draws is part of the data. Two benchmarks share one Scene: one times the
// real match run, the other a loop of plain cosines whose length cosinesOfARun derives from that
// scene. The third makes its own items and times grouping alone. Setup and counting stay outside
// the timed loops.
constexpr std::size_t dimension = 256;

class Voices {
public:
    explicit Voices(unsigned seed) : random_(seed) {}
    // Adds normal noise scaled by spread to each value. Centre values have variance 1, so two
    // voices of spread 0.5 around one centre have a cosine near 1 / (1 + 0.25) = 0.8. The centre
    // must hold 256 values.
    VoiceVector around(const std::vector<float>& centre, float spread) {
        std::vector<float> values(dimension);
        for (std::size_t i = 0; i < dimension; ++i) values[i] = centre[i] + spread * normal_(random_);
        return *VoiceVector::make(values, static_cast<std::int64_t>(dimension));
    }
    std::vector<float> centre() {
        std::vector<float> values(dimension);
        for (float& v : values) v = normal_(random_);
        return values;
    }
    unsigned next() { return static_cast<unsigned>(random_()); }

private:
    std::mt19937 random_;
    std::normal_distribution<float> normal_;
};

// Writes n big-endian into the last four bytes, so different numbers give different ids: 1000 is
// 0x3E8, which puts 0x03 in byte 14 and 0xE8 in byte 15.
Uuid idOf(unsigned n) {
    Uuid id;
    for (int i = 0; i < 4; ++i) id.bytes[12 + i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
    return id;
}

struct Scene {
    std::vector<SpeakerProbe> probes;
    std::vector<ProfileCandidate> profiles;
    std::vector<VoiceVector> cohort;
};

Scene makeScene() {
    Voices voices(2026);
    Scene scene;
    std::vector<std::vector<float>> people;
    // People 0 to 49 get profiles; the cohort is drawn from 50 to 59 alone, so it holds no
    // profiled voice.
    for (int p = 0; p < 60; ++p) people.push_back(voices.centre());
    const std::string channels[] = {"mac", "ipad"};
    for (unsigned p = 0; p < 50; ++p) {
        std::vector<VoiceVector> samples;
        std::vector<bool> trusted;
        ProfileCandidate::Channels sampleChannels;
        std::vector<Uuid> ids;
        std::vector<std::int64_t> times;
        for (unsigned s = 0; s < 16; ++s) {
            samples.push_back(voices.around(people[p], 0.5f));
            trusted.push_back(s % 5 != 4);
            sampleChannels.push_back(channels[s % 2]);
            // Sample ids run from 1000 to 1000 + 49 * 16 + 15 = 1799, clear of the profile ids 1
            // to 50.
            ids.push_back(idOf(1000 + p * 16 + s));
            times.push_back(s);
        }
        scene.profiles.emplace_back(idOf(p + 1), "P", samples, trusted, sampleChannels,
                                    std::vector<VoiceVector>{voices.around(people[(p + 7) % 60], 1.0f)},
                                    EmbeddingModelID::fake().key(), true, false, ids, times);
    }
    for (unsigned k = 0; k < 10; ++k) {
        // Speakers are people 0, 5 and so on to 45, so each has a profile to match.
        scene.probes.push_back({"S" + std::to_string(k), voices.around(people[k * 5], 0.4f), 30, {},
                                channels[k % 2], false});
    }
    for (int c = 0; c < 300; ++c) scene.cohort.push_back(voices.around(people[50 + c % 10], 1.0f));
    return scene;
}

const Scene& scene() {
    // Initialised on the first call only, so the library's repeated calls of a benchmark do not
    // rebuild it.
    static const Scene s = makeScene();
    return s;
}

// The cosines a run computes, counted from the same inputs: the per-profile cohorts, then per
// speaker its cohort statistics and per profile its samples, negatives, cohort maximum, groups
// (built once per profile and channel) and group scores.
std::size_t cosinesOfARun(const Scene& s, const MatchPolicy& policy) {
    std::size_t count = 0;
    std::vector<std::size_t> cohortSizes;
    for (const auto& profile : s.profiles) {
        // For one profile this is 300 * 16 = 4800, so 240000 for all 50.
        count += s.cohort.size() * profile.samples().size();
        cohortSizes.push_back(VoiceMatcher::profileCohort(profile, s.cohort, policy).size());
    }
    std::set<std::pair<std::size_t, std::string>> grouped;
    for (const auto& probe : s.probes) {
        count += s.cohort.size();
        for (std::size_t p = 0; p < s.profiles.size(); ++p) {
            const auto& profile = s.profiles[p];
            count += profile.samples().size() + profile.negatives().size() + cohortSizes[p];
            const auto groups = GroupScoring::groups(profile, probe.channel, dimension, policy);
            // The insert succeeds only for a new pair of profile and channel, so this cost is
            // added 100 times, not once for each of the 500 speaker and profile pairs.
            if (grouped.insert({p, *probe.channel}).second) {
                std::size_t members = 0;
                for (const auto& g : *groups) members += g.memberIDs.size();
                // Eight members add 8 * 9 / 2 = 36 for the table and 8 for closeness, 44 in all.
                count += members * (members + 1) / 2 + members;  // cosine table, closeness
            }
            for (const auto& g : *groups) {
                count += g.memberIDs.size() + 1;
                // A group of one costs its two cosines plus one for each other sample of the
                // profile: 2 + 15 = 17.
                if (g.memberIDs.size() == 1) count += profile.samples().size() - 1;
            }
        }
    }
    return count;
}

void BM_DecideWithTrace(benchmark::State& state) {
    const auto& s = scene();
    const MatchPolicy policy;
    for (auto _ : state) {
        auto run = VoiceMatcher::decideWithTrace(s.probes, s.profiles, EmbeddingModelID::fake().key(), policy, s.cohort);
        benchmark::DoNotOptimize(run);
    }
    state.counters["cosines"] = static_cast<double>(cosinesOfARun(s, policy));
}
BENCHMARK(BM_DecideWithTrace)->Unit(benchmark::kMillisecond);

void BM_BareCosinesOfARun(benchmark::State& state) {
    const auto& s = scene();
    // Must be the policy of the match run, or the two counts could differ and the times would not
    // compare.
    const std::size_t count = cosinesOfARun(s, MatchPolicy{});
    const auto& a = s.probes[0].vector.value();
    const auto& b = s.cohort;
    for (auto _ : state) {
        float sum = 0;
        // Summing uses each result, so the optimiser cannot drop the calls.
        for (std::size_t i = 0; i < count; ++i) sum += VoiceVector::cosine(a, b[i % b.size()]);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cosines"] = static_cast<double>(count);
}
BENCHMARK(BM_BareCosinesOfARun)->Unit(benchmark::kMillisecond);

void BM_SampleGrouping(benchmark::State& state) {
    Voices voices(7);
    std::vector<std::vector<float>> people;
    for (int p = 0; p < 4; ++p) people.push_back(voices.centre());
    std::vector<SampleGrouping::Item> items;
    for (int i = 0; i < state.range(0); ++i) {
        // Braces evaluate left to right, so the id is drawn before the voice. With the fixed seed,
        // the 20 samples are also the first 20 of the larger sets.
        items.push_back({idOf(voices.next()), voices.around(people[static_cast<std::size_t>(i) % 4], 0.6f), "", i});
    }
    const auto policy = SampleGroupPolicy::defaultPolicy();
    for (auto _ : state) {
        auto groups = SampleGrouping::group(items, dimension, policy);
        benchmark::DoNotOptimize(groups);
    }
}
// The size doubles at each step, so quadratic cost shows as about four times the time.
BENCHMARK(BM_SampleGrouping)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
