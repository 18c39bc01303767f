/*
 * Converts action items between one flat list with runs of title and count, and groups that hold
 * their own items, and cuts trailing empty lists from details. Going to groups, a cursor walks the
 * flat list and each positive count claims the next items; going back, items are appended in order
 * and the counts come from the group sizes. Item order is the sole link between the two forms, so
 * neither direction may reorder.
 */
#include "VoxwellCore/summaries/ActionGrouping.h"

#include <algorithm>
#include <cstdint>

namespace voxwell::core {

std::vector<ActionItemGroup> groupActionItems(const std::vector<ActionItem>& items,
                                              const std::optional<std::vector<ActionGroup>>& groups) {
    std::vector<ActionItemGroup> result;
    std::size_t cursor = 0;
    if (groups) {
        for (const ActionGroup& group : *groups) {
            if (cursor >= items.size()) break;
            // Taking the smaller of the count and what is left keeps a huge count from overflowing.
            const std::uint64_t wanted = group.count > 0 ? static_cast<std::uint64_t>(group.count) : 0;
            const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, items.size() - cursor));
            if (taken == 0) continue;
            result.push_back({group.title, {items.begin() + static_cast<std::ptrdiff_t>(cursor),
                                            items.begin() + static_cast<std::ptrdiff_t>(cursor + taken)}});
            cursor += taken;
        }
    }
    // With 5 items, counts of 2, 0 and 9 give groups of 2 and 3 and leave nothing here; a single
    // count of 2 leaves the last three for the untitled group.
    if (cursor < items.size()) {
        result.push_back({std::nullopt, {items.begin() + static_cast<std::ptrdiff_t>(cursor), items.end()}});
    }
    return result;
}

FlatActionItems flattenActionGroups(const std::vector<ActionItemGroup>& groups) {
    FlatActionItems flat;
    bool anyTitle = false;
    std::vector<ActionGroup> stored;
    for (const ActionItemGroup& group : groups) {
        if (group.items.empty()) continue;
        flat.items.insert(flat.items.end(), group.items.begin(), group.items.end());
        const auto count = static_cast<std::int64_t>(group.items.size());
        anyTitle = anyTitle || group.title.has_value();
        if (!group.title && !stored.empty() && !stored.back().title) {
            stored.back().count += count;
        } else {
            stored.push_back({group.title, count});
        }
    }
    // Without a title the counts carry nothing: groupActionItems puts all items in one untitled
    // group anyway.
    if (anyTitle) flat.groups = std::move(stored);
    return flat;
}

std::optional<std::vector<std::vector<std::string>>> trimmedDetails(
    const std::vector<std::vector<std::string>>& details) {
    auto last = std::find_if(details.rbegin(), details.rend(), [](const auto& list) { return !list.empty(); });
    if (last == details.rend()) return std::nullopt;
    // base() points one past the list found, so that list is kept: sizes 1, 0, 2, 0 become 1, 0,
    // 2.
    return std::vector<std::vector<std::string>>(details.begin(), last.base());
}

}  // namespace voxwell::core
