// The content of a summary before it becomes a stored record: what a guided draft call answers and
// what the draft stage assembles. Unlike the record, detail lists and action groups are plain lists
// that are never absent. A plain value, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/summaries/ActionGrouping.h"

namespace voxwell::core {

struct SummaryDraftValue {
    std::optional<std::string> title{};
    std::string overview{};
    std::vector<std::string> keyPoints{};
    /// keyPointDetails[i] holds the details of keyPoints[i]; either list may be the longer.
    std::vector<std::vector<std::string>> keyPointDetails{};
    std::vector<std::string> decisions{};
    std::vector<ActionItem> actionItems{};
    /// Over consecutive runs of actionItems; empty when no group has a title.
    std::vector<ActionGroup> actionGroups{};

    /// No overview (once trimmed of whitespace), key points, decisions or action items; the title,
    /// details and groups play no part.
    bool isEmpty() const;
    /// The details of point `index`, or none when the index lies outside keyPointDetails.
    std::vector<std::string> detailsForPoint(std::int64_t index) const;
    /// The action items under their groups; no groups give one untitled group (none for no items).
    std::vector<ActionItemGroup> actionItemGroups() const;

    /// Texts compare by canonical equivalence, lists element by element.
    friend bool operator==(const SummaryDraftValue& a, const SummaryDraftValue& b);
};

}  // namespace voxwell::core
