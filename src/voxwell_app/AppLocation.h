// Where the running stand-in app lies: its executable, the app bundle around it when it runs from
// one (<name>.app/Contents/MacOS/<executable>), the helper it offers to Claude and its version.
// Read once at start-up; a plain value afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace voxwell::app {

struct AppLocation {
    std::filesystem::path executable;
    std::optional<std::filesystem::path> bundle;
    /// Contents/Helpers/voxwell-mcp of the bundle, else voxwell-mcp beside the executable.
    std::filesystem::path helper;
    /// The bundle's CFBundleShortVersionString, else the build's version.
    std::string version;

    static AppLocation ofExecutable(const std::filesystem::path& executable);
    /// The running process's own executable.
    static AppLocation current();
};

}  // namespace voxwell::app
