/*
 * Runs a program as a child process with its own home directory and lets a test talk to it over
 * pipes. The constructor spawns it and starts two threads that keep draining its output and error
 * pipes, so that it does not block on a full one. They share their buffers with readLine() and
 * wait() under one mutex and announce new data through a condition variable. wait() ends the
 * exchange: it reaps the child, joins the threads and keeps the result, and the destructor calls
 * it if the test did not.
 */
#include "support/HelperProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace voxwell::test {
namespace fs = std::filesystem;

HelperSandbox::HelperSandbox() {
    // mkdtemp writes the chosen name over the X's in place, so the string must be writable.
    std::string pattern = (fs::temp_directory_path() / "voxwell-helper-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = fs::canonical(pattern);
    fs::create_directories(home());
}

// The iterator yields a directory before entering it, so owner rights are added by the time
// increment() opens it. Failures go to an error code because a destructor must not throw.
HelperSandbox::~HelperSandbox() {
    std::error_code error;
    // A test may have taken permissions away; give them back so that everything goes.
    for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(root_, error);
}

HelperProcess::HelperProcess(const fs::path& executable, const std::vector<std::string>& arguments,
                             const HelperSandbox& sandbox, const Environment& environment) {
    // A write to a helper that has already exited then fails instead of ending the test.
    static const bool ignoringSIGPIPE = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignoringSIGPIPE;
    // Later steps win: the inherited environment first, then the sandbox's settings, then the
    // caller's entries, which may replace any of these or, when they hold no value, remove the
    // variable.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos) variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    variables["HOME"] = sandbox.home().string();
    variables["VOXWELL_MCP_STATE_DIR"] = sandbox.state().string();
    variables.erase("VOXWELL_MCP_PORT");
    for (const auto& [name, value] : environment) {
        if (value) variables[name] = *value;
        else variables.erase(name);
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
    // These pointers refer into envText, so that vector must be complete before they are taken;
    // another push_back could move the strings. argText and argv follow the same rule.
    std::vector<char*> envp;
    for (auto& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);

    std::vector<std::string> argText{executable.string()};
    argText.insert(argText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : argText) argv.push_back(text.data());
    argv.push_back(nullptr);

    int in[2], out[2], err[2];
    // O_CLOEXEC closes these descriptors in the child at exec, while the copies dup2 makes stay
    // open. Without it the child would hold in[1], the write end of its own input, and never see
    // end of file there.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child starts with default signal handling, whatever the test runner set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The two signal sets above count only with these flags. Ignored signals stay ignored across
    // exec, so the helper would otherwise inherit SIG_IGN for SIGPIPE.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    started_ = std::chrono::steady_clock::now();
    const int result = ::posix_spawn(&pid_, argText[0].c_str(), &actions, &attributes, argv.data(), envp.data());
    // The child has its own copies now, so the parent lets go of the child's pipe ends; while it
    // held out[1] or err[1], the readers would never reach end of file.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (result != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("posix_spawn failed");
    }
    input_ = in[1];
    outputFd_ = out[0];
    const int errFd = err[0];
    outReader_ = std::thread([this] { collect(outputFd_, out_, outEnded_); });
    errReader_ = std::thread([this, errFd] {
        collect(errFd, err_, errEnded_);
        ::close(errFd);
    });
}

// Zero time means one look at the child and then SIGKILL if it still runs. The joins in wait() are
// needed too, as destroying a joinable std::thread ends the program.
HelperProcess::~HelperProcess() {
    if (!exit_) (void)wait(std::chrono::milliseconds(0));
}

void HelperProcess::collect(int fd, std::string& into, bool& ended) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // The lock is taken only after read() returns, so a reader waiting for output does not
        // hold up readLine().
        std::lock_guard lock(mutex_);
        if (count <= 0) {
            ended = true;
            changed_.notify_all();
            return;
        }
        into.append(buffer, std::size_t(count));
        changed_.notify_all();
    }
}

// A pipe may take only part of the bytes, so the loop sends the rest. When this returns false,
// some bytes may already have gone out.
bool HelperProcess::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (input_ < 0) return false;
        const ssize_t count = ::write(input_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(std::size_t(count));
    }
    return true;
}

void HelperProcess::closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

void HelperProcess::closeOutput() {
    // The reader thread may be blocked in read(), so the descriptor is not closed under it: dup2
    // puts /dev/null in its place. The pipe's read end goes away once that read returns (at the
    // helper's next write at the latest); every later write of the helper then fails.
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::dup2(null, outputFd_);
    ::close(null);
}

// consumed_ marks the end of the lines handed out. With "ab", a newline and "cd" received, the
// first call returns "ab" and sets consumed_ to 3; the next returns nothing on timeout or end of
// output and leaves "cd" for wait().
std::optional<std::string> HelperProcess::readLine(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::size_t feed = std::string::npos;
    changed_.wait_for(lock, timeout, [&] {
        feed = out_.find('\n', consumed_);
        return feed != std::string::npos || outEnded_;
    });
    if (feed == std::string::npos) feed = out_.find('\n', consumed_);
    if (feed == std::string::npos) return std::nullopt;
    std::string line = out_.substr(consumed_, feed - consumed_);
    consumed_ = feed + 1;
    return line;
}

HelperExit HelperProcess::wait(std::chrono::milliseconds deadline, bool closeInputFirst) {
    // A child can be reaped only once, so later calls return the stored result.
    if (exit_) return *exit_;
    if (closeInputFirst) closeInput();
    HelperExit result;
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            result.killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.elapsed = std::chrono::steady_clock::now() - started_;
    closeInput();
    // Children of the helper (a launched app) may hold the pipes; the readers stop at the
    // helper's own end when nothing else has them.
    outReader_.join();
    errReader_.join();
    ::close(outputFd_);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    std::lock_guard lock(mutex_);
    // Lines already returned by readLine() are left out here, while err holds everything.
    result.out = out_.substr(consumed_);
    result.err = err_;
    exit_ = result;
    return result;
}

}  // namespace voxwell::test
