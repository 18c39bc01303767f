// Sample curation with group scoring on, dimension 256: one insertion into a profile at its
// ceiling, and a merge of as many incoming samples as the profile holds, at 20, 40 and 80 samples.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "VoxwellCore/voices/SampleCurator.h"

namespace {

using namespace voxwell::core;

// Times curation on made-up voices: a seeded generator adds noise to five random base vectors, and
// its samples fill a profile exactly to the policy's ceiling. One run then inserts a single
// sample, the other as many as the profile holds. Inputs are const and prepared outside the loop,
// so each iteration starts from the same full profile.
constexpr std::size_t dimension = 256;

class Samples {
public:
    // The fixed seed gives every run the same samples.
    Samples() : random_(24) {
        for (auto& voice : voices_) {
            voice.resize(dimension);
            for (float& v : voice) v = normal_(random_);
        }
    }
    CuratedSample next(double addedAt) {
        const auto& voice = voices_[random_() % voices_.size()];
        std::vector<float> values(dimension);
        // Noise of 0.7 on coordinates with deviation 1 puts two samples of one voice at a cosine
        // near 1 / 1.49 = 0.67, and samples of different voices near 0, so there are real groups
        // to score.
        for (std::size_t i = 0; i < dimension; ++i) values[i] = voice[i] + 0.7f * normal_(random_);
        voxwell::platform::Uuid id;
        const unsigned n = ++count_;
        // Writes the counter into the last four bytes, highest first, so IDs differ within one
        // generator: 258 becomes 0, 0, 1, 2.
        for (int b = 0; b < 4; ++b) id.bytes[12 + b] = static_cast<std::uint8_t>(n >> (24 - 8 * b));
        const SampleOrigin origins[] = {SampleOrigin::named, SampleOrigin::confirmed, SampleOrigin::strongMatch};
        // Braces evaluate left to right, so the origin is drawn before the last value (5 to 24)
        // and the random sequence stays fixed.
        return CuratedSample{id, *VoiceVector::make(values, dimension), origins[random_() % 3], {addedAt},
                             static_cast<double>(5 + random_() % 20)};
    }
    std::vector<CuratedSample> list(std::size_t n, double from) {
        std::vector<CuratedSample> samples;
        for (std::size_t i = 0; i < n; ++i) samples.push_back(next(from + static_cast<double>(i)));
        return samples;
    }

private:
    std::mt19937 random_;
    std::normal_distribution<float> normal_;
    std::vector<std::vector<float>> voices_ = std::vector<std::vector<float>>(5);
    unsigned count_ = 0;
};

MatchPolicy policyFor(std::size_t samples) {
    MatchPolicy policy;
    policy.sampleCeilingPerChannel = static_cast<std::int64_t>(samples);  // the profile is at its ceiling
    return policy;
}

void BM_InsertAtTheCeiling(benchmark::State& state) {
    Samples samples;
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto existing = samples.list(n, 0);
    // Added at 1000, later than all existing samples, whose times run from 0 to at most 79.
    const auto incoming = samples.next(1000);
    const auto policy = policyFor(n);
    for (auto _ : state) {
        auto result = SampleCurator::insert(incoming, existing, policy);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_InsertAtTheCeiling)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_InsertManyIntoAsMany(benchmark::State& state) {
    Samples samples;
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto existing = samples.list(n, 0);
    const auto incoming = samples.list(n, 1000);
    const auto policy = policyFor(n);
    for (auto _ : state) {
        auto result = SampleCurator::insertMany(incoming, existing, policy);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_InsertManyIntoAsMany)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
