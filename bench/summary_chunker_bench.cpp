// Chunking a long transcript with a cheap token counter: a 3-hour conversation is about 30,000
// lines and 300,000 words. Time should grow linearly, with about one counter call per chunk
// (reported as the counter "calls/chunk").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VoxwellCore/summaries/TranscriptChunker.h"

namespace {

using voxwell::core::SummaryInput;
using voxwell::core::TranscriptChunker;

std::vector<SummaryInput::Line> transcript(std::int64_t lineCount) {
    static const char* words[] = {"so", "we", "should", "look", "at", "the", "budget", "numbers", "again", "today."};
    static const char* speakers[] = {"Ann", "Bob", "Chlo\u00E9"};
    std::vector<SummaryInput::Line> lines;
    lines.reserve(static_cast<std::size_t>(lineCount));
    for (std::int64_t i = 0; i < lineCount; ++i) {
        std::string text;
        for (int w = 0; w < 10; ++w) {
            if (w > 0) text += ' ';
            text += words[(i + w) % 10];
        }
        lines.push_back({speakers[i % 3], text});
    }
    return lines;
}

void BM_ChunkTranscript(benchmark::State& state) {
    const auto lines = transcript(state.range(0));
    std::int64_t calls = 0;
    std::size_t chunks = 0;
    // Counts four bytes as one token, rounded down, so a 52-byte line is 13. It takes constant
    // time, which leaves the chunker's own work to be measured.
    const TranscriptChunker::TokenCounter counter = [&](const std::string& text) {
        ++calls;
        return static_cast<std::int64_t>(text.size() / 4);
    };
    for (auto _ : state) {
        // Reset on each pass, so that calls and chunks both describe the last pass and their ratio
        // doesn't grow with the number of iterations.
        calls = 0;
        TranscriptChunker chunker;
        const auto result = chunker.chunk(lines, 2000, counter);
        chunks = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["chunks"] = static_cast<double>(chunks);
    state.counters["calls/chunk"] = static_cast<double>(calls) / static_cast<double>(chunks);
    state.SetComplexityN(state.range(0));
}

// The tenfold step in lines makes growth faster than linear show up against the fitted line.
BENCHMARK(BM_ChunkTranscript)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
