// A request for a speaker's colour slot: the speaker's key, its ordinal in the recording and the
// slot of its saved profile, if any. A plain value: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct ColourRequest {
    std::string key;
    std::int64_t ordinal = 0;
    std::optional<std::int64_t> profileSlot;

    /// Keys compare as canonically equivalent texts.
    friend bool operator==(const ColourRequest& a, const ColourRequest& b) {
        return sameText(a.key, b.key) && a.ordinal == b.ordinal && a.profileSlot == b.profileSlot;
    }
};

}  // namespace voxwell::core
