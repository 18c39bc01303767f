#include "VoxwellCore/contracts/EngineKind.h"

namespace voxwell::core {

std::string_view rawValue(EngineKind kind) { return kind == EngineKind::rillet ? "rillet" : "fake"; }

std::optional<EngineKind> parseEngineKind(std::string_view text) {
    if (text == "rillet") return EngineKind::rillet;
    if (text == "fake") return EngineKind::fake;
    return std::nullopt;
}

}  // namespace voxwell::core
