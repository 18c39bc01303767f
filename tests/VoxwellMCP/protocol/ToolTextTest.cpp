// The shared tool-text rules, with texts where bytes, scalars, UTF-16 units and characters differ.
#include "VoxwellMCP/protocol/ToolText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voxwell::mcp {
namespace {

// A family emoji (one character, 5 scalars, 8 UTF-16 units), "é" as e and a combining acute (one
// character, 2 units), a CJK ideograph (1 unit, 3 bytes) and a clef outside the BMP (2 units).
const std::string family = "\U0001F469\u200D\U0001F469\u200D\U0001F467";
const std::string eAcute = "e\u0301";
const std::string cjk = "\u4F1A";
const std::string clef = "\U0001D11E";

// Each break is replaced on its own and runs are not collapsed: "\r\n" counts as one break and
// gives one space, while two of them give two. Ordinary spaces, also leading ones, and the
// no-break space stay as they are.
TEST(ToolText, SingleLineTurnsEveryLineBreakAndTabIntoOneSpace) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"a\tb\nc\rd\r\ne", "a b c d e"},
        {"a\r\n\r\nb", "a  b"},
        {"a\u000B\u000C\u0085\u2028\u2029b", "a     b"},
        {"  keep  spaces\u00A0" + family, "  keep  spaces\u00A0" + family},
        {"\n" + eAcute, " " + eAcute},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(singleLine(c.text), c.expected);
    }
}

TEST(ToolText, WordsSplitAtAnyWhitespaceAndCollapse) {
    EXPECT_EQ(words(" Hello\t\tWORLD\r\n\u2028" + family + "\u3000x "),
              (std::vector<std::string>{"Hello", "WORLD", family, "x"}));
    EXPECT_TRUE(words(" \n\t ").empty());
    // Here the no-break space does count as whitespace, unlike in singleLine, so it merges with
    // the space after it.
    EXPECT_EQ(collapsed("  a \n\n b\u00A0 c  "), "a b c");
    EXPECT_TRUE(isBlank(" \t\r\n\u2029\u3000"));
    EXPECT_TRUE(isBlank(""));
    EXPECT_FALSE(isBlank("  x "));
    EXPECT_FALSE(isBlank(" " + cjk));
    EXPECT_FALSE(isBlank(" \u0301 "));  // a mark is not whitespace, even on a space
}

TEST(ToolText, CutsCountCharactersOrUTF16Units) {
    EXPECT_EQ(cutCharacters(std::string(40, 'a'), 40), std::string(40, 'a'));
    // The limit counts the characters kept, and the ellipsis comes on top: 41 letters become 40
    // and an ellipsis.
    EXPECT_EQ(cutCharacters(std::string(41, 'a'), 40), std::string(40, 'a') + "\u2026");
    std::string emojis;
    // One family emoji is 5 scalars and 8 UTF-16 units, so a limit that counted either would cut
    // far earlier than after 40 emojis.
    for (int i = 0; i < 41; ++i) emojis += family;
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += family;
    EXPECT_EQ(cutCharacters(emojis, 40), forty + "\u2026");
    // The line break becomes a space first, then the cut applies: "Dana and " is 9 characters, so
    // 31 of the 40 letters remain. The quotes are outside the limit.
    EXPECT_EQ(quotedName("Dana\nand " + std::string(40, 'x')), "\"Dana and " + std::string(31, 'x') + "\u2026\"");

    struct Case {
        std::string text;
        std::int64_t limit;
        std::string expected;
    };
    // Unlike cutCharacters, the ellipsis is counted within the limit: "abcdef" at 5 keeps four
    // letters. At 9, "a" and the emoji would fill all 9 units and leave no room for it, so the
    // emoji goes. Zero and negative limits still give an ellipsis, but empty text stays empty.
    const Case cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdef", 5, "abcd\u2026"},
        {"abcdef", 1, "\u2026"},
        {"abcdef", 0, "\u2026"},
        {"abcdef", -3, "\u2026"},
        {"", 0, ""},
        {"a" + family + "b", 10, "a" + family + "b"},
        {"a" + family + "b", 9, "a\u2026"},           // the emoji is not split
        {"ab" + eAcute + "cd", 4, "ab\u2026"},        // nor is a letter from its mark
        {"ab" + eAcute + "cd", 5, "ab" + eAcute + "\u2026"},
        {cjk + cjk + clef + cjk, 4, cjk + cjk + "\u2026"},
        {cjk + cjk + clef + cjk + cjk, 5, cjk + cjk + clef + "\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.limit));
        EXPECT_EQ(clipUTF16(c.text, c.limit), c.expected);
    }
}

TEST(ToolText, OffsetTextFloorsAndWritesHoursOnRequest) {
    struct Case {
        bool hours;
        double seconds;
        std::string expected;
    };
    // Without hours the minutes run past 59, so 3725 s is 62:05. Negative and NaN input count as
    // zero. The huge value is capped at 150000000000000000 minutes, or 9 * 10^18 seconds, which
    // still fits a signed 64-bit integer; converting 1e300 to one directly would be undefined.
    const Case cases[] = {
        {false, 0, "0:00"},       {false, 59.99, "0:59"},      {false, 3725, "62:05"},
        {true, 3725, "1:02:05"},  {true, 61, "0:01:01"},       {false, -4, "0:00"},
        {true, std::nan(""), "0:00:00"}, {false, 1e300, "150000000000000000:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(offsetText(c.hours, c.seconds), c.expected);
    }
}

// Berlin appears in summer and winter because the offset depends on the instant as well as the
// zone. St. John's covers a negative offset with a half hour, where the sign applies to hours and
// minutes together: 09:30 less 3:30 is 06:00.
TEST(ToolText, IsoDatesCarryTheZoneOffsetAlways) {
    const platform::Instant summer{1751362200};  // 2025-07-01T09:30:00Z
    const platform::Instant winter{1736501400};  // 2025-01-10T09:30:00Z
    EXPECT_EQ(isoDateText(summer, "UTC"), "2025-07-01T09:30:00+00:00");
    EXPECT_EQ(isoDateText(summer, "Europe/Berlin"), "2025-07-01T11:30:00+02:00");
    EXPECT_EQ(isoDateText(winter, "Europe/Berlin"), "2025-01-10T10:30:00+01:00");
    EXPECT_EQ(isoDateText(winter, "America/St_Johns"), "2025-01-10T06:00:00-03:30");
    EXPECT_EQ(isoDateText(summer, "Asia/Kolkata"), "2025-07-01T15:00:00+05:30");
}

}  // namespace
}  // namespace voxwell::mcp
