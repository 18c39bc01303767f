/*
 * Turns each failure kind into a fixed text, which AlwaysOnFailure's constructors hand to their
 * base class beside the kind and message.
 */
#include "VoxwellCore/contracts/AlwaysOnFailure.h"

namespace voxwell::core {

std::string_view rawValue(AlwaysOnFailureKind kind) {
    switch (kind) {
        case AlwaysOnFailureKind::other: return "other";
        case AlwaysOnFailureKind::needsForeground: return "needsForeground";
        case AlwaysOnFailureKind::callInProgress: return "callInProgress";
        case AlwaysOnFailureKind::noBuiltInMic: return "noBuiltInMic";
        case AlwaysOnFailureKind::notBuiltIn: return "notBuiltIn";
        case AlwaysOnFailureKind::cannotMix: return "cannotMix";
        case AlwaysOnFailureKind::micDenied: return "micDenied";
        case AlwaysOnFailureKind::lowStorage: return "lowStorage";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it then reads as
    // `other`.
    return "other";
}

}  // namespace voxwell::core
