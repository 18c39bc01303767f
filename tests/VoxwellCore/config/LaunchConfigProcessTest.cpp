// current() in a real process: this test executable starts itself under `env -i` with chosen
// arguments and variables, and the child compares what it reads with parse of the same inputs.
#include "VoxwellCore/config/LaunchConfig.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/ProcessInfo.h"
#include "support/HelperProcess.h"

namespace voxwell::core {
namespace {

constexpr std::string_view childMarker = "-launchConfigChild";

const LaunchConfig::Environment childEnvironment{
    {"VOXWELL_MCP", " on"},
    {"VOXWELL_MCP_TEST_PORT", "+4100"},
    {"VOXWELL_CHANNEL", "Caf\xff"},  // not UTF-8: read as U+FFFD
    {"VOXWELL_SERVER_APPS", "mlx,ollama"},
    {"VOXWELL_COMPLETING_HOLD", "3"},
    {"EMPTY", ""},
};

TEST(LaunchConfigProcess, ChildReadsItsOwnLaunch) {
    const std::vector<std::string> arguments = platform::ProcessInfo::arguments();
    if (std::find(arguments.begin(), arguments.end(), childMarker) == arguments.end()) {
        GTEST_SKIP() << "run by CurrentReadsTheProcess";
    }
    LaunchConfig::Environment scrubbed = childEnvironment;
    scrubbed["VOXWELL_CHANNEL"] = "Caf\uFFFD";
    EXPECT_EQ(platform::ProcessInfo::environment(), scrubbed);
    EXPECT_EQ(platform::ProcessInfo::environment(platform::ProcessInfo::Bytes::raw), childEnvironment);
    ASSERT_GE(arguments.size(), 3u);
    EXPECT_EQ(arguments.back(), "-uiTesting");

    const LaunchConfig expected = LaunchConfig::parse({"/elsewhere", "-uiTesting"}, scrubbed);
    EXPECT_TRUE(LaunchConfig::current() == expected);
    EXPECT_EQ(expected.channel, "caf\uFFFD");
    EXPECT_EQ(expected.mcpTestPort, 4100);
    EXPECT_TRUE(expected.mcpOn);

    // Nothing is kept between calls.
    ::setenv("VOXWELL_MCP", "off", 1);
    EXPECT_FALSE(LaunchConfig::current().mcpOn);
}

TEST(LaunchConfigProcess, CurrentReadsTheProcess) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> arguments{"-i"};
    for (const auto& [name, value] : childEnvironment) arguments.push_back(name + "=" + value);
    arguments.insert(arguments.end(), {self.string(), "--gtest_filter=LaunchConfigProcess.ChildReadsItsOwnLaunch",
                                       std::string(childMarker), "-uiTesting"});
    test::HelperSandbox sandbox;
    test::HelperProcess child("/usr/bin/env", arguments, sandbox);
    const test::HelperExit exit = child.wait(std::chrono::seconds(30));
    EXPECT_EQ(exit.status, 0) << exit.out << exit.err;
    EXPECT_NE(exit.out.find("[  PASSED  ] 1 test"), std::string::npos) << exit.out;
    EXPECT_EQ(exit.out.find("SKIPPED"), std::string::npos) << exit.out;
}

}  // namespace
}  // namespace voxwell::core
