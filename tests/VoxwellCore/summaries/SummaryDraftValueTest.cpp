/*
 * Checks the value a draft answer is held in: when it counts as empty, how details are looked up
 * by point, how action items are split into groups, and what equality means. The tests build
 * drafts directly with designated initialisers and do not depend on one another.
 */
#include "VoxwellCore/summaries/SummaryDraftValue.h"

#include <gtest/gtest.h>

namespace voxwell::core {
namespace {

TEST(SummaryDraftValueTest, IsEmptyWithoutOverviewPointsDecisionsOrActions) {
    struct Case {
        const char* name;
        SummaryDraftValue draft;
        bool empty;
    };
    // Blank covers Unicode white space such as U+2028 and U+3000. A title, details or groups alone
    // leave the draft empty, whereas a key point counts even when its text is empty.
    const std::vector<Case> cases = {
        {"nothing", {}, true},
        {"title and a blank overview", {.title = "T", .overview = " \n\t\u2028\u3000 "}, true},
        {"details without points", {.keyPointDetails = {{"d"}}}, true},
        {"groups without items", {.actionGroups = {{"G", 2}}}, true},
        {"overview", {.overview = " x "}, false},
        {"one key point", {.keyPoints = {""}}, false},
        {"one decision", {.decisions = {"d"}}, false},
        {"one action item", {.actionItems = {{"a", std::nullopt}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.draft.isEmpty(), c.empty);
    }
}

TEST(SummaryDraftValueTest, DetailsForPointOutsideTheListAreEmpty) {
    // There are two detail lists for one point, and index 1 still finds the second: the lookup is
    // bounded by the details, not by the points.
    const SummaryDraftValue draft{.keyPoints = {"a"}, .keyPointDetails = {{"x"}, {"y", "z"}}};
    EXPECT_EQ(draft.detailsForPoint(1), (std::vector<std::string>{"y", "z"}));
    for (const std::int64_t index : {std::int64_t{-1}, std::int64_t{2}, INT64_MIN, INT64_MAX}) {
        EXPECT_TRUE(draft.detailsForPoint(index).empty()) << index;
    }
}

TEST(SummaryDraftValueTest, GroupsActionItems) {
    const SummaryDraftValue ungrouped{.actionItems = {{"a", std::nullopt}, {"b", "Ann"}}};
    EXPECT_EQ(ungrouped.actionItemGroups(),
              (std::vector<ActionItemGroup>{{std::nullopt, {{"a", std::nullopt}, {"b", "Ann"}}}}));
    EXPECT_TRUE(SummaryDraftValue{}.actionItemGroups().empty());
    // The group's count of 1 takes the first item, "a"; the item left over, "b", lands in a final
    // group without a title. With no groups at all, the items form one untitled group.
    const SummaryDraftValue grouped{.actionItems = {{"a", std::nullopt}, {"b", std::nullopt}},
                                    .actionGroups = {{"G", 1}}};
    EXPECT_EQ(grouped.actionItemGroups(), (std::vector<ActionItemGroup>{{"G", {{"a", std::nullopt}}},
                                                                        {std::nullopt, {{"b", std::nullopt}}}}));
}

TEST(SummaryDraftValueTest, EqualityComparesEveryFieldCanonically) {
    // A composed é equals e with a combining accent, but order matters, an empty title differs
    // from none, and a list holding one empty list differs from an empty list.
    const SummaryDraftValue a{.overview = "caf\u00E9", .decisions = {"one", "two"}};
    EXPECT_EQ(a, (SummaryDraftValue{.overview = "cafe\u0301", .decisions = {"one", "two"}}));
    EXPECT_NE(a, (SummaryDraftValue{.overview = "caf\u00E9", .decisions = {"two", "one"}}));
    EXPECT_NE(a, (SummaryDraftValue{.title = "", .overview = "caf\u00E9", .decisions = {"one", "two"}}));
    EXPECT_NE((SummaryDraftValue{.keyPointDetails = {{}}}), SummaryDraftValue{});
    EXPECT_NE((SummaryDraftValue{.actionGroups = {{std::nullopt, 1}}}), SummaryDraftValue{});
}

}  // namespace
}  // namespace voxwell::core
