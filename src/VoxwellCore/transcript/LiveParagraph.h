// One paragraph of live text while a recording runs: its confirmed and its still-changing words.
// A plain value: any thread.
#pragma once

#include "VoxwellCore/transcript/ValueIdentity.h"

#include <cstdint>
#include <string>

namespace voxwell::core {

struct LiveParagraph {
    /// Position in the list of paragraphs, from 0.
    std::int64_t id = 0;
    std::string confirmed;
    std::string volatileText;  // `volatile` is a C++ keyword

    /// The texts compare as canonically equivalent.
    friend bool operator==(const LiveParagraph& a, const LiveParagraph& b) {
        return a.id == b.id && sameText(a.confirmed, b.confirmed) && sameText(a.volatileText, b.volatileText);
    }
};

}  // namespace voxwell::core
