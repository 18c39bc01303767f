// The list_recordings text: header, numbering and cursor, unknown tags, details, previews and
// match lines.
#include "VoxwellMCP/protocol/RecordingListText.h"

#include "FakeRecordingLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voxwell::mcp {
namespace {

using testing::uuid;

// Builds a recording with the fewest details. The number goes into the last byte of the id, so it
// shows there in hexadecimal: 21 ends the id in 15. Keep n within 0 to 255, since the cast drops
// higher bits and ids would repeat.
MCPRecordingSummary item(int n) {
    MCPRecordingSummary s;
    s.id = uuid("00000000-0000-4000-8000-000000000000");
    s.id.bytes[15] = static_cast<std::uint8_t>(n);
    s.title = "Recording " + std::to_string(n);
    s.createdAt = platform::Instant{0};
    s.duration = 65;
    return s;
}

// Empty lines are kept, and so is the text after the last newline, even when empty. The tests pick
// lines by index and rely on this: an input with two newlines gives three entries.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    // The condition assigns end before the body or the step reads it, and moving to end + 1 skips
    // the newline itself.
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) out.push_back(text.substr(at, end - at));
    out.push_back(text.substr(at));
    return out;
}

TEST(RecordingListText, HeaderNumbersAndCursor) {
    std::vector<MCPRecordingSummary> items;
    for (int i = 21; i <= 40; ++i) items.push_back(item(i));
    ListArguments arguments;
    // Numbering follows the offset, not the position in the page: 20 skipped plus 20 items gives
    // 21 to 40. As 40 is below the total of 45, a cursor for offset 40 follows.
    arguments.offset = 20;
    const std::vector<std::string> text = lines(listRecordingsText(items, 45, std::nullopt, arguments, "UTC"));
    EXPECT_EQ(text.front(), "45 recordings (21\u201340 shown). Times are in the user's time zone.");
    EXPECT_EQ(text[2], "21. Recording 21");
    EXPECT_EQ(text[3], "   id: 00000000-0000-4000-8000-000000000015");
    EXPECT_EQ(text[4], "   recorded: 1970-01-01T00:00:00+00:00 \u00B7 length 1:05");
    // Counted from the back, the last item's title, id and recorded lines come first, then a blank
    // line and the cursor.
    EXPECT_EQ(text[text.size() - 5], "40. Recording 40");
    EXPECT_EQ(text[text.size() - 2], "");
    EXPECT_EQ(text.back(), "next_cursor: o40 (call list_recordings again with this cursor)");

    // A page of one shows a single number instead of a range, and no cursor is written because it
    // reaches the total.
    const std::string one = listRecordingsText({item(1)}, 1, std::nullopt, ListArguments{}, "UTC");
    EXPECT_TRUE(one.starts_with("1 recording (1 shown). Times"));
    EXPECT_EQ(one.find("next_cursor"), std::string::npos);
    // A next offset beyond what a list cursor can name is still written.
    arguments.offset = 999999;
    // The offset 999999 plus one item shown gives 1000000, still below the total of 2000000.
    EXPECT_TRUE(listRecordingsText({item(1)}, 2'000'000, std::nullopt, arguments, "UTC")
                    .ends_with("next_cursor: o1000000 (call list_recordings again with this cursor)"));
}

TEST(RecordingListText, UnknownTagsListTheKnownOnes) {
    std::vector<std::string> known;
    for (int i = 1; i <= 53; ++i) known.push_back("tag" + std::to_string(i));
    ListArguments arguments;
    arguments.tag = "Nope";
    // A list of known tags together with an asked tag replaces the whole listing, even though an
    // item is passed. Of the 53 tags, 50 are named and the other 3 are counted.
    const std::string text = listRecordingsText({item(1)}, 1, known, arguments, "UTC");
    EXPECT_TRUE(text.starts_with("No tag is called \"Nope\", so no recordings match. The tags are: tag1, tag2, "));
    EXPECT_TRUE(text.ends_with(", tag49, tag50 and 3 more."));
    // An empty list differs from nullopt: it still means that the asked tag is unknown, with no
    // others to offer.
    EXPECT_EQ(listRecordingsText({}, 0, std::vector<std::string>{}, arguments, "UTC"),
              "No tag is called \"Nope\", so no recordings match. There are no tags yet.");
    // Without an asked tag, known tags change nothing.
    EXPECT_EQ(listRecordingsText({}, 0, known, ListArguments{}, "UTC"), "No finished recordings match.");
    // Line breaks and tabs become spaces, and a known tag of 45 characters is cut to 40 plus the
    // ellipsis.
    EXPECT_EQ(unknownTagText("a\nb", {"x\ty", std::string(45, 'z')}),
              "No tag is called \"a b\", so no recordings match. The tags are: x y, " + std::string(40, 'z') + "\u2026.");
    arguments.tag = "Work";
    EXPECT_TRUE(listRecordingsText({item(1)}, 1, std::nullopt, arguments, "UTC")
                    .starts_with("1 recording with the tag \"Work\" (1 shown)."));
}

TEST(RecordingListText, DetailsInTheirOrder) {
    MCPRecordingSummary s = item(1);
    // 7300 seconds are 2 hours, 1 minute and 40 seconds.
    s.duration = 7300;
    s.sharedBy = "Alex " + std::string(50, 'M');
    s.summaryOnly = true;
    s.device = "iPhone\nof Dana";
    s.language = "Deutsch";
    for (int i = 1; i <= 25; ++i) s.tags.push_back("t" + std::to_string(i));
    const std::vector<std::string> details = recordingDetails(s, "Asia/Kolkata", 20);
    ASSERT_EQ(details.size(), 6u);
    EXPECT_EQ(details[0], "1970-01-01T05:30:00+05:30");
    EXPECT_EQ(details[1], "length 2:01:40");
    // The name is cut at 40 characters before the mark: "Alex " takes 5, which leaves 35 of the 50
    // letters.
    EXPECT_EQ(details[2], "shared by Alex " + std::string(35, 'M') + "\u2026 (summary only)");
    EXPECT_EQ(details[3], "on iPhone of Dana");
    EXPECT_EQ(details[4], "tags: t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16, t17, t18, t19, t20 (+5 more)");
    EXPECT_EQ(details[5], "language: Deutsch");
    EXPECT_EQ(tagsText({}, 20), std::nullopt);
    // Details without a value are left out, not written empty, so just the time and length remain.
    EXPECT_EQ(recordingDetails(item(1), "UTC", 20).size(), 2u);
}

TEST(RecordingListText, SummaryPreviewsAndMatchLines) {
    EXPECT_EQ(summaryPreview(std::nullopt), std::nullopt);
    EXPECT_EQ(summaryPreview(" \n\t "), std::nullopt);
    EXPECT_EQ(summaryPreview(std::string(240, 'a')), std::string(240, 'a'));
    // Here the ellipsis counts towards the limit of 240, so 239 letters are kept, unlike the names
    // above, where it comes on top.
    EXPECT_EQ(summaryPreview(std::string(241, 'a')), std::string(239, 'a') + "\u2026");

    MCPRecordingSummary s = item(1);
    s.title = "Title\twith\nbreaks " + std::string(300, 't');
    s.titleIsAuto = true;
    s.duration = 7200;
    s.snippet = MCPSnippet{3725, std::nullopt, "the \"beta\" line"};
    MCPGeneratedSummary g;
    g.overview = "Old\nnews";
    g.outOfDate = true;
    s.generated = g;
    ListArguments withTerms;
    withTerms.terms = {"beta"};
    const std::vector<std::string> text = lines(listRecordingsText({s}, 1, std::nullopt, withTerms, "UTC"));
    // The title has its whitespace flattened but is not shortened.
    EXPECT_EQ(text[2], "1. Title with breaks " + std::string(300, 't') + " (auto title)");
    EXPECT_EQ(text[5], "   summary (out of date): Old news");
    EXPECT_EQ(text[6], "   match: [1:02:05] \"the \"beta\" line\"");
    EXPECT_EQ(lines(listRecordingsText({s}, 1, std::nullopt, ListArguments{}, "UTC")).size(), 6u);  // no terms, no match

    // The recording's duration picks the time format, not the moment of the match. With 7200
    // seconds, 3725 reads 1:02:05; with 1800 it stays in minutes, 62:05.
    s.duration = 1800;
    s.snippet = MCPSnippet{3725, "Sam\nLee (auto)", "x"};
    EXPECT_EQ(lines(listRecordingsText({s}, 1, std::nullopt, withTerms, "UTC"))[6], "   match: [62:05] Sam Lee (auto): \"x\"");
}

}  // namespace
}  // namespace voxwell::mcp
