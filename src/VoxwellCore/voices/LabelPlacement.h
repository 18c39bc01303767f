// Which saved label goes on which group: the placed labels by group key, the labels whose best
// group went to another (by that group), and the labels that fit no group. A plain value.
#pragma once

#include <map>
#include <vector>

#include "platform/Uuid.h"

namespace voxwell::core {

struct LabelPlacement {
    /// Group key → the anchor placed on it.
    std::map<platform::Uuid, platform::Uuid> placed;
    /// Group key → the anchors whose best group it is but which did not get it, in the order considered.
    std::map<platform::Uuid, std::vector<platform::Uuid>> contenders;
    /// Ascending by id.
    std::vector<platform::Uuid> unplaced;

    friend bool operator==(const LabelPlacement&, const LabelPlacement&) = default;
};

}  // namespace voxwell::core
