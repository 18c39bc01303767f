// TurnBuilder::build on a long synthetic conversation: four speakers taking turns of ten words,
// with cross-talk and a backchannel now and then. Sizes grow tenfold; the time should too
// (linear in words plus segments), not a hundredfold (words times segments).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/TurnBuilder.h"

namespace {

using voxwell::core::SpeakerSegment;
using voxwell::core::TimedWord;
using voxwell::core::TimeRange;

struct Input {
    std::vector<TimedWord> words;
    std::vector<SpeakerSegment> segments;
};

Input conversation(std::int64_t segmentCount) {
    static const char* keys[] = {"S1", "S2", "S3", "S10"};
    Input input;
    input.words.reserve(static_cast<std::size_t>(segmentCount) * 10);
    input.segments.reserve(static_cast<std::size_t>(segmentCount));
    double t = 0;
    for (std::int64_t s = 0; s < segmentCount; ++s) {
        const double start = t;
        for (int w = 0; w < 10; ++w, t += 0.4) {
            input.words.push_back({w == 9 ? "again." : "word", TimeRange(t, t + 0.32), false});
        }
        // Every seventh turn runs 0.3 s into the next one; every eleventh ends early.
        const double end = s % 7 == 0 ? t + 0.3 : s % 11 == 0 ? t - 1.0 : t;
        input.segments.push_back({keys[s % 4], TimeRange(start - 0.05, end), 0.9f});
        t += 0.5;
    }
    return input;
}

void BM_TurnBuilderBuild(benchmark::State& state) {
    const Input input = conversation(state.range(0));
    for (auto _ : state) {
        auto turns = voxwell::core::TurnBuilder::build(input.words, input.segments);
        benchmark::DoNotOptimize(turns);
    }
    state.SetComplexityN(static_cast<std::int64_t>(input.words.size()));
    state.counters["words"] = static_cast<double>(input.words.size());
    state.counters["segments"] = static_cast<double>(input.segments.size());
}

// 1,000 / 10,000 segments with 10,000 / 100,000 words.
BENCHMARK(BM_TurnBuilderBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
