/*
 * Tests for the Unicode text helpers, which work on user-perceived characters rather than bytes or
 * single code points. They cover classifying one character, counting characters, trimming and
 * collapsing white space, folding for comparison and repairing invalid UTF-8. The tables favour
 * inputs where these units differ, such as combining marks, CR LF and joined emoji. The tests are
 * independent of each other and need no set-up.
 */
#include "VoxwellCore/summaries/SummaryText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voxwell::core {
namespace {

TEST(SummaryTextTest, ClassesCharactersByTheirFirstScalar) {
    struct Case {
        const char* name;
        std::string character;
        bool whitespace, lineBreak, letter, number, spaceOrTab;
    };
    // The classes overlap. Roman and ideographic numerals are both letter and number, so a caller
    // must not treat a letter as proof that something is no number. Line breaks are white space
    // but not spaceOrTab, which lets a trim stay within one line.
    const std::vector<Case> cases = {
        {"letter", "a", false, false, true, false, false},
        {"decomposed letter", "e\u0301", false, false, true, false, false},
        {"digit", "7", false, false, false, true, false},
        {"vulgar fraction", "\u00BD", false, false, false, true, false},
        {"circled digit", "\u2460", false, false, false, true, false},
        {"roman numeral (also Alphabetic)", "\u216B", false, false, true, true, false},
        {"ideographic numeral", "\u4E09", false, false, true, true, false},
        {"em dash", "\u2014", false, false, false, false, false},
        {"space", " ", true, false, false, false, true},
        {"space with a combining mark", " \u0301", true, false, false, false, true},
        {"tab", "\t", true, false, false, false, true},
        {"no-break space", "\u00A0", true, false, false, false, true},
        {"ideographic space", "\u3000", true, false, false, false, true},
        {"CR LF", "\r\n", true, true, false, false, false},
        {"next line", "\u0085", true, true, false, false, false},
        {"line separator", "\u2028", true, true, false, false, false},
        {"paragraph separator", "\u2029", true, true, false, false, false},
        {"zero-width space", "\u200B", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SummaryText::isWhitespace(c.character), c.whitespace);
        EXPECT_EQ(SummaryText::isLineBreak(c.character), c.lineBreak);
        EXPECT_EQ(SummaryText::isLetter(c.character), c.letter);
        EXPECT_EQ(SummaryText::isNumber(c.character), c.number);
        EXPECT_EQ(SummaryText::isSpaceOrTab(c.character), c.spaceOrTab);
    }
}

// Expected counts made with python3 and Debian's python3-regex:
// len(regex.findall(r'\X', s)), and the same of unicodedata.normalize('NFC', s).
TEST(SummaryTextTest, CountsGraphemeClusters) {
    struct Case {
        std::string text;
        std::size_t count, nfcCount;
    };
    // Regional indicators pair up from the left, so three of them make one flag and one leftover,
    // a count of 2. CR LF is one character, which makes "a\r\nb" three. The joined family and the
    // three Hangul jamo count as one each.
    const std::vector<Case> cases = {
        {"", 0, 0},
        {"e\u0301", 1, 1},
        {"a\r\nb", 3, 3},
        {" \u0301x", 2, 2},
        {"\U0001F1E9\U0001F1EA\U0001F1EB", 2, 2},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1, 1},
        {"\u1100\u1161\u11A8", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SummaryText::characterCount(c.text), c.count);
        EXPECT_EQ(SummaryText::nfcCharacterCount(c.text), c.nfcCount);
    }
}

// Collapsing turns inner runs, line breaks included, into one space and also trims the ends. The
// trims leave the inside alone and differ in where they stop: for " \t\n " the spaces-and-tabs
// trim halts at the line break and returns "\n", while the others return nothing.
TEST(SummaryTextTest, CollapsesAndTrims) {
    struct Case {
        std::string text, collapsed, trimmed, trailing, spacesAndTabs;
    };
    const std::vector<Case> cases = {
        {"", "", "", "", ""},
        {" \t\n ", "", "", "", "\n"},
        {"  a \t b\r\nc  ", "a b c", "a \t b\r\nc", "  a \t b\r\nc", "a \t b\r\nc"},
        {"\u3000x\u2028y\u00A0", "x y", "x\u2028y", "\u3000x\u2028y", "x\u2028y"},
        {"a \u0301b", "a b", "a \u0301b", "a \u0301b", "a \u0301b"},
        {"\nx\n", "x", "x", "\nx", "\nx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SummaryText::collapsedWhitespace(c.text), c.collapsed);
        EXPECT_EQ(SummaryText::trimmedWhitespace(c.text), c.trimmed);
        EXPECT_EQ(SummaryText::trimmedTrailingWhitespace(c.text), c.trailing);
        EXPECT_EQ(SummaryText::trimmedSpacesAndTabs(c.text), c.spacesAndTabs);
    }
}

TEST(SummaryTextTest, FoldsCaseAndDiacriticsWithoutALocale) {
    struct Case {
        std::string text, folded;
    };
    const std::vector<Case> cases = {
        {"Hello", "hello"},
        {"Caf\u00C9", "cafe"},
        {"cafe\u0301", "cafe"},
        {"\u00C5ngstr\u00F6m", "angstrom"},
        {"Stra\u00DFe", "strasse"},
        {"I\u0130", "ii"},  // no Turkish rules
        {"\u03A3\u038C\u03A6\u0399\u0391", "\u03C3\u03BF\u03C6\u03B9\u03B1"},
        {"\u65E5\u672C", "\u65E5\u672C"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SummaryText::folded(c.text), c.folded);
    }
}

TEST(SummaryTextTest, InvalidUTF8BecomesReplacementCharacters) {
    // Both calls are lent the same string, so each result is compared before the next call can
    // write to it.
    std::string storage;
    EXPECT_EQ(SummaryText::valid("ok", storage), "ok");
    // Each of the two bad bytes gets its own U+FFFD. The literals are split before "b" because b
    // is a hex digit and would otherwise be read as part of the \x escape.
    EXPECT_EQ(SummaryText::valid("a\xff\xfe" "b", storage), "a\uFFFD\uFFFD" "b");
}

}  // namespace
}  // namespace voxwell::core
