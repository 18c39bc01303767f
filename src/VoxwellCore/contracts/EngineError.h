// The speech engine's errors, thrown by its operations. A plain value: any thread.
#pragma once

#include <string>
#include <string_view>

#include "VoxwellCore/contracts/MessageCaseError.h"

namespace voxwell::core {

enum class EngineErrorKind { failed, modelsMissing, noSpeech, tooShort, microphoneDenied, sourceUnavailable, cancelled };

// Must stay declared ahead of EngineError, whose inline constructors call it.
std::string_view rawValue(EngineErrorKind kind);

// Pairs an error kind with its text and, for `failed`, a message. The named functions build
// ready-made values to throw; those for the other kinds go through the public constructor, which
// leaves the message empty.
class EngineError : public MessageCaseError<EngineErrorKind> {
public:
    /// Any case but `failed`.
    explicit EngineError(Kind kind) : MessageCaseError(kind, {}, rawValue(kind)) {}
    static EngineError failed(std::string message) { return EngineError(Kind::failed, std::move(message)); }
    static EngineError modelsMissing() { return EngineError(Kind::modelsMissing); }
    static EngineError noSpeech() { return EngineError(Kind::noSpeech); }
    static EngineError tooShort() { return EngineError(Kind::tooShort); }
    static EngineError microphoneDenied() { return EngineError(Kind::microphoneDenied); }
    static EngineError sourceUnavailable() { return EngineError(Kind::sourceUnavailable); }
    static EngineError cancelled() { return EngineError(Kind::cancelled); }

private:
    // Private, so that outside callers can attach a message only through `failed`, which fixes the
    // kind itself.
    EngineError(Kind kind, std::string message) : MessageCaseError(kind, std::move(message), rawValue(kind)) {}
};

}  // namespace voxwell::core
