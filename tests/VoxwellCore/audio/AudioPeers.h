// The echo and attribution tests' use of the shared audio test support: peer commands that must
// succeed, and a file's samples read back through sox as 32-bit floats. One test thread at a time.
#pragma once

#include <cstring>
#include <vector>

#include "AudioTestSupport.h"

namespace voxwell::core::testing {

using test::TemporaryFolder;
using test::quoted;

/// Runs a shell command; a failure fails the test that asked.
inline void run(const std::string& command) {
    const auto result = test::runTool(command + " 2>/dev/null");
    ASSERT_EQ(result.status, 0) << command;
}

/// The first channel of an audio file as floats (sox's own conversion: 16-bit s / 32768).
inline std::vector<float> soxSamples(const std::filesystem::path& file) {
    const std::filesystem::path raw = file.string() + ".f32";
    run("sox " + quoted(file) + " -t raw -e floating-point -b 32 -L " + quoted(raw) + " remix 1");
    const auto bytes = test::readAll(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    std::filesystem::remove(raw);
    return samples;
}

}  // namespace voxwell::core::testing
