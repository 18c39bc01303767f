// The repetition guard on answer-sized texts: one check of a 6,000-character answer (no hit, so
// both checks run in full), and watching an answer that grows over 1,500 elements, each checked in
// full as a generator would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/summaries/RepetitionGuard.h"

namespace {

using voxwell::core::RepetitionGuard;

/// Varied sentences that never repeat: about `characters` long.
std::string answer(std::size_t characters) {
    static const char* words[] = {"the", "team", "agreed", "to", "review", "budget", "figures", "before", "Friday",
                                  "and", "Ann", "will", "send", "notes", "caf\u00E9", "3.5"};
    std::string text;
    for (std::size_t i = 0; text.size() < characters; ++i) {
        text += words[(i * 7 + i / 16) % 16];
        text += (i % 11 == 10) ? ". " : " ";
        if (i % 23 == 22) text += std::to_string(i) + ". ";
    }
    text.resize(characters);
    return text;
}

void BM_CheckAnswer(benchmark::State& state) {
    const std::string text = answer(static_cast<std::size_t>(state.range(0)));
    const RepetitionGuard guard = RepetitionGuard::standard();
    if (guard.check(text)) state.SkipWithError("the answer repeats itself");
    for (auto _ : state) benchmark::DoNotOptimize(guard.check(text));
    state.SetComplexityN(state.range(0));
}

void BM_WatchGrowingAnswer(benchmark::State& state) {
    const std::string full = answer(6000);
    const auto elements = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> stream;
    for (std::size_t i = 1; i <= elements; ++i) stream.push_back(full.substr(0, full.size() * i / elements));
    const RepetitionGuard guard = RepetitionGuard::standard();
    if (guard.check(full)) state.SkipWithError("the answer repeats itself");
    for (auto _ : state) {
        std::size_t next = 0;
        const auto watched = guard.watch([&]() -> std::optional<std::string> {
            if (next == stream.size()) return std::nullopt;
            return stream[next++];
        });
        benchmark::DoNotOptimize(watched.text.data());
    }
}

BENCHMARK(BM_CheckAnswer)->Arg(600)->Arg(6000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_WatchGrowingAnswer)->Arg(1500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
