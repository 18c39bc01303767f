// Runs the real voxwell-mcp binary for black-box tests: pipes on stdin, stdout and stderr, a fresh
// temporary HOME and state folder, environment overrides, and a deadline after which it is killed.
// One test thread drives a process; its own threads collect the output.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace voxwell::test {

/// A fresh temporary folder holding `home` and `state`, removed with the value.
class HelperSandbox {
public:
    HelperSandbox();
    ~HelperSandbox();
    HelperSandbox(const HelperSandbox&) = delete;
    HelperSandbox& operator=(const HelperSandbox&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path state() const { return root_ / "state"; }

private:
    std::filesystem::path root_;
};

struct HelperExit {
    /// The exit status, or none when a signal ended the process.
    std::optional<int> status;
    /// The signal that ended it, or 0.
    int signal = 0;
    /// Killed because the deadline passed.
    bool killed = false;
    std::string out;
    std::string err;
    std::chrono::steady_clock::duration elapsed{};
};

class HelperProcess {
public:
    /// Environment changes on top of this process's own: a value sets, none removes.
    using Environment = std::map<std::string, std::optional<std::string>>;

    /// Starts `executable` with `arguments`; HOME and VOXWELL_MCP_STATE_DIR point into the
    /// sandbox and VOXWELL_MCP_PORT is removed, before `environment` is applied.
    HelperProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                  const HelperSandbox& sandbox, const Environment& environment = {});
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    /// Writes to the helper's stdin; false when the pipe is closed.
    bool write(std::string_view bytes);
    void closeInput();
    /// Closes the reading end of the helper's stdout, as a client that goes away would.
    void closeOutput();

    /// The next line of stdout without its line feed; none when `timeout` passed first or the
    /// output ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);

    /// Closes stdin (unless kept open), waits for the exit until `deadline`, kills the process
    /// after it, and gives everything it wrote (lines already read are not in `out`).
    HelperExit wait(std::chrono::milliseconds deadline, bool closeInputFirst = true);

    std::chrono::steady_clock::time_point startedAt() const { return started_; }
    pid_t pid() const { return pid_; }

private:
    void collect(int fd, std::string& into, bool& ended);

    pid_t pid_ = -1;
    int input_ = -1;
    int outputFd_ = -1;
    std::chrono::steady_clock::time_point started_;
    std::optional<HelperExit> exit_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_, err_;
    std::size_t consumed_ = 0;  // bytes of out_ already handed out by readLine
    bool outEnded_ = false, errEnded_ = false;
    std::thread outReader_, errReader_;
};

}  // namespace voxwell::test
