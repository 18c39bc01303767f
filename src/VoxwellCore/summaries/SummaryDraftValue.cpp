/*
 * Answers questions about a draft: whether it holds anything, which details belong to a point, how
 * its tasks fall into groups, and whether two drafts say the same. Each answer is worked out
 * afresh from the fields, which stay unchanged.
 */
#include "VoxwellCore/summaries/SummaryDraftValue.h"

#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

bool SummaryDraftValue::isEmpty() const {
    std::string storage;
    return SummaryText::trimmedWhitespace(SummaryText::valid(overview, storage)).empty() && keyPoints.empty() &&
           decisions.empty() && actionItems.empty();
}

std::vector<std::string> SummaryDraftValue::detailsForPoint(std::int64_t index) const {
    // The sign is tested before the cast, since -1 as an unsigned number would be huge. With 2
    // detail lists, index 2 gives an empty list even when a third key point exists.
    if (index < 0 || static_cast<std::uint64_t>(index) >= keyPointDetails.size()) return {};
    return keyPointDetails[static_cast<std::size_t>(index)];
}

std::vector<ActionItemGroup> SummaryDraftValue::actionItemGroups() const {
    return groupActionItems(actionItems, actionGroups);
}

bool operator==(const SummaryDraftValue& a, const SummaryDraftValue& b) {
    return sameOptionalText(a.title, b.title) && sameText(a.overview, b.overview) &&
           SummaryText::sameTexts(a.keyPoints, b.keyPoints) &&
           SummaryText::sameTextLists(a.keyPointDetails, b.keyPointDetails) &&
           SummaryText::sameTexts(a.decisions, b.decisions) && a.actionItems == b.actionItems &&
           a.actionGroups == b.actionGroups;
}

}  // namespace voxwell::core
