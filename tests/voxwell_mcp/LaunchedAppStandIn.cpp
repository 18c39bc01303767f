// When a copy of this test binary is started as a bundle's app (<name>.app/Contents/MacOS/Voxwell)
// by a helper under test, it stands in for a desktop app that runs but never listens: it notes its
// process id, stays for a while and leaves, before any test runs.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const bool standingIn = [] {
    const char* seconds = std::getenv("VOXWELL_TEST_APP_SECONDS");
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (!seconds || error || !self.ends_with(".app/Contents/MacOS/Voxwell")) return false;
    if (const char* pidFile = std::getenv("VOXWELL_TEST_APP_PIDFILE")) std::ofstream(pidFile) << ::getpid();
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(seconds)));
    std::_Exit(0);
}();

}  // namespace
