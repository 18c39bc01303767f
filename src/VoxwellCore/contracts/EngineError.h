// The speech engine's errors, thrown by its operations. A plain value: any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

class EngineError : public std::runtime_error {
public:
    enum class Kind { failed, modelsMissing, noSpeech, tooShort, microphoneDenied, sourceUnavailable, cancelled };

    /// Any case but `failed`.
    explicit EngineError(Kind kind);
    static EngineError failed(std::string message);
    static EngineError modelsMissing() { return EngineError(Kind::modelsMissing); }
    static EngineError noSpeech() { return EngineError(Kind::noSpeech); }
    static EngineError tooShort() { return EngineError(Kind::tooShort); }
    static EngineError microphoneDenied() { return EngineError(Kind::microphoneDenied); }
    static EngineError sourceUnavailable() { return EngineError(Kind::sourceUnavailable); }
    static EngineError cancelled() { return EngineError(Kind::cancelled); }

    Kind kind() const noexcept { return kind_; }
    /// The message of `failed`; empty for the other cases.
    const std::string& message() const noexcept { return message_; }

    friend bool operator==(const EngineError& a, const EngineError& b) {
        return a.kind_ == b.kind_ && sameText(a.message_, b.message_);
    }

private:
    EngineError(Kind kind, std::string message);
    Kind kind_;
    std::string message_;
};

std::string_view rawValue(EngineError::Kind kind);

}  // namespace voxwell::core
