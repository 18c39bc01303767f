/*
 * These tests run the launcher against throwaway bundles in a temporary folder and watch the real
 * processes that result. The launch test installs a shell script as the app; it writes down its
 * own process state, which the test then reads back and compares. The other tests cover a missing
 * app, a failing launch and the search for a running copy. Processes start and end asynchronously,
 * so their effects are polled for with a time limit.
 */
#include "voxwell_mcp/WorkspaceLauncher.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace voxwell::mcp {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Polls `done` every few milliseconds until it holds or `limit` passed.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds limit = 5s) {
    // The steady clock keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it gets at least one try, and one more after
    // the final sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class WorkspaceLauncherTest : public ::testing::Test {
protected:
    fs::path folder;
    // Unique per run, so that no other test's process is taken for ours.
    const std::string bundleID = "test.voxwell.launcher." + std::to_string(::getpid());

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "launcher-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Resolves symbolic links in the temporary path, so that bundle paths have the form the
        // kernel reports for a running executable.
        folder = fs::canonical(pattern);
    }
    void TearDown() override { fs::remove_all(folder); }

    /// <name>.app with an Info.plist naming the executable "Voxwell"; returns the bundle folder.
    fs::path makeBundle(const std::string& name, const std::string& identifier) {
        const fs::path bundle = folder / (name + ".app");
        // The executable itself is not created: each test adds its own or relies on its absence.
        fs::create_directories(bundle / "Contents" / "MacOS");
        std::ofstream(bundle / "Contents" / "Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
            << "<key>CFBundleIdentifier</key><string>" << identifier << "</string>"
            << "<key>CFBundleExecutable</key><string>Voxwell</string></dict></plist>";
        return bundle;
    }
    static fs::path executableOf(const fs::path& bundle) { return bundle / "Contents" / "MacOS" / "Voxwell"; }
};

TEST_F(WorkspaceLauncherTest, WithoutAnAppItCannotLaunchAndSaysNothing) {
    const WorkspaceLauncher launcher(std::nullopt, bundleID);
    EXPECT_FALSE(launcher.canLaunch());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(launcher.launch());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(WorkspaceLauncherTest, LaunchesTheBundleDetachedFromTheHelper) {
    const fs::path bundle = makeBundle("Voxwell", bundleID);
    const fs::path report = folder / "report";
    // A descriptor of the helper without close-on-exec: the app must not get it all the same.
    // (High up, where the probing shell opens nothing of its own.)
    const int zero = ::open("/dev/zero", O_RDONLY);
    // F_DUPFD picks the lowest free number from 77 up and leaves close-on-exec off on the copy, so
    // a plain exec would hand it on.
    const int leaked = ::fcntl(zero, F_DUPFD, 77);
    ::close(zero);
    ASSERT_GE(leaked, 77);
    {
        // The inner block closes the script before the launch, because Linux refuses to execute a
        // file that is still open for writing. In the script, field 6 of the stat file is the
        // session; splitting at spaces works because the process name "Voxwell" contains none.
        std::ofstream script(executableOf(bundle));
        // Each probe runs before the report is opened, so that it sees the app's own descriptors.
        script
            << "#!/bin/sh\n"
            << "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)\n"
            << "other=$(readlink /proc/$$/fd/" << leaked << " || echo none)\n"
            << "session=$(cut -d' ' -f6 /proc/$$/stat); ignored=$(grep SigIgn /proc/$$/status | cut -f2)\n"
            << "printf '%s\\n' \"$$\" \"$session\" \"$in\" \"$out\" \"$err\" \"$other\" \"$(pwd)\" "
               "\"$ignored\""
            << " > '" << report.string() << ".tmp'\n"
            << "mv '" << report.string() << ".tmp' '" << report.string() << "'\n";
    }
    fs::permissions(executableOf(bundle), fs::perms::owner_all);

    // Unlike a handler, an ignored signal stays ignored across exec, so the app would inherit this
    // unless the launch resets it.
    std::signal(SIGPIPE, SIG_IGN);  // as the helper does at start-up
    const WorkspaceLauncher launcher(bundle, bundleID);
    EXPECT_TRUE(launcher.canLaunch());
    ::testing::internal::CaptureStderr();
    // The result is kept and asserted only after the capture has ended and the descriptor is
    // closed, since a failing ASSERT returns at once and would skip both.
    const bool launched = launcher.launch();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "voxwell-mcp: launching Voxwell\n");
    ::close(leaked);
    ASSERT_TRUE(launched);

    // The script renames the finished report into place, so once the file exists it is complete.
    ASSERT_TRUE(eventually([&] { return fs::exists(report); }));
    std::istringstream lines(readFile(report));
    std::string pid, session, in, out, err, other, cwd, ignored;
    // The lines are read in the order in which the script prints them.
    std::getline(lines, pid);
    std::getline(lines, session);
    std::getline(lines, in);
    std::getline(lines, out);
    std::getline(lines, err);
    std::getline(lines, other);
    std::getline(lines, cwd);
    std::getline(lines, ignored);
    EXPECT_EQ(session, pid) << "the app leads a session of its own";
    EXPECT_EQ(in, "/dev/null");
    EXPECT_EQ(out, "/dev/null");
    EXPECT_EQ(err, "/dev/null");
    // The script prints "none" when readlink fails, which means the app has no descriptor of that
    // number.
    EXPECT_EQ(other, "none");
    EXPECT_EQ(cwd, "/");
    // SIGPIPE, which the helper ignores, is back to its default in the app (bit 13 - 1).
    EXPECT_EQ(std::stoull(ignored, nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << ignored;
    // The ended child is reaped, not left a zombie.
    EXPECT_TRUE(eventually([&] { return !fs::exists("/proc/" + pid); }));
}

TEST_F(WorkspaceLauncherTest, AFailingOpenWritesBothNotes) {
    // The first bundle has a property list but no executable; the second path was never created.
    const fs::path withoutExecutable = makeBundle("Voxwell", bundleID);
    const fs::path removed = folder / "Gone.app";
    for (const auto& bundle : {withoutExecutable, removed}) {
        SCOPED_TRACE(bundle.string());
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(WorkspaceLauncher(bundle, bundleID).launch());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "voxwell-mcp: launching Voxwell\nvoxwell-mcp: launch failed\n");
    }
}

TEST_F(WorkspaceLauncherTest, FindsARunningCopyOfTheAppByItsBundleIdentifier) {
    const fs::path installed = makeBundle("Voxwell", bundleID);
    const fs::path otherCopy = makeBundle("Copy", bundleID);
    const fs::path stranger = makeBundle("Stranger", bundleID + ".other");
    // Real binaries rather than scripts, because for a script /proc/<pid>/exe names the shell and
    // not the file in the bundle. The installed bundle gets no executable, so only the other copy
    // can be found.
    for (const auto& bundle : {otherCopy, stranger}) fs::copy_file("/bin/sleep", executableOf(bundle));

    const WorkspaceLauncher launcher(installed, bundleID);
    EXPECT_FALSE(launcher.isRunning());
    // The 30 seconds bound how long the process lingers if the test stops before the kill below.
    const auto strangerPid = platform::spawnDetached(executableOf(stranger), {"30"});
    ASSERT_TRUE(strangerPid);
    // A process of another bundle identifier is not the app.
    std::this_thread::sleep_for(20ms);
    // Without the pause the stranger might not have reached its exec yet, and the negative result
    // would prove little.
    EXPECT_FALSE(launcher.isRunning());

    const auto pid = platform::spawnDetached(executableOf(otherCopy), {"30"});
    ASSERT_TRUE(pid);
    EXPECT_TRUE(eventually([&] { return launcher.isRunning(); }));
    // The search goes by identifier, so it works even for a launcher that has no bundle to start.
    EXPECT_TRUE(WorkspaceLauncher(std::nullopt, bundleID).isRunning());

    ::kill(*pid, SIGTERM);
    ::kill(*strangerPid, SIGTERM);
    // Polled because a signalled process takes a moment to disappear.
    EXPECT_TRUE(eventually([&] { return !launcher.isRunning(); }));
}

}  // namespace
}  // namespace voxwell::mcp
