/*
 * Works out the app's paths from the executable's path alone, by looking at the names of the
 * folders around it, then lets the bundle's Info.plist override the built-in version.
 */
#include "voxwell_app/AppLocation.h"

#include "BuildConfig.h"
#include "platform/Plist.h"

#include <system_error>

namespace voxwell::app {

AppLocation AppLocation::ofExecutable(const std::filesystem::path& executable) {
    AppLocation location;
    location.executable = executable;
    location.version = build::projectVersion;
    const auto macOS = executable.parent_path();
    const auto contents = macOS.parent_path();
    const auto bundle = contents.parent_path();
    const std::string bundleName = bundle.filename().string();
    // The length check rules out a folder named just ".app".
    if (macOS.filename() == "MacOS" && contents.filename() == "Contents" && bundleName.size() > 4 &&
        bundleName.ends_with(".app")) {
        location.bundle = bundle;
        location.helper = contents / "Helpers" / "voxwell-mcp";
        // An unreadable plist or an absent key keeps the build's version.
        if (const auto info = platform::readPlistStrings(contents / "Info.plist")) {
            if (const auto version = info->find("CFBundleShortVersionString"); version != info->end()) {
                location.version = version->second;
            }
        }
    } else {
        location.helper = macOS / "voxwell-mcp";
    }
    return location;
}

AppLocation AppLocation::current() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the link, the executable is guessed to lie in the working directory, so the helper
    // path is derived from there as well.
    if (error) executable = std::filesystem::current_path(error) / "voxwell-app";
    return ofExecutable(executable);
}

}  // namespace voxwell::app
