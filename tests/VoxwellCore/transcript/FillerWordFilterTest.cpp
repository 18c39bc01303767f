#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VoxwellCore/transcript/FillerWordFilter.h"

namespace voxwell::core {
namespace {

struct LineCase {
    const char* line;
    const char* cleaned;
};

TEST(FillerWordFilterLine, CleansLines) {
    const LineCase cases[] = {
        {"Um, so we start.", "So we start."},
        {"We start, um. Then we go.", "We start. Then we go."},
        {"It works, uh... maybe", "It works... Maybe"},
        {"Is it done? Uh, yes", "Is it done? Yes"},
        {"so, um, yes", "so, yes"},
        {"um", ""},
        {"um uh", ""},
        {"  ", ""},
        {"Um mRNA tests", "mRNA tests"},
        {"a  b ", "a b"},
        {"Hmm? ok", "Ok"},
        {"first;: uh.", "first."},
        {"first\u037E uh.", "first."},  // U+037E GREEK QUESTION MARK is canonically ";"
        {"We start, um\u2026 then", "We start\u2026 Then"},
        {"Done. Um, next", "Done. Next"},
        {"umm uhm hm", "umm uhm hm"},  // near misses are words
        {"\u2014 \u2026", "\u2014 \u2026"},  // a dash or an ellipsis alone is no filler
        // Punctuation and symbols of any script around a filler.
        {"\u00ABum\u00BB \u00BFuh? \U0001F4ACmm (er) yes", "Yes"},
        {"um \u00DFtra\u00DFe", "SStra\u00DFe"},  // the capital of ß is two letters
        {"uh istanbul", "Istanbul"},              // root casing: not the Turkish dotted capital
        {"uh \u0131spanak", "Ispanak"},           // dotless ı has the capital I
        {"um e\u0301lan", "E\u0301lan"},          // the whole first character, combining accent kept
        {"UM \u00C9lan", "\u00C9lan"},
        {"um\u0301 yes", "um\u0301 yes"},  // m with an accent is another word
        {"uh \U0001F44D great", "\U0001F44D great"},
        {"uh \U0001F1E9\U0001F1EA 1\uFE0F\u20E3 ok, um.", "\U0001F1E9\U0001F1EA 1\uFE0F\u20E3 ok."},
        {"Fertig. \U0001F468\u200D\U0001F469\u200D\U0001F467um \u00FCbrigens", "Fertig. \u00DCbrigens"},
        {"uh 3rd time", "3Rd time"},  // digits before the first letter are skipped
        {"a\tum\u00A0b\u3000c", "a b c"},
        // Each kept word is judged afresh: "x" does not end a sentence although "Done." did.
        {"Done. um x um. y", "Done. X. Y"},
        {"word,,;:, um. um? uh", "word."},  // only the first stop moves; then the word ends a sentence
        {",,, um.", "."},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FillerWordFilter::cleanLine(c.line), c.cleaned);
    }
}

TEST(FillerWordFilterText, KeepsLinesApart) {
    EXPECT_EQ(FillerWordFilter::clean("um hi\n\nuh ok"), "Hi\n\nOk");
    EXPECT_EQ(FillerWordFilter::clean("a\r\nb"), "a b");  // CR LF is one character, whitespace in its line
    EXPECT_EQ(FillerWordFilter::clean("x\n"), "x\n");
    EXPECT_EQ(FillerWordFilter::clean(""), "");
}

TEST(FillerWordFilterRules, WordRules) {
    EXPECT_TRUE(FillerWordFilter::isFiller("Um,"));
    EXPECT_TRUE(FillerWordFilter::isFiller("(uh)"));
    EXPECT_TRUE(FillerWordFilter::isFiller("hmm?"));
    EXPECT_TRUE(FillerWordFilter::isFiller("ERM"));
    EXPECT_FALSE(FillerWordFilter::isFiller("\u2014"));
    EXPECT_FALSE(FillerWordFilter::isFiller(""));
    EXPECT_FALSE(FillerWordFilter::isFiller("u-m"));
    EXPECT_EQ(FillerWordFilter::fillers().size(), 7u);

    EXPECT_EQ(FillerWordFilter::trailingStops("uh..."), "...");
    EXPECT_EQ(FillerWordFilter::trailingStops("um?!"), "?!");
    EXPECT_EQ(FillerWordFilter::trailingStops("..."), "...");
    EXPECT_EQ(FillerWordFilter::trailingStops("um\u2026"), "\u2026");
    EXPECT_EQ(FillerWordFilter::trailingStops("um,"), std::nullopt);
    EXPECT_EQ(FillerWordFilter::trailingStops("um.\u0301"), std::nullopt);  // the stop carries a mark

    EXPECT_EQ(FillerWordFilter::capitalizedFirstLetter("well"), "Well");
    EXPECT_EQ(FillerWordFilter::capitalizedFirstLetter("(so"), "(So");
    EXPECT_EQ(FillerWordFilter::capitalizedFirstLetter("mRNA"), "mRNA");
    EXPECT_EQ(FillerWordFilter::capitalizedFirstLetter("42"), "42");
    EXPECT_EQ(FillerWordFilter::capitalizedFirstLetter("Already"), "Already");
}

}  // namespace
}  // namespace voxwell::core
