// Test help: signals made by the outside peers (sox, espeak-ng) in a temporary folder, and their
// samples read back through sox as 32-bit floats. Used by one test at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace voxwell::core::testing {

/// A fresh folder under the system's temporary folder, removed with the value.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "voxwell-audio-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// Runs a shell command; a failure fails the test that asked.
inline void run(const std::string& command) {
    const int status = std::system((command + " 2>/dev/null").c_str());
    ASSERT_EQ(status, 0) << command;
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

/// The first channel of an audio file as floats (sox's own conversion: 16-bit s / 32768).
inline std::vector<float> soxSamples(const std::filesystem::path& file) {
    const auto raw = file.string() + ".f32";
    run("sox " + quoted(file) + " -t raw -e floating-point -b 32 -L " + quoted(std::filesystem::path(raw)) + " remix 1");
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    std::filesystem::remove(raw);
    return samples;
}

}  // namespace voxwell::core::testing
