// Reads property-list files (XML or binary) such as a bundle's Info.plist, over libplist.
// Stateless functions: any thread may call them.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace voxwell::platform {

/// The string values at the top level of a property list whose root is a dictionary, by key.
/// Values of other types are left out. Nothing when the file cannot be read, is larger than
/// 1 MiB, or is not a property list with a dictionary at its root.
std::optional<std::map<std::string, std::string, std::less<>>> readPlistStrings(
    const std::filesystem::path& file);

}  // namespace voxwell::platform
