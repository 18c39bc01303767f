/*
 * Gives each engine error kind the fixed text that EngineError's constructors pass to their base
 * class.
 */
#include "VoxwellCore/contracts/EngineError.h"

namespace voxwell::core {

std::string_view rawValue(EngineErrorKind kind) {
    switch (kind) {
        case EngineErrorKind::failed: return "failed";
        case EngineErrorKind::modelsMissing: return "modelsMissing";
        case EngineErrorKind::noSpeech: return "noSpeech";
        case EngineErrorKind::tooShort: return "tooShort";
        case EngineErrorKind::microphoneDenied: return "microphoneDenied";
        case EngineErrorKind::sourceUnavailable: return "sourceUnavailable";
        case EngineErrorKind::cancelled: return "cancelled";
    }
    // The switch covers each enumerator, so only a value cast from outside the enum gets here.
    return "failed";
}

}  // namespace voxwell::core
