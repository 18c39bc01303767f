#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace voxwell::platform {
namespace {

// RAII for the spawn attribute objects, so every early return frees them.
struct FileActions {
    posix_spawn_file_actions_t value;
    FileActions() { posix_spawn_file_actions_init(&value); }
    ~FileActions() { posix_spawn_file_actions_destroy(&value); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};
struct SpawnAttributes {
    posix_spawnattr_t value;
    SpawnAttributes() { posix_spawnattr_init(&value); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

bool isDecimal(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::optional<pid_t> spawnDetached(const std::filesystem::path& executable,
                                   const std::vector<std::string>& arguments) {
    FileActions actions;
    // The child must never hold this process's standard output: that is the MCP channel.
    auto* fa = &actions.value;
    if (posix_spawn_file_actions_addopen(fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_addopen(fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
        posix_spawn_file_actions_addopen(fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
        posix_spawn_file_actions_addchdir_np(fa, "/") != 0) {
        return std::nullopt;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors opened without close-on-exec (by a library, say) must not reach the app either.
    if (posix_spawn_file_actions_addclosefrom_np(fa, STDERR_FILENO + 1) != 0) return std::nullopt;
#endif

    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    // Dispositions this process ignores (SIGPIPE) would otherwise survive the exec.
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    if (posix_spawnattr_setflags(&attributes.value, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETSIGDEF) != 0 ||
        posix_spawnattr_setsigmask(&attributes.value, &none) != 0 ||
        posix_spawnattr_setsigdefault(&attributes.value, &all) != 0) {
        return std::nullopt;
    }

    const std::string path = executable.string();
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    // glibc reports a failed exec here as the error, so a missing program is no success.
    if (posix_spawn(&child, path.c_str(), fa, &attributes.value, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    try {
        std::thread([child] {
            while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child still runs, and is left for init once this process ends.
    }
    return child;
}

std::vector<std::filesystem::path> runningExecutablesOfUser() {
    std::vector<std::filesystem::path> executables;
    const uid_t user = getuid();
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc", error);
    if (error) return executables;
    // Incremented by hand: a range-for would throw when a process vanishes mid-scan.
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error) break;
        const auto& entry = *entries;
        const std::string name = entry.path().filename().string();
        if (!isDecimal(name)) continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != user) continue;
        std::error_code linkError;
        auto target = std::filesystem::read_symlink(entry.path() / "exe", linkError).string();
        if (linkError || target.empty()) continue;
        constexpr std::string_view deleted = " (deleted)";
        if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
        executables.emplace_back(std::move(target));
    }
    return executables;
}

}  // namespace voxwell::platform
