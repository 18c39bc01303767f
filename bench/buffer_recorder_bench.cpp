// The always-on buffer under an hour of capture: 360,000 chunks of 10 ms into the recorder on the
// local disk (segment files, five-second flushes with fsync, free-space checks included), with the
// p99 and worst ingest time and the peak memory growth as counters. Then peaks of the resulting
// one-hour file against `sox f.wav -n stats` reading the same file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "VoxwellCore/audio/BufferRecorder.h"
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WaveformPeaks.h"

namespace {

using namespace voxwell::core;
namespace fs = std::filesystem;

/// A scratch folder on the local disk (beside the benchmark, not a memory-backed /tmp).
fs::path scratch(const std::string& name) {
    const fs::path folder = fs::current_path() / ("voxwell-bench-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    return folder;
}

/// The resident set now, in KiB (from /proc/self/statm).
long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void BM_IngestAnHourOf10msChunks(benchmark::State& state) {
    const fs::path folder = scratch("ingest");
    std::vector<float> chunk(160);
    // Touched in full up front, so that the timings' own pages do not count as the recorder's growth.
    std::vector<double> times(360000, 0.0);
    long growthAfterTenMinutes = 0;
    for (auto _ : state) {
        BufferRecorder recorder(folder);
        long atTenMinutes = 0;
        double host = 0;
        for (int i = 0; i < 360000; ++i) {
            for (std::size_t k = 0; k < chunk.size(); ++k) chunk[k] = static_cast<float>(std::sin((i * 160 + k) * 0.05) * 0.5);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(recorder.ingest(chunk, host, voxwell::platform::Instant{1.8e9 + host + 0.01}));
            times[static_cast<std::size_t>(i)] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            host += 0.01;
            if (i == 60000) atTenMinutes = residentKiB();
        }
        recorder.close();
        growthAfterTenMinutes = residentKiB() - atTenMinutes;
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    state.counters["max_ms"] = times.back();
    // Memory is flat when the resident set grows by nothing over the last fifty minutes.
    state.counters["rss_growth_last50min_KiB"] = static_cast<double>(growthAfterTenMinutes);
}
BENCHMARK(BM_IngestAnHourOf10msChunks)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A one-hour 16 kHz file on the local disk, made once and removed at exit.
struct HourFile {
    fs::path folder = scratch("peaks");
    fs::path path = folder / "hour.wav";

    HourFile() {
        WAVFileWriter writer(path, 16000);
        std::vector<float> block(160000);
        for (int b = 0; b < 360; ++b) {
            for (std::size_t k = 0; k < block.size(); ++k) block[k] = static_cast<float>(std::sin((b * 160000.0 + k) * 0.01) * 0.7);
            writer.append(block);
        }
        writer.finish();
    }
    ~HourFile() { fs::remove_all(folder); }
};

const fs::path& hourFile() {
    static const HourFile file;
    return file.path;
}

void BM_PeaksOfAnHourFile(benchmark::State& state) {
    const fs::path& file = hourFile();
    for (auto _ : state) benchmark::DoNotOptimize(WaveformPeaks::peaks(file, 200));
}
BENCHMARK(BM_PeaksOfAnHourFile)->Unit(benchmark::kMillisecond);

void BM_SoxStatsOfTheSameFile(benchmark::State& state) {
    const std::string command = "sox '" + hourFile().string() + "' -n stats 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sox is not installed");
            break;
        }
    }
}
BENCHMARK(BM_SoxStatsOfTheSameFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
