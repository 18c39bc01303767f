#include "VoxwellCore/contracts/EngineError.h"

#include <utility>

namespace voxwell::core {

EngineError::EngineError(Kind kind) : EngineError(kind, {}) {}

EngineError::EngineError(Kind kind, std::string message)
    : std::runtime_error(message.empty() ? std::string(rawValue(kind)) : std::string(rawValue(kind)) + ": " + message),
      kind_(kind),
      message_(std::move(message)) {}

EngineError EngineError::failed(std::string message) { return EngineError(Kind::failed, std::move(message)); }

std::string_view rawValue(EngineError::Kind kind) {
    switch (kind) {
        case EngineError::Kind::failed: return "failed";
        case EngineError::Kind::modelsMissing: return "modelsMissing";
        case EngineError::Kind::noSpeech: return "noSpeech";
        case EngineError::Kind::tooShort: return "tooShort";
        case EngineError::Kind::microphoneDenied: return "microphoneDenied";
        case EngineError::Kind::sourceUnavailable: return "sourceUnavailable";
        case EngineError::Kind::cancelled: return "cancelled";
    }
    return "failed";
}

}  // namespace voxwell::core
