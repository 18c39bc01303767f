/*
 * Table-driven tests for turning a loosely formatted answer with section labels into a
 * SummaryDraftValue. They go from small steps to the whole: splitting lines, finding bullets and
 * labels and cleaning text come first, then the lists, points and actions built from lines, and
 * parseAnswer on complete answers last. The tests share constant speaker names and no mutable
 * state, so they can run in any order. The checks are EXPECT ones, so a failing row does not stop
 * the rows after it, and SCOPED_TRACE puts the row's text or name into the failure message.
 */
#include "VoxwellCore/summaries/SummaryTextParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace voxwell::core {
namespace {

using namespace SummaryTextParser;
using Lines = std::vector<std::string>;

// Owners come back in the spelling used here, whatever the answer wrote: "BEN: pay" must yield
// "Ben".
const std::vector<std::string> anaAndBen = {"Ana", "Ben"};

// The result has one line more than the text has breaks: "a\n\nb\n" has three breaks and gives
// four lines, the last one empty. Empty text therefore gives one empty line, not an empty list. CR
// LF counts as a single break, otherwise the third row would gain an empty line between "a" and
// "b".
TEST(SummaryTextParserTest, SplitsLinesAtEveryLineBreak) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"one", {"one"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\u2028b\u2029c\u0085d\u000Be\u000Cf", {"a", "b", "c", "d", "e", "f"}},
        {"a\n\nb\n", {"a", "", "b", ""}},
        // Neither a no-break space nor a zero-width space ends a line.
        {"a\u00A0b\u200Bc", {"a\u00A0b\u200Bc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitLines(c.text), c.lines);
    }
}

// A marker counts only when white space follows it, which keeps "-5", "**bold**" and "1.5 kg" as
// plain text. Numbers may have up to three digits before "." or ")", so a line that starts with a
// year such as "2024. b" is not taken for an item.
TEST(SummaryTextParserTest, FindsBulletAndNumberedItems) {
    struct Case {
        std::string text;
        std::optional<std::string> content;
    };
    // White space is dropped between marker and content but kept at the end, as "a  " shows, so a
    // caller that wants it gone has to trim it. A no-break space separates marker and content; a
    // zero-width space does not.
    const std::vector<Case> cases = {
        {"- a", "a"},
        {"\u2022 a", "a"},
        {"* a", "a"},
        {"\u2013 a", "a"},
        {"\u2014 a", "a"},
        {"\u00B7 a", "a"},
        {"\u25E6 a", "a"},
        {"\u25AA a", "a"},
        // U+0387 GREEK ANO TELEIA is canonically the middle dot.
        {"\u0387 a", "a"},
        {"\u00B7\u0301 a", std::nullopt},
        {"1. a", "a"},
        {"12) a", "a"},
        {"999.\u00A0a", "a"},
        {"  -   a  ", "a  "},
        {"-\ta", "a"},
        {"- ", ""},
        {"**bold**", std::nullopt},
        {"-5", std::nullopt},
        {"1.5 kg", std::nullopt},
        {"1234. a", std::nullopt},
        {"2024. b", std::nullopt},
        {"-", std::nullopt},
        {"1.", std::nullopt},
        {"1: a", std::nullopt},
        {"+ a", std::nullopt},
        {"-\u200Ba", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optionals keeps two results apart: "- " is an item with empty content, while
        // "-" is no item at all.
        EXPECT_EQ(bulletContent(c.text), c.content);
    }
}

// Markup, letter case and the width of white space do not matter to a label, and several wordings
// map to one section. Without a colon the whole line must be the label; with one, the part before
// the first colon must be, so "KEYPOINTS: a: b" leaves "a: b" as its text. A bullet in front rules
// a label out, so an item such as "- Title: x" cannot open a section.
TEST(SummaryTextParserTest, RecognisesLabels) {
    struct Case {
        std::string line;
        std::optional<Label> label;
    };
    const std::vector<Case> cases = {
        {"**Title:** Weekly sync", Label{Section::title, "Weekly sync"}},
        {"Next  Steps", Label{Section::actions, ""}},
        {"## Key Points", Label{Section::points, ""}},
        {"**Action Items:**", Label{Section::actions, ""}},
        {"summary:", Label{Section::overview, ""}},
        {"KEYPOINTS: a: b", Label{Section::points, "a: b"}},
        {"Main\u00A0Points", Label{Section::points, ""}},
        {"_Key Decisions_: **None**", Label{Section::decisions, "None"}},
        {"OVERVIEW: We met in \u0130zmir.", Label{Section::overview, "We met in \u0130zmir."}},
        {"Bob: call the bank", std::nullopt},
        {"Key points about budgets:", std::nullopt},
        {"- Title: x", std::nullopt},
        {"T\u0130TLE: x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(label(c.line), c.label);
    }
}

// stripMarkup removes whole runs of stars, underscores, hashes and white space from both ends and
// leaves inner ones, as in "a**b". cleanEntry is narrower: it takes off a double star at an end,
// outer white space and trailing colons.
TEST(SummaryTextParserTest, CleansEntries) {
    EXPECT_EQ(stripMarkup("**Key Points**"), "Key Points");
    EXPECT_EQ(stripMarkup("## Overview"), "Overview");
    EXPECT_EQ(stripMarkup("_*# \u3000a**b #*_\n"), "a**b");
    EXPECT_EQ(indentWidth("  - a"), 2u);
    EXPECT_EQ(indentWidth("\t- a"), 4u);
    // The widths add up as 1 + 4 + 1 = 6. A tab adds four wherever it stands; it does not advance
    // to the next multiple of four, which would give 5 here.
    EXPECT_EQ(indentWidth(" \t x"), 6u);
    EXPECT_EQ(indentWidth("\u00A0- a"), 0u);
    EXPECT_EQ(indentWidth("  \u0301- a"), 1u);  // a space with a combining mark is no space
    EXPECT_EQ(cleanEntry("**Budget**:"), "Budget");
    EXPECT_EQ(cleanEntry("\u00A0a :: \t"), "a");
    // Just two stars go from each end, so the third one stays as text.
    EXPECT_EQ(cleanEntry("***x***"), "*x*");
    EXPECT_EQ(cleanEntry("\u200Ba\u3000"), "\u200Ba");
    // Colons and white space are peeled off the end in any mixture, but the colon inside "a: b"
    // survives because a letter follows it.
    EXPECT_EQ(cleanEntry("a: b : :\t:"), "a: b");
    EXPECT_EQ(cleanEntry(" : : "), "");
    // The two ends are handled separately: the closing stars go even though the opening ones stay.
    EXPECT_EQ(cleanEntry("**\u0301x**"), "**\u0301x");  // a star with a combining mark is no markup
    EXPECT_EQ(letterWords("No key decisions were made."), (Lines{"No", "key", "decisions", "were", "made"}));
    // An apostrophe inside a word keeps it whole, a dash splits words, and digits are left out, so
    // "42x" yields "x".
    EXPECT_EQ(letterWords("don't stop\u2014now 42x"), (Lines{"don't", "stop", "now", "x"}));
    EXPECT_EQ(letterWords("\u00E9t\u00E9 ni\u00F1o"), (Lines{"\u00E9t\u00E9", "ni\u00F1o"}));
    EXPECT_EQ(letterWords(" ... "), Lines{});
}

// A line says nothing when it is empty, a bare dash, a stock word such as "nil", or "no" with a
// noun such as "decisions" or "items", optionally with qualifiers before the noun and stock
// closing words after it. Markup, case and end punctuation do not matter.
TEST(SummaryTextParserTest, TellsLinesThatSayNothing) {
    for (const char* text : {"No key decisions were made.", "**None.**", "no next steps", "No action items",
                             "No further action items were agreed upon in the meeting", "N/A", "none noted",
                             "NONE!", "Not applicable.", "\u2014", "", "nil;", "No decision yet", "No steps",
                             "No new action items have been assigned so far", "No clear next step",
                             "No items were \u00A0discussed",
                             // U+037E GREEK QUESTION MARK is canonically ";".
                             "none\u037E"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(isNothing(text));
    }
    // These lines look similar but must be kept, since a wrong match would drop real content from
    // a summary. "No decision on the budget" names a subject, "No next" has a qualifier but no
    // noun, and "None: call Ana" carries a task after the colon.
    for (const char* text : {"No decisions or actions", "No one", "No decision on the budget", "Keep the office",
                             "No next", "No decisions actions items", "Nobody", "None of the above",
                             "Not yet", "No key", "no no decisions", "None: call Ana"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(isNothing(text));
    }
}

// Once a bullet has been seen, a line without one continues the item above and is joined to it
// with a single space. With no bullets at all, each line is its own item. "2024. c" has four
// digits, so it is a continuation and gives "b 2024. c". Items that say nothing are dropped. The
// colon of "Agreed:" stays here, whereas parsePoints turns "Budget:" into "Budget".
TEST(SummaryTextParserTest, ListsItemsWithWrappedLines) {
    struct Case {
        const char* name;
        Lines lines;
        Lines items;
    };
    const std::vector<Case> cases = {
        {"bullets and a wrapped line", {"- Keep the", "  office", "- Hire", "- None"}, {"Keep the office", "Hire"}},
        {"no bullets", {"Keep the office", " Hire\t", "N/A"}, {"Keep the office", "Hire"}},
        {"text before the first bullet", {"Agreed:", "- a"}, {"Agreed:", "a"}},
        {"numbered", {"1) a", "2. b", "2024. c"}, {"a", "b 2024. c"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listItems(c.lines), c.items);
    }
}

// The smallest bullet indent in the section is the level of points, and deeper bullets become
// details of the point above. A bold line or one ending in a colon opens a heading, and bullets at
// the base level then become its details. Such a line starts a new point even after a bullet, so
// "Staff:" is not joined to "Rent".
TEST(SummaryTextParserTest, ParsesPointsWithTheirDetails) {
    struct Case {
        const char* name;
        Lines lines;
        std::vector<KeyPointGroup> points;
    };
    const std::string longText(64, 'r');  // past the short-string buffer, so a freed copy shows
    // In the row about the shallowest bullet the indents are 4 and 2, so the base is 2. "a" is
    // deeper than that but has no point above it to belong to, so it becomes a point itself. A
    // point that says nothing takes its details with it: "a" disappears together with "None".
    const std::vector<Case> cases = {
        {"indented details", {"- Costs", "  - Rent rises", "- Hiring"}, {{"Costs", {"Rent rises"}}, {"Hiring", {}}}},
        {"a tab counts four", {"- a", "\t- b", "    - c"}, {{"a", {"b", "c"}}}},
        {"the shallowest bullet is the base", {"\t- a", "  - b"}, {{"a", {}}, {"b", {}}}},
        {"bold heading, unindented bullets", {"**Budget**", "- Rent", "- Power"}, {{"Budget", {"Rent", "Power"}}}},
        {"colon headings", {"Budget:", "- Rent", "Staff:", "- Hire"}, {{"Budget", {"Rent"}}, {"Staff", {"Hire"}}}},
        {"wrapped detail", {"- Costs", "  - Rent", "    rises", "- Hiring"}, {{"Costs", {"Rent rises"}}, {"Hiring", {}}}},
        {"wrapped point", {"- Costs that", "grow", "- b"}, {{"Costs that grow", {}}, {"b", {}}}},
        {"no bullets", {"**Costs:**", "Hiring"}, {{"Costs", {}}, {"Hiring", {}}}},
        {"nothing points and details", {"- None", "  - a", "- b", "  - N/A", "  - ", "  - c"}, {{"b", {"c"}}}},
        {"text before the first bullet", {"Then", "- a"}, {{"Then", {}}, {"a", {}}}},
        {"a star joined by a combining mark opens no heading", {"**\u0301Budget**", "- Rent"},
         {{"**\u0301Budget", {}}, {"Rent", {}}}},
        {"invalid bytes in long lines", {"- " + longText + "\xFF", "\t- " + longText + "\xC3"},
         {{longText + "\uFFFD", {longText + "\uFFFD"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsePoints(c.lines), c.points);
    }
}

// The text before the first colon is compared with the speakers, ignoring case, diacritics, markup
// and repeated spaces. A known speaker becomes the owner and leaves the text. A placeholder such
// as "TBD" also leaves the text but gives no owner. An unknown name stays in the text, so "Carl"
// is not lost.
TEST(SummaryTextParserTest, ResolvesOwnersAmongTheSpeakers) {
    struct Case {
        std::string text;
        ActionItem item;
    };
    const std::vector<std::string> speakers = {"Ana", "Ben", "Jos\u00E9 Garc\u00EDa", "Zo\u00EB"};
    // A prefix is removed only if a task remains, so "Ana:" stays whole. The task is cleaned after
    // the split, which is why "**send** Y" loses just its leading stars and becomes "send** Y".
    const std::vector<Case> cases = {
        {"Ana: call the landlord", {"call the landlord", "Ana"}},
        {"Carl: call the landlord", {"Carl: call the landlord", std::nullopt}},
        {"TBD: book a room", {"book a room", std::nullopt}},
        {"No one: x", {"x", std::nullopt}},
        {"\u00E1na: x", {"x", "Ana"}},
        {"A\u0301NA: x", {"x", "Ana"}},
        {"**Ben**: **send Y**", {"send Y", "Ben"}},
        {"Ben: **send** Y", {"send** Y", "Ben"}},
        {"jose  garcia: book", {"book", "Jos\u00E9 Garc\u00EDa"}},
        {"ZOE: check", {"check", "Zo\u00EB"}},
        {"Ana:", {"Ana:", std::nullopt}},
        {": x", {": x", std::nullopt}},
        {"Ana call Ben", {"Ana call Ben", std::nullopt}},
        {"Ana: meet at 10:30", {"meet at 10:30", "Ana"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(resolveOwner(c.text, speakers), c.item);
    }
}

// The broken byte is in both the text and the speaker name, so the lookup must still match the two
// before the repaired name can be returned.
TEST(SummaryTextParserTest, WritesOwnersAsValidText) {
    // A speaker name from the host with a broken byte is written with U+FFFD in its place.
    EXPECT_EQ(resolveOwner("ana\xFF: x", {"Ana\xFF"}), (ActionItem{"x", "Ana\uFFFD"}));
}

// Groups are runs in the order of the answer, not buckets by heading. "file Z" returns to the base
// level after "Marketing", so it opens a second group without a heading instead of joining "call
// X"; merging the two would change the order of the actions.
TEST(SummaryTextParserTest, GroupsActionsUnderHeadings) {
    const std::vector<ActionItemGroup> groups =
        parseActions({"- Ana: call X", "- Marketing:", "  - Ben: send Y", "- Ben: file Z"}, anaAndBen);
    const std::vector<ActionItemGroup> expected = {
        {std::nullopt, {{"call X", "Ana"}}},
        {"Marketing", {{"send Y", "Ben"}}},
        {std::nullopt, {{"file Z", "Ben"}}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(parseActions({"- Ana: a", "- b", "- None"}, anaAndBen),
              (std::vector<ActionItemGroup>{{std::nullopt, {{"a", "Ana"}, {"b", std::nullopt}}}}));
    // A section with nothing to do gives no groups, rather than one group with an empty list.
    EXPECT_EQ(parseActions({"- N/A"}, anaAndBen), std::vector<ActionItemGroup>{});
}

// Arguments follow the member order of SummaryDraftValue. Details run parallel to keyPoints, with
// an empty list for a point that has none, as for "Hiring", but the whole vector is empty when no
// point has details. Each group holds a heading and a count of consecutive items, and groups stay
// empty when no action has a heading.
SummaryDraftValue draft(std::optional<std::string> title, std::string overview, Lines keyPoints,
                        std::vector<Lines> details, Lines decisions, std::vector<ActionItem> items,
                        std::vector<ActionGroup> groups) {
    return SummaryDraftValue{std::move(title), std::move(overview), std::move(keyPoints), std::move(details),
                             std::move(decisions), std::move(items), std::move(groups)};
}

// Text before the first label is ignored, and a repeated label adds to its section. A title loses
// its quotes and final full stop, and one that cleans to nothing leaves room for a later one. An
// overview, points or actions alone make a draft, but a title alone does not.
TEST(SummaryTextParserTest, TurnsAnswersIntoDrafts) {
    struct Case {
        const char* name;
        std::string answer;
        std::optional<SummaryDraftValue> draft;
    };
    // In the row of grouped actions the counts 1, 2 and 1 cover the four items in order: "call X"
    // has no heading, the next two belong to "Marketing" and "Rent" to "Ops". Changing the order
    // of the items without the groups would move actions under the wrong heading.
    const std::vector<Case> cases = {
        {"the instructed form",
         "TITLE: Budget review\nOVERVIEW: We met.\nPOINTS:\n- Costs\n  - Rent rises\nDECISIONS:\n- Keep the office\n"
         "ACTIONS:\n- Ana: call the landlord",
         draft("Budget review", "We met.", {"Costs"}, {{"Rent rises"}}, {"Keep the office"},
               {{"call the landlord", "Ana"}}, {})},
        {"Markdown headings, bold labels, numbered items",
         "Sure! Here is the summary.\n\n## Title\n**\u201CHiring plan.\u201D**\n\n**Overview:**\nWe weighed 1.5 kg of\n"
         "paperwork.\n\n### Key Points\n1. Budget\n   - Rent rises\n2. Hiring\n\n**Key Decisions:**\n1) Hire two\n"
         "2) Keep 1.5 kg limit\n\n**Next Steps:**\n- **Ben**: post the ad\n",
         draft("Hiring plan", "We weighed 1.5 kg of paperwork.", {"Budget", "Hiring"}, {{"Rent rises"}, {}},
               {"Hire two", "Keep 1.5 kg limit"}, {{"post the ad", "Ben"}}, {})},
        {"CR LF, line separators, tabs and wrapped lines",
         "Title:\tSync\r\nSummary: One\u2028two\r\n\r\nPoints:\r\n-\tCosts that\r\n\tkeep growing\r\n"
         "Decisions:\u2028- Wait\u2028  for May\r\nActions:\r\n-\tBen:\tcheck\r\n",
         draft("Sync", "One two", {"Costs that keep growing"}, {}, {"Wait for May"}, {{"check", "Ben"}}, {})},
        {"grouped actions",
         "OVERVIEW: x\nACTIONS:\n- Ana: call X\n- Marketing:\n  - Ben: send Y\n  - Ana: draft Z\n- Ops:\n  - Rent",
         draft(std::nullopt, "x", {}, {}, {},
               {{"call X", "Ana"}, {"send Y", "Ben"}, {"draft Z", "Ana"}, {"Rent", std::nullopt}},
               {{std::nullopt, 1}, {"Marketing", 2}, {"Ops", 1}})},
        {"owners with diacritics and placeholders",
         "ACTIONS:\n- \u00E1na: book\n- BEN: pay\n- TBD: plan\n- Someone: ask\n- Carl: sign\n- [Name]: list",
         draft(std::nullopt, "", {}, {}, {},
               {{"book", "Ana"}, {"pay", "Ben"}, {"plan", std::nullopt}, {"ask", std::nullopt},
                {"Carl: sign", std::nullopt}, {"[Name]: list", std::nullopt}},
               {})},
        {"nothing lines",
         "Overview: Quiet call.\nKey points: None\nDecisions:\n- No decisions were made.\n- **None.**\n"
         "Action items: N/A\n- No further action items were agreed upon in the meeting",
         draft(std::nullopt, "Quiet call.", {}, {}, {}, {}, {})},
        {"a title that cleans to nothing, then a real one",
         "TITLE: \"\"\nTITLE: Plan B\nOVERVIEW: ok", draft("Plan B", "ok", {}, {}, {}, {}, {})},
        {"a section from several labels",
         "DECISIONS: a\nOVERVIEW: x\nDECISIONS:\n- b", draft(std::nullopt, "x", {}, {}, {"a", "b"}, {}, {})},
        {"text that only looks like a label stays text",
         "Points:\nKey points about budgets:\n- rent", draft(std::nullopt, "", {"Key points about budgets"},
                                                            {{"rent"}}, {}, {}, {})},
        {"no label", "We met and agreed to wait.", std::nullopt},
        {"an empty draft", "DECISIONS: None", std::nullopt},
        {"only a title", "TITLE: Plan", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseAnswer(c.answer, anaAndBen), c.draft);
    }
}

}  // namespace
}  // namespace voxwell::core
