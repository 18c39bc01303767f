// The microphone permission as the platform reports it. Plain values and pure functions: any thread.
#pragma once

#include <optional>
#include <string_view>

namespace voxwell::core {

enum class MicPermission { undetermined, granted, denied };

std::string_view rawValue(MicPermission permission);
/// Exact, case-sensitive; any other text gives no value.
std::optional<MicPermission> parseMicPermission(std::string_view text);

}  // namespace voxwell::core
