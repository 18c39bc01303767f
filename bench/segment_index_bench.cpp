// The speaker segment index on a three-hour recording: 30,000 words against 5,000 segments of
// 8 speakers, as turn building asks it once per word. The full scan is there for comparison only.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "VoxwellCore/transcript/SegmentIndex.h"
#include "VoxwellCore/transcript/TimedWord.h"

namespace {

using namespace voxwell::core;
using namespace voxwell::core::TurnBuilder;

// A synthetic recording is generated in three variants, without long segments or with 60 or 600
// second ones, and the benchmark argument selects one. Apart from the build run, each benchmark
// makes its index before the timed loop and then queries it once for each word. The last two runs
// ask the same midpoint question, one through the index and one by testing all segments, so their
// times compare directly.
constexpr double recordingSeconds = 3 * 3600;
constexpr int wordCount = 30'000;
constexpr int segmentCount = 5'000;
constexpr int speakerCount = 8;

struct Recording {
    std::vector<SpeakerSegment> segments;
    std::vector<TimedWord> words;
};

// longSeconds: the length of every 250th segment (a monologue under cross-talk); 0 for none.
Recording makeRecording(double longSeconds) {
    Recording r;
    // A fixed seed repeats the same recording in every run.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::uniform_int_distribution<int> speaker(1, speakerCount);
    // 2.16 seconds between starts. Ordinary segments last 0.8 to 1.4 steps, about 1.73 to 3.02
    // seconds, so neighbours may overlap or leave a gap.
    const double step = recordingSeconds / segmentCount;
    // With long segments on, every 250th skips its length draw. The 60 and 600 variants therefore
    // share all other random values, while the plain one follows a different sequence after its
    // first start.
    for (int i = 0; i < segmentCount; ++i) {
        // The jitter is at most 0.3 either way, so starts stay in ascending order at least 1.56
        // seconds apart; the first may fall slightly below zero.
        const double start = i * step + jitter(random);
        // Mostly back-to-back stretches with some cross-talk, and now and then a long one that
        // overlaps many later segments (what the running maximum end is for).
        const double length = longSeconds > 0 && i % 250 == 0 ? longSeconds : step * (1.1 + jitter(random));
        r.segments.push_back({"S" + std::to_string(speaker(random)), {start, start + length}, 0.8f});
    }
    std::uniform_real_distribution<double> wordLength(0.15, 0.55);
    // One word every 0.36 seconds, lasting 0.15 to 0.55, so some words run into the next.
    const double wordStep = recordingSeconds / wordCount;
    for (int i = 0; i < wordCount; ++i) {
        const double start = i * wordStep;
        r.words.push_back({"word", {start, start + wordLength(random)}, false});
    }
    return r;
}

// The first call builds all three recordings, before any timed loop. Arguments other than 60 and
// 600 get the plain one.
const Recording& recording(const benchmark::State& state) {
    static const Recording plain = makeRecording(0);
    static const Recording minute = makeRecording(60);
    static const Recording tenMinutes = makeRecording(600);
    switch (state.range(0)) {
        case 60: return minute;
        case 600: return tenMinutes;
        default: return plain;
    }
}

void BM_BuildIndex(benchmark::State& state) {
    const Recording& r = recording(state);
    for (auto _ : state) {
        SegmentIndex index(r.segments);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * segmentCount);
}
BENCHMARK(BM_BuildIndex)->ArgName("longSegment")->Arg(0)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_SpeakerOverlapsPerWord(benchmark::State& state) {
    const Recording& r = recording(state);
    const SegmentIndex index(r.segments);
    // One scratch serves all the words, so storage it holds can be reused instead of being set up
    // for each query.
    SpeakerOverlapScratch scratch;
    for (auto _ : state) {
        double total = 0;
        for (const TimedWord& word : r.words) {
            for (const SpeakerOverlap& overlap : speakerOverlaps(index, word.range.start, word.range.end, scratch)) {
                // Adding up the seconds gives the loop a result that depends on every overlap,
                // which DoNotOptimize then keeps alive.
                total += overlap.seconds;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    // Counted after the timed loop so it adds nothing to the measurement. A run's end is
    // exclusive, so first 10 and last 13 mean three candidates; the average shows how far long
    // segments widen the search.
    std::size_t candidates = 0;
    for (const TimedWord& word : r.words) {
        const SegmentRun run = index.candidates(word.range.start, word.range.end);
        candidates += run.last - run.first;
    }
    state.SetItemsProcessed(state.iterations() * wordCount);
    state.counters["candidates/word"] = static_cast<double>(candidates) / wordCount;
}
BENCHMARK(BM_SpeakerOverlapsPerWord)->ArgName("longSegment")->Arg(0)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_SegmentsContainingPerWord(benchmark::State& state) {
    const Recording& r = recording(state);
    const SegmentIndex index(r.segments);
    for (auto _ : state) {
        std::size_t found = 0;
        for (const TimedWord& word : r.words) {
            // Only counts the hits, so the time is that of the lookup itself.
            index.forEachContaining(word.range.midpoint(), [&](std::size_t) { ++found; });
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * wordCount);
}
BENCHMARK(BM_SegmentsContainingPerWord)->ArgName("longSegment")->Arg(0)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

// What the index saves: every segment tested for every word.
void BM_FullScanPerWordForComparison(benchmark::State& state) {
    const Recording& r = recording(state);
    const SegmentIndex index(r.segments);
    for (auto _ : state) {
        std::size_t found = 0;
        for (const TimedWord& word : r.words) {
            const double t = word.range.midpoint();
            // 30,000 words times 5,000 segments makes 150 million tests per iteration, whatever
            // the segment lengths.
            for (std::size_t p = 0; p < index.size(); ++p) found += index.contains(p, t) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * wordCount);
}
BENCHMARK(BM_FullScanPerWordForComparison)->ArgName("longSegment")->Arg(0)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
