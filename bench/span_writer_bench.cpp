// Saving from the always-on buffer: a full hour (60 one-minute segments, 57,600,000 frames) written
// by the span writer, against sox joining the same segments into one file. The counter
// peak_heap_KiB is the most heap the save held at once (counted by the operator new below): the
// writer holds at most 1 MiB of audio, whatever the plan's length.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "VoxwellCore/audio/BufferIndex.h"
#include "VoxwellCore/audio/SegmentName.h"
#include "VoxwellCore/audio/SpanPlanner.h"
#include "VoxwellCore/audio/SpanWriter.h"
#include "VoxwellCore/audio/WAVFileWriter.h"

namespace {

std::atomic<std::int64_t> liveBytes = 0;
std::atomic<std::int64_t> peakBytes = 0;

}  // namespace

// Heap accounting by the allocator's own block sizes. GCC cannot see that this operator new and
// delete are the replaced pair, and would warn at every inlined free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const std::int64_t live = liveBytes += static_cast<std::int64_t>(::malloc_usable_size(block));
    std::int64_t peak = peakBytes;
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block;
}
void operator delete(void* pointer) noexcept {
    if (pointer == nullptr) return;
    liveBytes -= static_cast<std::int64_t>(::malloc_usable_size(pointer));
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

using namespace voxwell::core;
namespace fs = std::filesystem;
using voxwell::platform::Instant;

constexpr double start = 1'800'000'000.0;


/// An hour of segments on the local disk (beside the benchmark, not in a memory-backed /tmp).
struct HourBuffer {
    fs::path folder = fs::current_path() / ("voxwell-bench-span-" + std::to_string(::getpid()));
    fs::path buffer = folder / "buffer";
    std::vector<BufferSegment> segments;

    HourBuffer() {
        std::vector<float> samples(960000);
        for (int k = 0; k < 60; ++k) {
            for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin((k * 960000.0 + i) * 0.002) * 0.6);
            const Instant segmentStart{start + 60.0 * k};
            WAVFileWriter writer(buffer / SegmentName::make(segmentStart, "0a1b2c3d", k), 16000);
            writer.append(samples);
            writer.finish();
        }
        segments = BufferIndex::scan(buffer).segments;
    }
    ~HourBuffer() { fs::remove_all(folder); }
};

const HourBuffer& hour() {
    static const HourBuffer buffer;
    return buffer;
}

void BM_SaveAFullHour(benchmark::State& state) {
    const HourBuffer& buffer = hour();
    const auto plan = SpanPlanner::plan(buffer.segments, Instant{start}, Instant{start + 3600});
    const fs::path output = buffer.folder / "saved.wav";
    std::int64_t held = 0;
    for (auto _ : state) {
        const std::int64_t before = liveBytes;
        peakBytes = before;
        benchmark::DoNotOptimize(SpanWriter::write(*plan, buffer.buffer, output));
        held = std::max(held, peakBytes - before);
    }
    state.counters["frames"] = static_cast<double>(plan->audioFrames());
    state.counters["peak_heap_KiB"] = static_cast<double>(held) / 1024.0;
}
BENCHMARK(BM_SaveAFullHour)->Unit(benchmark::kMillisecond);

void BM_SoxJoinsTheSameHour(benchmark::State& state) {
    const HourBuffer& buffer = hour();
    std::string command = "sox -D";
    for (const BufferSegment& segment : buffer.segments) command += " '" + (buffer.buffer / segment.name).string() + "'";
    command += " '" + (buffer.folder / "sox.wav").string() + "' 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sox is not installed");
            break;
        }
    }
}
BENCHMARK(BM_SoxJoinsTheSameHour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
