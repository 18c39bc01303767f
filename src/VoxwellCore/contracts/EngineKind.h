// Which speech engine is in use: the on-device engine or the simulated one of tests.
// Plain values and pure functions: any thread.
#pragma once

#include <optional>
#include <string_view>

namespace voxwell::core {

enum class EngineKind { rillet, fake };

std::string_view rawValue(EngineKind kind);
/// Exact, case-sensitive; any other text gives no value.
std::optional<EngineKind> parseEngineKind(std::string_view text);

}  // namespace voxwell::core
