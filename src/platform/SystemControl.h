// Text-valued system controls by name, as the BSD sysctl gives them, read here from Linux's own
// files: "hw.model" from the DMI product name (else the device-tree model), any other name from
// /proc/sys. Stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::platform {

/// The control's text: up to its first NUL byte, with trailing line breaks removed and ill-formed
/// UTF-8 replaced; nothing on any failure or for an empty text. `root` stands for "/" (tests point
/// it at a folder of their own).
std::optional<std::string> sysctlString(std::string_view name, const std::filesystem::path& root = "/");

}  // namespace voxwell::platform
