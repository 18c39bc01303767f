#include "VoxwellCore/contracts/MicPermission.h"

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
    for (const MicPermission permission : {MicPermission::undetermined, MicPermission::granted, MicPermission::denied}) {
        if (rawValue(permission) == text) return permission;
    }
    return std::nullopt;
}

}  // namespace voxwell::core
