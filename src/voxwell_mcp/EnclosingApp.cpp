/*
 * Finds the path of the running binary, decides from the text of that path whether it sits in an
 * app bundle, and looks up single keys in the bundle's Info.plist. main passes executablePath's
 * result to locate, then the folder it gets back to appVersion and bundleIdentifier. A missing
 * plist or key comes back as an empty optional, so main chooses its own default.
 */
#include "voxwell_mcp/EnclosingApp.h"

#include "platform/Plist.h"

#include <vector>

namespace voxwell::mcp::EnclosingApp {
namespace {

std::optional<std::string> infoString(const std::filesystem::path& app, std::string_view key) {
    const auto info = platform::readPlistStrings(app / "Contents" / "Info.plist");
    if (!info) return std::nullopt;
    const auto value = info->find(key);
    if (value == info->end()) return std::nullopt;
    return value->second;
}

}  // namespace

std::optional<std::filesystem::path> locate(const std::filesystem::path& executable) {
    const std::filesystem::path standard = executable.lexically_normal();
    std::vector<std::string> components;
    for (const auto& part : standard) components.push_back(part.string());
    // More than four parts are required, so a folder must precede the bundle:
    // "/V.app/Contents/Helpers/voxwell-mcp" gives five with the root and passes, while the same
    // path without the leading slash gives four and is refused.
    if (components.size() <= 4) return std::nullopt;
    const auto n = components.size();
    const std::string& bundle = components[n - 4];
    // The length test refuses a folder named just ".app".
    if (components[n - 1] != "voxwell-mcp" || components[n - 2] != "Helpers" || components[n - 3] != "Contents" ||
        bundle.size() < 5 || !bundle.ends_with(".app")) {
        return std::nullopt;
    }
    return standard.parent_path().parent_path().parent_path();
}

std::optional<std::string> appVersion(const std::filesystem::path& app) {
    return infoString(app, "CFBundleShortVersionString");
}

std::optional<std::string> bundleIdentifier(const std::filesystem::path& app) {
    return infoString(app, "CFBundleIdentifier");
}

std::filesystem::path executablePath(const char* argumentZero) {
    std::error_code error;
    // The kernel's name for the running file, links already resolved.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && path.is_absolute()) return path;
    if (!argumentZero) return {};
    path = std::filesystem::weakly_canonical(std::filesystem::absolute(argumentZero, error), error);
    return error ? std::filesystem::path(argumentZero) : path;
}

}  // namespace voxwell::mcp::EnclosingApp
