// The helper as a Claude app meets it: from process start to the initialize reply, and one
// tools/list round trip over the pipes of a running helper.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const std::string initialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","clientInfo":{"name":"claude-code"}}})"
    "\n";
const std::string toolsList = R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\n";

// A helper on pipes, with its state folder and port pointed where nothing is touched.
class Helper {
public:
    Helper() {
        ::setenv("VOXWELL_MCP_STATE_DIR", "/nonexistent/voxwell-bench", 1);
        ::setenv("VOXWELL_MCP_PORT", "1", 1);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(VOXWELL_MCP_EXE), nullptr};
        if (::posix_spawn(&pid_, VOXWELL_MCP_EXE, &actions, nullptr, argv, environ) != 0) {
            throw std::runtime_error("spawn");
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Helper() {
        ::close(input_);
        ::close(output_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    void send(const std::string& line) {
        if (::write(input_, line.data(), line.size()) != ssize_t(line.size())) throw std::runtime_error("write");
    }
    /// Reads until one whole reply line has arrived.
    void awaitLine() {
        for (;;) {
            const auto feed = pending_.find('\n');
            if (feed != std::string::npos) {
                pending_.erase(0, feed + 1);
                return;
            }
            char buffer[65536];
            const ssize_t count = ::read(output_, buffer, sizeof buffer);
            if (count <= 0) throw std::runtime_error("helper output ended");
            pending_.append(buffer, std::size_t(count));
        }
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
};

void BM_StartToInitializeReply(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Helper helper;
        helper.send(initialize);
        helper.awaitLine();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartToInitializeReply)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ToolsListRoundTrip(benchmark::State& state) {
    Helper helper;
    helper.send(initialize);
    helper.awaitLine();
    for (auto _ : state) {
        helper.send(toolsList);
        helper.awaitLine();
    }
}
// Wall time: the helper's work happens in another process, so this process's CPU time says nothing.
BENCHMARK(BM_ToolsListRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
