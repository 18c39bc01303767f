/*
 * Maps the engine kinds to texts and back.
 */
#include "VoxwellCore/contracts/EngineKind.h"

#include <array>

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

// Any kind other than `rillet` reads as "fake", including one added later.
std::string_view rawValue(EngineKind kind) { return kind == EngineKind::rillet ? "rillet" : "fake"; }

std::optional<EngineKind> parseEngineKind(std::string_view text) {
    return caseWithRawValue(std::array{EngineKind::rillet, EngineKind::fake}, text);
}

}  // namespace voxwell::core
