// Starting a program detached from this process, and listing the programs this user runs.
// Stateless functions: any thread may call them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace voxwell::platform {

/// Starts `executable` (no shell, no path search) with `arguments` after argv[0], in a session of
/// its own, in the folder "/", with standard input, output and error on /dev/null, default signal
/// handling and an empty signal mask, and no other descriptor of this process; it gets this
/// process's environment. Answers the child's process id, or nothing when it could not be started
/// (the executable is missing or cannot be run). A background thread reaps the child when it ends.
std::optional<pid_t> spawnDetached(const std::filesystem::path& executable,
                                   const std::vector<std::string>& arguments = {});

/// The executables of the running processes of this process's real user, as the kernel resolved
/// them (a file replaced since its start without its " (deleted)" mark). Processes that end or
/// cannot be read meanwhile are left out.
std::vector<std::filesystem::path> runningExecutablesOfUser();

}  // namespace voxwell::platform
