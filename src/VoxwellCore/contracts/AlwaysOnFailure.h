// Why always-on capture cannot start; thrown by the capture service's start. A plain value: any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "VoxwellCore/contracts/MessageCaseError.h"

namespace voxwell::core {

enum class AlwaysOnFailureKind {
    other,
    needsForeground,  // capture can only start while the app is in front
    callInProgress,   // a call or the voice assistant holds the audio input
    noBuiltInMic,
    notBuiltIn,  // the active input is not the built-in microphone
    cannotMix,   // the audio session refused to mix with other audio
    micDenied,
    lowStorage,
};

std::string_view rawValue(AlwaysOnFailureKind kind);

class AlwaysOnFailure : public MessageCaseError<AlwaysOnFailureKind> {
public:
    /// Any case but `other`.
    explicit AlwaysOnFailure(Kind kind) : MessageCaseError(kind, {}, rawValue(kind)) {}
    static AlwaysOnFailure other(std::string message) { return AlwaysOnFailure(Kind::other, std::move(message)); }

private:
    AlwaysOnFailure(Kind kind, std::string message) : MessageCaseError(kind, std::move(message), rawValue(kind)) {}
};

}  // namespace voxwell::core
