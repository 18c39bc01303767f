/*
 * Starts the app from its bundle folder and detects a running copy by looking at the user's
 * processes. Both sides rest on Info.plist: launch reads the executable's name from the bundle it
 * was given, while isRunning works back from each process path to a bundle and compares that
 * bundle's plist with bundleID_. The running copy may therefore lie in another folder than
 * appURL_. No result is cached, so each call reads the plists afresh.
 */
#include "voxwell_mcp/WorkspaceLauncher.h"

#include "platform/Descriptor.h"
#include "platform/Plist.h"
#include "platform/Process.h"

#include <string_view>
#include <unistd.h>
#include <utility>

namespace voxwell::mcp {
namespace {

std::filesystem::path infoPlist(const std::filesystem::path& bundle) {
    return bundle / "Contents" / "Info.plist";
}

// A bundle names its executable by a plain file name inside Contents/MacOS; anything that
// could reach out of that folder is refused.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The bundle folder of an executable at <name>.app/Contents/MacOS/<file>, if it lies in one.
std::optional<std::filesystem::path> bundleOfExecutable(const std::filesystem::path& executable) {
    // For "/opt/V.app/Contents/MacOS/V" the three parents end in MacOS, Contents and V.app, and
    // the last is returned.
    const auto macOS = executable.parent_path();
    const auto contents = macOS.parent_path();
    const auto bundle = contents.parent_path();
    const std::string bundleName = bundle.filename().string();
    if (macOS.filename() != "MacOS" || contents.filename() != "Contents" ||
        bundleName.size() < 5 || !bundleName.ends_with(".app")) {
        return std::nullopt;
    }
    return bundle;
}

// Notes go to standard error because standard output carries the MCP replies. A failed write is
// ignored, so it cannot change the outcome of a launch.
void note(std::string_view line) { (void)platform::writeAll(STDERR_FILENO, line); }

}  // namespace

WorkspaceLauncher::WorkspaceLauncher(std::optional<std::filesystem::path> appURL,
                                     std::string bundleID)
    : appURL_(std::move(appURL)), bundleID_(std::move(bundleID)) {}

bool WorkspaceLauncher::canLaunch() const { return appURL_.has_value(); }

bool WorkspaceLauncher::isRunning() const {
    for (const auto& executable : platform::runningExecutablesOfUser()) {
        const auto bundle = bundleOfExecutable(executable);
        if (!bundle) continue;
        const auto info = platform::readPlistStrings(infoPlist(*bundle));
        if (!info) continue;
        const auto identifier = info->find("CFBundleIdentifier");
        const auto name = info->find("CFBundleExecutable");
        // The identifier alone is not enough: another program in the same Contents/MacOS folder
        // shares the plist, so the file name must also match CFBundleExecutable.
        if (identifier != info->end() && identifier->second == bundleID_ && name != info->end() &&
            name->second == executable.filename().string()) {
            return true;
        }
    }
    return false;
}

bool WorkspaceLauncher::launch() const {
    if (!appURL_) return false;
    note("voxwell-mcp: launching Voxwell\n");
    // Stays false when the plist cannot be read, the key is absent, the name is refused or the
    // spawn fails, so these cases share one failure note.
    bool started = false;
    if (const auto info = platform::readPlistStrings(infoPlist(*appURL_))) {
        const auto name = info->find("CFBundleExecutable");
        // The check must come before the path is joined: appending an absolute name with "/" would
        // replace the bundle path altogether.
        if (name != info->end() && isPlainFileName(name->second)) {
            started = platform::spawnDetached(*appURL_ / "Contents" / "MacOS" / name->second)
                          .has_value();
        }
    }
    if (!started) note("voxwell-mcp: launch failed\n");
    return started;
}

}  // namespace voxwell::mcp
