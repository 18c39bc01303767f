// Conversions between the flat stored form of action items and key-point details and their grouped
// views, shared by the stored record, the draft value and the answer parser. Pure functions: any
// thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/summaries/ActionGroup.h"
#include "VoxwellCore/summaries/ActionItem.h"
#include "VoxwellCore/summaries/ActionItemGroup.h"
#include "VoxwellCore/summaries/KeyPointGroup.h"

namespace voxwell::core {

/// Every item in exactly one group, in order. Stored groups take their `count` items in turn (a
/// negative count as 0, a group with nothing to take emits nothing); items left over, or all items
/// when there are no stored groups, go to one untitled group.
std::vector<ActionItemGroup> groupActionItems(const std::vector<ActionItem>& items,
                                              const std::optional<std::vector<ActionGroup>>& groups);

struct FlatActionItems {
    std::vector<ActionItem> items;
    /// Absent when no group that holds items has a title.
    std::optional<std::vector<ActionGroup>> groups;

    friend bool operator==(const FlatActionItems&, const FlatActionItems&) = default;
};

/// The flat items and stored groups of grouped items: empty groups are dropped, neighbouring
/// untitled groups merge, titled groups never do.
FlatActionItems flattenActionGroups(const std::vector<ActionItemGroup>& groups);

/// The stored form of per-point details: the lists up to the last one that is not empty (earlier
/// empty lists keep their place), or nothing when every list is empty.
std::optional<std::vector<std::vector<std::string>>> trimmedDetails(
    const std::vector<std::vector<std::string>>& details);

}  // namespace voxwell::core
