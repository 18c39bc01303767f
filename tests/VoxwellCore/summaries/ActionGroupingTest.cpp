/*
 * Checks the conversion between a flat list of action items with stored group counts and a list of
 * titled groups, in both directions. Grouping hands out the items in order by count, and
 * flattening joins the items again and rebuilds the counts. The other tests cover the trimming of
 * detail lists, equality of the value types and their JSON form. The helpers item and items build
 * input without owners, so the tables show only texts and their order.
 */
#include "VoxwellCore/summaries/ActionGrouping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace voxwell::core {
namespace {

using Groups = std::vector<ActionGroup>;

// The owner stays absent, which is not equal to an empty owner.
ActionItem item(const char* text) { return ActionItem{text, std::nullopt}; }
std::vector<ActionItem> items(std::initializer_list<const char*> texts) {
    std::vector<ActionItem> out;
    for (const char* text : texts) out.push_back(item(text));
    return out;
}

// Each group takes the next count items from where the last one stopped, and whatever is left
// becomes one more untitled group. In the first row X takes a and b, the untitled group takes c,
// and d and e follow in a group of their own, not merged with c.
TEST(ActionGroupingTest, GroupsFlatItemsByStoredCounts) {
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::vector<ActionItem> items;
        std::optional<Groups> groups;
        std::vector<ActionItemGroup> expected;
    };
    // Stored counts need not fit the items. A count of 10 for three items takes all three, and
    // INT64_MAX must be limited without adding it to a position, which would overflow; B then
    // finds nothing and is not emitted. A count of 0 or below takes no items and emits no group,
    // so the next group starts at the same item.
    const std::vector<Case> cases = {
        {"counts, then the rest untitled", items({"a", "b", "c", "d", "e"}), Groups{{"X", 2}, {std::nullopt, 1}},
         {{"X", items({"a", "b"})}, {std::nullopt, items({"c"})}, {std::nullopt, items({"d", "e"})}}},
        {"count beyond the items", items({"a", "b", "c"}), Groups{{"A", 10}}, {{"A", items({"a", "b", "c"})}}},
        {"count INT64_MAX", items({"a", "b"}), Groups{{"A", huge}, {"B", huge}}, {{"A", items({"a", "b"})}}},
        {"count 0 emits nothing", items({"a", "b"}), Groups{{"Z", 0}, {"B", 1}},
         {{"B", items({"a"})}, {std::nullopt, items({"b"})}}},
        {"count -4 emits nothing", items({"a", "b"}), Groups{{"Z", -4}, {"B", 2}}, {{"B", items({"a", "b"})}}},
        {"count INT64_MIN", items({"a"}), Groups{{"Z", std::numeric_limits<std::int64_t>::min()}},
         {{std::nullopt, items({"a"})}}},
        {"no items", {}, Groups{{"A", 2}}, {}},
        {"absent groups", items({"a", "b"}), std::nullopt, {{std::nullopt, items({"a", "b"})}}},
        {"empty groups", items({"a", "b"}), Groups{}, {{std::nullopt, items({"a", "b"})}}},
        {"no items, no groups", {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupActionItems(c.items, c.groups), c.expected);
    }
}

// Flattening does not always restore the counts that grouping began with. Untitled groups of 1 and
// 2 items side by side become one count of 3, though the items and their order stay the same.
TEST(ActionGroupingTest, FlattensGroupsMergingNeighbouringUntitledOnes) {
    struct Case {
        const char* name;
        std::vector<ActionItemGroup> groups;
        FlatActionItems expected;
    };
    // Only untitled neighbours merge, and a title between them ends the run: 1 and 1 become 2,
    // then X, then 1 and 0 become 1. Groups with the same title stay apart. An empty titled group
    // is dropped, and when no titled group remains the counts are absent altogether, since they
    // would say nothing.
    const std::vector<Case> cases = {
        {"round trip of the grouped example",
         {{"X", items({"a", "b"})}, {std::nullopt, items({"c"})}, {std::nullopt, items({"d", "e"})}},
         {items({"a", "b", "c", "d", "e"}), Groups{{"X", 2}, {std::nullopt, 3}}}},
        {"untitled runs merge around a title",
         {{std::nullopt, items({"a"})}, {std::nullopt, items({"b"})}, {"X", items({"c"})},
          {std::nullopt, items({"d"})}, {std::nullopt, {}}},
         {items({"a", "b", "c", "d"}), Groups{{std::nullopt, 2}, {"X", 1}, {std::nullopt, 1}}}},
        {"equal titles never merge", {{"X", items({"a"})}, {"X", items({"b"})}},
         {items({"a", "b"}), Groups{{"X", 1}, {"X", 1}}}},
        {"untitled only", {{std::nullopt, items({"a"})}, {std::nullopt, items({"b"})}}, {items({"a", "b"}), std::nullopt}},
        {"only titled group is empty", {{"X", {}}, {std::nullopt, items({"a"})}}, {items({"a"}), std::nullopt}},
        {"nothing", {}, {{}, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flattenActionGroups(c.groups), c.expected);
    }
}

TEST(ActionGroupingTest, TrimsTrailingEmptyDetailLists) {
    using Details = std::vector<std::vector<std::string>>;
    struct Case {
        Details details;
        std::optional<Details> expected;
    };
    // Only empty lists at the end go. An empty one in front stays, because removing it would move
    // "b" from index 1 to 0. When nothing remains the result is absent, not an empty list.
    const std::vector<Case> cases = {
        {{{"a"}, {}, {}}, Details{{"a"}}},
        {{{}, {"b"}}, Details{{}, {"b"}}},
        {{{}, {}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(trimmedDetails(c.details), c.expected);
}

TEST(ActionGroupingTest, ValuesCompareTextsByCanonicalEquivalence) {
    // Texts compare by canonical equivalence in titles, owners and points, but absent and empty
    // owners differ, and the order of points counts.
    EXPECT_EQ((ActionItem{"caf\u00E9", "Z\u00F6e"}), (ActionItem{"cafe\u0301", "Zo\u0308e"}));
    EXPECT_NE((ActionItem{"a", std::nullopt}), (ActionItem{"a", ""}));
    EXPECT_EQ((ActionGroup{"\u00C5", 1}), (ActionGroup{"A\u030A", 1}));
    EXPECT_NE((ActionGroup{"A", 1}), (ActionGroup{"A", 2}));
    EXPECT_EQ((KeyPointGroup{"e\u0301", {"x\u0301"}}), (KeyPointGroup{"\u00E9", {"x\u0301"}}));
    EXPECT_NE((KeyPointGroup{"p", {"a", "b"}}), (KeyPointGroup{"p", {"b", "a"}}));
}

TEST(ActionGroupingTest, ReadsAndWritesJSON) {
    using mcp::JSONValue;
    // Keys are written in alphabetical order, and an absent owner or title is left out instead of
    // written as null. A negative count is written as it stands; it is grouping that treats it as
    // nothing.
    EXPECT_EQ((ActionItem{"Send it", "Ann"}).toJSON().encoded(), R"({"owner":"Ann","text":"Send it"})");
    EXPECT_EQ((ActionItem{"Send it", std::nullopt}).toJSON().encoded(), R"({"text":"Send it"})");
    EXPECT_EQ((ActionGroup{"Ops", 3}).toJSON().encoded(), R"({"count":3,"title":"Ops"})");
    EXPECT_EQ((ActionGroup{std::nullopt, -4}).toJSON().encoded(), R"({"count":-4})");

    // The root's name starts the path of every error below. On reading, a null owner counts as
    // absent and 2.0 as the whole number 2.
    const CodingPath root = CodingPath::root("actionItems");
    EXPECT_EQ(ActionItem::fromJSON(JSONValue::parse(R"({"text":"t","owner":null})"), root), (ActionItem{"t", std::nullopt}));
    EXPECT_EQ(ActionGroup::fromJSON(JSONValue::parse(R"({"count":2.0})"), root), (ActionGroup{std::nullopt, 2}));

    struct Bad {
        const char* json;
        // Chooses the reader: true for ActionItem, false for ActionGroup.
        bool item;
        DecodingError::Kind kind;
        const char* path;
    };
    // A required text that is missing and one that is null fail with different kinds at the same
    // path. An owner may be null but not a number, and a count of 1.5 is rejected, not rounded.
    const std::vector<Bad> bad = {
        {R"({"owner":"x"})", true, DecodingError::Kind::keyNotFound, "actionItems.text"},
        {R"({"text":null})", true, DecodingError::Kind::valueNotFound, "actionItems.text"},
        {R"({"text":1})", true, DecodingError::Kind::typeMismatch, "actionItems.text"},
        {R"({"text":"t","owner":2})", true, DecodingError::Kind::typeMismatch, "actionItems.owner"},
        {R"([])", true, DecodingError::Kind::typeMismatch, "actionItems"},
        {R"({"title":"x"})", false, DecodingError::Kind::keyNotFound, "actionItems.count"},
        {R"({"count":1.5})", false, DecodingError::Kind::typeMismatch, "actionItems.count"},
        {R"({"count":"1"})", false, DecodingError::Kind::typeMismatch, "actionItems.count"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.json);
        try {
            const JSONValue value = JSONValue::parse(b.json);
            // The casts give both branches the type void; without them the two unrelated result
            // types would not compile in one conditional expression.
            b.item ? (void)ActionItem::fromJSON(value, root) : (void)ActionGroup::fromJSON(value, root);
            ADD_FAILURE() << "no error";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), b.kind);
            EXPECT_EQ(error.pathText(), b.path);
        }
    }
}

}  // namespace
}  // namespace voxwell::core
