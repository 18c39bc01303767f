// A program of its own, started by LaunchConfigProcessTest with the launch of LaunchConfigChild.h:
// current() in a real process, compared with parse of the same inputs. Its result is the test's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "VoxwellCore/config/LaunchConfig.h"
#include "platform/ProcessInfo.h"
#include "LaunchConfigChild.h"

namespace voxwell::core {
namespace {

TEST(LaunchConfigChild, ReadsItsOwnLaunch) {
    const std::vector<std::string> arguments = platform::ProcessInfo::arguments();
    LaunchConfig::Environment scrubbed = test::launchConfigChildEnvironment;
    scrubbed["VOXWELL_CHANNEL"] = "Caf\uFFFD";
    EXPECT_EQ(platform::ProcessInfo::environment(), scrubbed);
    EXPECT_EQ(platform::ProcessInfo::environment(platform::ProcessInfo::Bytes::raw),
              test::launchConfigChildEnvironment);
    ASSERT_GE(arguments.size(), 3u);
    EXPECT_EQ(arguments.back(), test::launchConfigChildSwitch);

    const LaunchConfig expected =
        LaunchConfig::parse({"/elsewhere", std::string(test::launchConfigChildSwitch)}, scrubbed);
    EXPECT_TRUE(LaunchConfig::current() == expected);
    EXPECT_EQ(expected.channel, "caf\uFFFD");
    EXPECT_EQ(expected.mcpTestPort, 4100);
    EXPECT_TRUE(expected.mcpOn);

    // Nothing is kept between calls.
    ::setenv("VOXWELL_MCP", "off", 1);
    EXPECT_FALSE(LaunchConfig::current().mcpOn);
}

}  // namespace
}  // namespace voxwell::core
