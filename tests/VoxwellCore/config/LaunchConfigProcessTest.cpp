// current() in a real process: LaunchConfigChild, a program of its own, is started under `env -i`
// with chosen arguments and variables, and compares what it reads with parse of the same inputs.
#include <gtest/gtest.h>

#include <filesystem>

#include "LaunchConfigChild.h"
#include "support/HelperProcess.h"

namespace voxwell::core {
namespace {

TEST(LaunchConfigProcess, CurrentReadsTheProcess) {
    const std::filesystem::path child = std::filesystem::path(VOXWELL_BINARY_DIR) / "LaunchConfigChild";
    std::vector<std::string> arguments{"-i"};
    for (const auto& [name, value] : test::launchConfigChildEnvironment) arguments.push_back(name + "=" + value);
    // --gtest_color=no keeps the output plain to search, and is an argument the launch record ignores.
    arguments.insert(arguments.end(),
                     {child.string(), "--gtest_color=no", std::string(test::launchConfigChildSwitch)});
    voxwell::test::HelperSandbox sandbox;
    voxwell::test::HelperProcess process("/usr/bin/env", arguments, sandbox);
    const voxwell::test::HelperExit exit = process.wait(std::chrono::seconds(30));
    EXPECT_EQ(exit.status, 0) << exit.out << exit.err;
    EXPECT_NE(exit.out.find("[  PASSED  ] 1 test"), std::string::npos) << exit.out;
    EXPECT_EQ(exit.out.find("SKIPPED"), std::string::npos) << exit.out;
}

}  // namespace
}  // namespace voxwell::core
