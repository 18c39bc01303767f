// What the audio tests share: a temporary folder, whole-file reads and writes, and running the
// outside peers (sox, soxi, sndfile-info, espeak-ng) through the shell. One test thread at a time.
#pragma once

#include "platform/Bytes.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace voxwell::core::test {

namespace fs = std::filesystem;

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "voxwell-audio-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline platform::Bytes readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return platform::Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const fs::path& path, const platform::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ToolResult {
    int status = -1;
    std::string output;  // standard output only
};

/// Runs a shell command and collects its standard output.
inline ToolResult runTool(const std::string& command) {
    ToolResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool toolExists(const std::string& name) {
    return runTool("command -v " + name + " >/dev/null 2>&1").status == 0;
}

#define VOXWELL_NEEDS_TOOL(name) \
    if (!::voxwell::core::test::toolExists(name)) GTEST_SKIP() << name << " is not installed (scripts/setup.sh)"

inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

inline fs::path fixture(const std::string& name) {
    return fs::path(VOXWELL_SOURCE_DIR) / "tests/VoxwellCore/audio/fixtures" / name;
}

/// Runs `body` in a forked child and answers its exit status (or 128 + signal).
inline int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace voxwell::core::test
