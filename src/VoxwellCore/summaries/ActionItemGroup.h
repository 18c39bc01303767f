// Action items under one optional title: the grouped view of a flat item list and its stored
// groups. A plain value, any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/summaries/ActionItem.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct ActionItemGroup {
    std::optional<std::string> title;
    std::vector<ActionItem> items;

    friend bool operator==(const ActionItemGroup& a, const ActionItemGroup& b) {
        return sameOptionalText(a.title, b.title) && a.items == b.items;
    }
};

}  // namespace voxwell::core
