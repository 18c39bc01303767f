/*
 * Pins down the text helpers that trim, lower, read integers and split. Each works on Unicode
 * characters rather than bytes where that matters, so wide spaces are trimmed and a separator
 * joined by a combining mark does not split. Text that is not wholly an integer gives nullopt, not
 * a partial value.
 */
#include "VoxwellCore/config/LaunchText.h"

#include <gtest/gtest.h>

#include <limits>

namespace voxwell::core {
namespace {

TEST(LaunchText, TrimsSpacesAndTabsButNoLineBreaks) {
    struct Case {
        std::string_view text, trimmed;
    };
    const Case cases[] = {
        {" \t on \t", "on"},
        {"\u00a0on\u3000", "on"},           // no-break space and ideographic space are spaces
        {"\u2003a b\u202f", "a b"},         // em space, narrow no-break space
        {"\non\n", "\non\n"},                // line breaks stay
        {" \u2028x", "\u2028x"},             // a line separator is no space
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(LaunchText::trimmed(c.text), c.trimmed);
    }
    // The capital letter here is outside ASCII, so lowering byte by byte with ASCII rules would
    // leave it unchanged.
    EXPECT_EQ(LaunchText::loweredTrimmed(" \u00c9T\u00c9 "), "\u00e9t\u00e9");
}

TEST(LaunchText, ReadsIntegerTextByHand) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    // The limits are exact: one past either end gives nullopt instead of wrapping or clamping. The
    // smallest value needs care, since its digits without the sign do not fit in an int64_t.
    const Case cases[] = {
        {"8080", 8080},
        {"+8080", 8080},
        {"-0", 0},
        {"-12", -12},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {" 8080", std::nullopt},
        {"8080 ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
        {"\u0661", std::nullopt},  // an Arabic-Indic digit is no ASCII digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(LaunchText::integer(c.text), c.value);
    }
}

TEST(LaunchText, SplitDropsEmptyPiecesOnly) {
    using Pieces = std::vector<std::string_view>;
    // Pieces keep their own spaces, so callers must trim them. The outer parentheses stop the
    // macro from taking the comma inside the braces as an argument separator.
    EXPECT_EQ(LaunchText::split(",,a,, b ,", ','), (Pieces{"a", " b "}));
    EXPECT_EQ(LaunchText::split(",,,", ','), Pieces{});
    EXPECT_EQ(LaunchText::split(" ", ','), Pieces{" "});
    EXPECT_EQ(LaunchText::split("", ','), Pieces{});
    EXPECT_EQ(LaunchText::split("a,\u0301b,c", ','), (Pieces{"a,\u0301b", "c"}));  // a joined comma is no separator
}

}  // namespace
}  // namespace voxwell::core
