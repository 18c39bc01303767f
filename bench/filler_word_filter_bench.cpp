// FillerWordFilter::cleanLine on ordinary transcript lines and on two shapes that once took
// quadratic time: a long run of commas before a filler with a stop, and a long word followed by
// many fillers. Sizes grow tenfold; the time should too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "VoxwellCore/transcript/FillerWordFilter.h"

namespace {

using voxwell::core::FillerWordFilter::cleanLine;

std::string speech(std::int64_t words) {
    static const char* pattern[] = {"so,", "um,", "we", "start", "the", "review", "uh...", "today."};
    std::string line;
    for (std::int64_t i = 0; i < words; ++i) {
        if (i > 0) line += ' ';
        line += pattern[i % 8];
    }
    return line;
}

void BM_CleanLineSpeech(benchmark::State& state) {
    const std::string line = speech(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(cleanLine(line));
    state.SetComplexityN(state.range(0));
}

void BM_CleanLineCommasBeforeStop(benchmark::State& state) {
    const std::string line = std::string(static_cast<std::size_t>(state.range(0)), ',') + " um.";
    for (auto _ : state) benchmark::DoNotOptimize(cleanLine(line));
    state.SetComplexityN(state.range(0));
}

void BM_CleanLineFillersAfterLongWord(benchmark::State& state) {
    std::string line(static_cast<std::size_t>(state.range(0)), 'x');
    for (std::int64_t i = 0; i < state.range(0); ++i) line += " um";
    for (auto _ : state) benchmark::DoNotOptimize(cleanLine(line));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_CleanLineSpeech)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanLineCommasBeforeStop)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanLineFillersAfterLongWord)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
