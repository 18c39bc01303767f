// The stand-in app as a helper that launches it meets it: from spawning voxwell-app on a library
// folder to its "listening on" line, for a library of one recording and of sixty. A helper waits a
// few seconds for the app to listen, so the time must not grow with the library. The app's peak
// resident memory (VmHWM) is reported beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Built beside the helper.
#ifdef VOXWELL_APP_EXE
const fs::path appExecutable = VOXWELL_APP_EXE;
#else
const fs::path appExecutable = fs::path(VOXWELL_MCP_EXE).parent_path() / "voxwell-app";
#endif

const fs::path samples = fs::path(VOXWELL_SOURCE_DIR) / "samples" / "library";
constexpr const char* sampleID = "6F1C2D3E-4A5B-4C6D-8E7F-0A1B2C3D4E5F";
constexpr const char* sampleTranscript = "coffee-with-priya.transcript.json";

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("the sample recording lacks " + from);
    text.replace(at, from.size(), to);
}

/// A temporary folder with a library of `count` copies of a sample recording, each with its own id
/// and its own transcript file, and a state folder the app makes on its first start.
class Sandbox {
public:
    explicit Sandbox(int count) {
        std::string pattern = (fs::temp_directory_path() / "voxwell-app-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        root_ = pattern;
        fs::create_directory(library());
        const std::string record = contentOf(samples / "coffee-with-priya.recording.json");
        const std::string transcript = contentOf(samples / sampleTranscript);
        for (int i = 0; i < count; ++i) {
            char id[40];
            std::snprintf(id, sizeof id, "6F1C2D3E-4A5B-4C6D-8E7F-%012X", static_cast<unsigned>(i));
            const std::string name = "r" + std::to_string(i);
            std::string copy = record;
            replaceOnce(copy, sampleID, id);
            replaceOnce(copy, sampleTranscript, name + ".transcript.json");
            std::ofstream(library() / (name + ".recording.json"), std::ios::binary) << copy;
            std::ofstream(library() / (name + ".transcript.json"), std::ios::binary) << transcript;
        }
    }
    ~Sandbox() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    fs::path library() const { return root_ / "library"; }
    fs::path state() const { return root_ / "state"; }

private:
    fs::path root_;
};

/// The app without a console (standard input is /dev/null, as when a helper launches it) on a port
/// the system chooses; stopped with SIGTERM when the value goes away.
class App {
public:
    explicit App(const Sandbox& sandbox) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string library = sandbox.library().string();
        const std::string state = sandbox.state().string();
        const std::string executable = appExecutable.string();
        char* argv[] = {const_cast<char*>(executable.c_str()),
                        const_cast<char*>("--library"),
                        const_cast<char*>(library.c_str()),
                        const_cast<char*>("--state"),
                        const_cast<char*>(state.c_str()),
                        const_cast<char*>("--port"),
                        const_cast<char*>("0"),
                        nullptr};
        const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            throw std::runtime_error("cannot start " + executable);
        }
        output_ = out[0];
    }
    ~App() {
        ::kill(pid_, SIGTERM);
        ::close(output_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Reads the app's output until it says it listens.
    void awaitListening() {
        std::string seen;
        for (;;) {
            if (seen.find("listening on ") != std::string::npos && seen.find('\n') != std::string::npos) return;
            char buffer[4096];
            const ssize_t count = ::read(output_, buffer, sizeof buffer);
            if (count <= 0) throw std::runtime_error("voxwell-app ended before it listened: " + seen);
            seen.append(buffer, static_cast<std::size_t>(count));
        }
    }

    /// The most resident memory the process has had, in bytes; 0 when the system does not say.
    double peakResidentBytes() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) * 1024;  // in kB
        }
        return 0;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

void BM_SpawnToListening(benchmark::State& state) {
    const Sandbox sandbox(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        try {
            const auto start = std::chrono::steady_clock::now();
            App app(sandbox);
            app.awaitListening();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            peak += app.peakResidentBytes();
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            break;
        }
    }
    state.counters["peak_memory"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations,
                                                       benchmark::Counter::kIs1024);
}
// The argument is the number of recordings in the library.
BENCHMARK(BM_SpawnToListening)->Arg(1)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
