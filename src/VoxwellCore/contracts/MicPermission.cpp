/*
 * Gives the raw text of a microphone permission and finds the permission for a text.
 */
#include "VoxwellCore/contracts/MicPermission.h"

#include <array>

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(MicPermission permission) {
    switch (permission) {
        case MicPermission::undetermined: return "undetermined";
        case MicPermission::granted: return "granted";
        case MicPermission::denied: return "denied";
    }
    return "undetermined";
}

std::optional<MicPermission> parseMicPermission(std::string_view text) {
    // The cases are listed here by hand, so a new enumerator must be added to this list to be
    // parsed.
    return caseWithRawValue(std::array{MicPermission::undetermined, MicPermission::granted, MicPermission::denied}, text);
}

}  // namespace voxwell::core
