// A key point of a summary with its details: the grouped view of the parallel point and detail
// lists. A plain value, any thread.
#pragma once

#include <string>
#include <vector>

#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct KeyPointGroup {
    std::string point;
    std::vector<std::string> details;

    friend bool operator==(const KeyPointGroup& a, const KeyPointGroup& b) {
        return sameText(a.point, b.point) && SummaryText::sameTexts(a.details, b.details);
    }
};

}  // namespace voxwell::core
