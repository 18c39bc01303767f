// Finds the desktop app's bundle around the helper (<name>.app/Contents/Helpers/voxwell-mcp) and
// reads what start-up needs from its Info.plist. Stateless functions; any thread may call them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace voxwell::mcp::EnclosingApp {

/// The ".app" folder that holds the executable at Contents/Helpers/voxwell-mcp, after "." and ".."
/// are removed from the path; none when the executable lies anywhere else. Links are not resolved
/// here: the caller resolves them first.
std::optional<std::filesystem::path> locate(const std::filesystem::path& executable);

/// The bundle's CFBundleShortVersionString, when it is a text.
std::optional<std::string> appVersion(const std::filesystem::path& app);
/// The bundle's CFBundleIdentifier, when it is a text.
std::optional<std::string> bundleIdentifier(const std::filesystem::path& app);

/// The path of the running executable with its links resolved, else `argumentZero` resolved.
std::filesystem::path executablePath(const char* argumentZero);

}  // namespace voxwell::mcp::EnclosingApp
