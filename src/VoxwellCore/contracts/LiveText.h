// Live transcription while recording: the text that will not change any more and the latest
// guess that still may. A plain value: any thread.
#pragma once

#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct LiveText {
    std::string confirmed;
    std::string volatileText;  // `volatile` is a C++ keyword

    bool isEmpty() const noexcept { return confirmed.empty() && volatileText.empty(); }

    friend bool operator==(const LiveText& a, const LiveText& b) {
        return sameText(a.confirmed, b.confirmed) && sameText(a.volatileText, b.volatileText);
    }
};

}  // namespace voxwell::core
