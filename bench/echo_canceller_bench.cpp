// Echo cancelling of a recorded call, ours against libspeexdsp's echo canceller as a reference.
// The scene, made once with espeak-ng, sox and python3 (fixed seeds): voice A from the computer
// (far), voice B at the microphone (near), in 50 s scenes of 20 s far-only, 15 s double-talk and
// 15 s near-only; the echo is the far voice through a room response of a 30 ms direct path and an
// 80 ms tail (sox fir), plus white noise at −60 dBFS. Counters:
//   erleAll, erleAfter5s: 10·log10(Σ(mic − near − noise)² / Σ(cleaned − near − noise)²) over the
//     far-only 20 ms frames (all, and from 5 s on);
//   sdr: 10·log10(Σ(near + noise)² / Σ(cleaned − near − noise)²) over the frames where near speaks;
//   rtf: seconds of work per second of audio; peakMiB: the cleaning process's peak resident memory.
// The one-hour run of the file-level cleaning is made only with VOXWELL_ECHO_BENCH_HOUR=1.
#include <benchmark/benchmark.h>

#include <speex/speex_echo.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "VoxwellCore/audio/EchoCanceller.h"
#include "VoxwellCore/audio/EchoCancellerFiles.h"
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVHeaderInfo.h"

namespace {

namespace fs = std::filesystem;
using namespace voxwell::core;

constexpr std::int64_t rate = 16000;
constexpr double sceneSeconds = 50;
constexpr double farOnlyEnd = 20;   // far-only: [0, 20) of each scene
constexpr double nearStart = 20;    // near speaks from here to the scene's end
constexpr double doubleTalkEnd = 35;

void shell(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

/// The files of one length of the scene, made once per process.
struct Scene {
    fs::path far, near, noise, mic;
    std::int64_t frames;
};

/// The scene's files, removed at exit.
struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "voxwell-echo-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& folder() {
    static const Folder made;
    return made.path;
}

void makeOneScene() {
    const fs::path& d = folder();
    const auto f = [&](const char* name) { return q(d / name); };
    shell("espeak-ng -v en-us -s 160 -w " + f("a.raw.wav") +
          " 'The quarterly numbers look good, and we should ship the new release on Monday morning. "
          "Marketing wants the launch notes by Friday, and the support team needs a short summary of every change. "
          "I will send the draft tonight so that everybody can read it before the meeting. "
          "Please check the figures for the second region, they looked a little low to me.'");
    shell("espeak-ng -v en-gb -p 70 -s 150 -w " + f("b.raw.wav") +
          " 'I agree with that, but the testing plan still needs another full week of careful work. "
          "We found two problems in the upload path yesterday, and one of them loses data when the network drops. "
          "I would rather move the date than ship something we have to pull back a day later.'");
    // Far: A for 35 s (far-only and double-talk), silence after. Near: silence for 20 s, B after.
    shell("sox -D " + f("a.raw.wav") + " -r 16000 -b 16 " + f("a.wav") + " gain -n -4 repeat 3 trim 0 35 pad 0 15");
    shell("sox -D " + f("b.raw.wav") + " -r 16000 -b 16 " + f("b.wav") + " gain -n -8 repeat 3 trim 0 30 pad 20 0");
    // The room: a 30 ms direct path at 0.35 and an 80 ms decaying tail, led by length − 1 zeros so
    // that sox's fir (which advances by (taps − 1) / 2) gives a causal response.
    shell("python3 -c \"import random,math\nrandom.seed(27)\nh=[0.0]*1760\nh[480]=0.35\n"
          "for k in range(1,1280): h[480+k]=0.12*math.exp(-k/320.0)*random.gauss(0,1)\n"
          "open('" + (d / "room.txt").string() + "','w').write(' '.join(['0']*1759+[repr(x) for x in h]))\"");
}

Scene makeScene(int scenes) {
    static bool once = (makeOneScene(), true);
    (void)once;
    const fs::path& d = folder();
    const std::string tag = std::to_string(scenes);
    Scene s{d / ("far" + tag + ".wav"), d / ("near" + tag + ".wav"), d / ("noise" + tag + ".wav"),
            d / ("mic" + tag + ".wav"), static_cast<std::int64_t>(scenes * sceneSeconds * rate)};
    if (fs::exists(s.mic)) return s;
    const std::string repeat = " repeat " + std::to_string(scenes - 1);
    shell("sox -D " + q(d / "a.wav") + " " + q(s.far) + repeat);
    shell("sox -D " + q(d / "b.wav") + " " + q(s.near) + repeat);
    // White noise of RMS 10^(−60/20): uniform noise of amplitude √3 × 0.001.
    shell("sox -D -R -n -r 16000 -b 16 -c 1 " + q(s.noise) + " synth " + std::to_string(scenes * sceneSeconds) +
          " whitenoise vol 0.0017320508");
    const fs::path echo = d / ("echo" + tag + ".wav");
    shell("sox -D " + q(s.far) + " " + q(echo) + " fir " + q(d / "room.txt"));
    shell("sox -D -m -v 1 " + q(echo) + " -v 1 " + q(s.near) + " -v 1 " + q(s.noise) + " " + q(s.mic));
    fs::remove(echo);
    // No clipping: the mix peaks below full scale.
    shell("sox " + q(s.mic) + " -n stats 2>&1 | awk '/Pk lev dB/ {exit !($4 < -0.5)}'");
    return s;
}

std::vector<float> samplesOf(const fs::path& file) {
    const auto info = WAVHeaderInfo::read(file);
    return EchoCanceller::readFrames(file, info, 0, EchoCanceller::totalFrames(info));
}

struct Quality {
    double erleAll, erleAfter5s, sdr;
};

Quality quality(const Scene& scene, const std::vector<float>& cleaned) {
    const auto mic = samplesOf(scene.mic);
    const auto near = samplesOf(scene.near);
    const auto noise = samplesOf(scene.noise);
    const std::size_t frame = rate / 50;
    double echoIn = 0, echoOut = 0, echoIn5 = 0, echoOut5 = 0, wanted = 0, distortion = 0;
    for (std::size_t p = 0; p + frame <= cleaned.size(); p += frame) {
        const double t = std::fmod(static_cast<double>(p) / rate, sceneSeconds);
        double in = 0, out = 0, target = 0, nearEnergy = 0;
        for (std::size_t i = p; i < p + frame; ++i) {
            const double clean = double(near[i]) + noise[i];
            in += (mic[i] - clean) * (mic[i] - clean);
            out += (cleaned[i] - clean) * (cleaned[i] - clean);
            target += clean * clean;
            nearEnergy += double(near[i]) * near[i];
        }
        if (t < farOnlyEnd) {
            echoIn += in;
            echoOut += out;
            if (static_cast<double>(p) / rate >= 5) {
                echoIn5 += in;
                echoOut5 += out;
            }
        } else if (t >= nearStart && nearEnergy / frame > 1e-5) {
            wanted += target;
            distortion += out;
        }
    }
    return {10 * std::log10(echoIn / echoOut), 10 * std::log10(echoIn5 / echoOut5),
            10 * std::log10(wanted / distortion)};
}

void report(benchmark::State& state, const Quality& q, double seconds, double audioSeconds) {
    state.counters["erleAll"] = q.erleAll;
    state.counters["erleAfter5s"] = q.erleAfter5s;
    state.counters["sdr"] = q.sdr;
    state.counters["rtf"] = seconds / audioSeconds;
}

/// The file-level cleaning in a child process, so that its peak memory is its own.
void fileLevelClean(benchmark::State& state, int scenes) {
    const Scene scene = makeScene(scenes);
    const fs::path out = folder() / ("clean" + std::to_string(scenes) + ".wav");
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
        const pid_t child = fork();
        if (child == 0) {
            const auto start = std::chrono::steady_clock::now();
            EchoCanceller::clean(scene.mic, scene.far, out, EchoCancellerPolicy::defaultPolicy(), 300);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            (void)!write(pipeEnds[1], &seconds, sizeof seconds);
            _exit(0);
        }
        close(pipeEnds[1]);
        double seconds = 0;
        (void)!read(pipeEnds[0], &seconds, sizeof seconds);
        close(pipeEnds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        state.SetIterationTime(seconds);
        const auto cleaned = samplesOf(out);
        report(state, quality(scene, cleaned), seconds, scenes * sceneSeconds);
        state.counters["peakMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}

void BM_EchoCancellerFile10Minutes(benchmark::State& state) { fileLevelClean(state, 12); }
BENCHMARK(BM_EchoCancellerFile10Minutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_EchoCancellerFile60Minutes(benchmark::State& state) { fileLevelClean(state, 72); }
// Only when asked: the hour takes minutes.
const bool hourRegistered = std::getenv("VOXWELL_ECHO_BENCH_HOUR") &&
                            benchmark::RegisterBenchmark("BM_EchoCancellerFile60Minutes", BM_EchoCancellerFile60Minutes)
                                ->Iterations(1)
                                ->UseManualTime()
                                ->Unit(benchmark::kSecond);

/// libspeexdsp on the same 10 minutes: 10 ms frames, a 2048-tap (128 ms) filter.
void BM_SpeexReference10Minutes(benchmark::State& state) {
    const Scene scene = makeScene(12);
    const auto mic = samplesOf(scene.mic);
    const auto far = samplesOf(scene.far);
    constexpr int frame = 160;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SpeexEchoState* echo = speex_echo_state_init(frame, 2048);
        int sampleRate = rate;
        speex_echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &sampleRate);
        std::vector<float> cleaned(mic.size(), 0.0f);
        std::vector<spx_int16_t> in(frame), ref(frame), out(frame);
        for (std::size_t p = 0; p + frame <= mic.size(); p += frame) {
            for (int i = 0; i < frame; ++i) {
                in[i] = static_cast<spx_int16_t>(std::lround(mic[p + i] * 32768.0f));
                ref[i] = static_cast<spx_int16_t>(std::lround(far[p + i] * 32768.0f));
            }
            speex_echo_cancellation(echo, in.data(), ref.data(), out.data());
            for (int i = 0; i < frame; ++i) cleaned[p + i] = out[i] / 32768.0f;
        }
        speex_echo_state_destroy(echo);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        report(state, quality(scene, cleaned), seconds, 12 * sceneSeconds);
    }
}
BENCHMARK(BM_SpeexReference10Minutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

/// The in-memory cleaning of one 50 s scene, for the same figures without the file layer.
void BM_EchoCancellerInMemoryScene(benchmark::State& state) {
    const Scene scene = makeScene(1);
    const auto mic = samplesOf(scene.mic);
    const auto far = samplesOf(scene.far);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto out = EchoCanceller::clean(mic, far, rate, EchoCancellerPolicy::defaultPolicy());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        report(state, quality(scene, out.cleaned), seconds, sceneSeconds);
        state.counters["delayMs"] = out.report.delaySeconds.value_or(-1) * 1000;
    }
}
BENCHMARK(BM_EchoCancellerInMemoryScene)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
