/*
 * Checks how confirmed and still-changing text is cut into numbered paragraphs, and how words are
 * counted, prefixed and paced. Paragraph tests use nine-character words, so a word and its space
 * add ten and the limits fall on whole words. Confirmed words come first and volatile words carry
 * on the same running length, so one paragraph can hold both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/LiveTextLayout.h"

namespace voxwell::core {
namespace {

// Joins count words with single spaces, the final one being last, so a sentence end can sit at an
// exact word. A count of 0 gives an empty string and leaves last unused.
std::string repeatWords(const std::string& word, int count, const std::string& last) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += i + 1 == count ? last : word;
    }
    return text;
}

TEST(LiveTextLayoutParagraphs, EmptyTextsGiveNone) {
    EXPECT_TRUE(LiveTextLayout::paragraphs("", "").empty());
    EXPECT_TRUE(LiveTextLayout::paragraphs(" \n\t", "\u3000").empty());
}

TEST(LiveTextLayoutParagraphs, ShortTextIsOneParagraph) {
    const auto paragraphs = LiveTextLayout::paragraphs("Hello there.", "How are");
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0], (LiveParagraph{0, "Hello there.", "How are"}));
    const auto only = LiveTextLayout::paragraphs("", "  still  changing ");
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0], (LiveParagraph{0, "", "still changing"}));
}

TEST(LiveTextLayoutParagraphs, SoftAndHardLimits) {
    struct Case {
        const char* name;
        std::string word;  // nine characters
        std::string stop;  // nine characters, the last a full stop
    };
    // Nine user-perceived characters each, whatever their bytes.
    const Case cases[] = {
        {"ASCII", "abcdefghi", "abcdefgh."},
        {"combining marks", "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301."},
        {"emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD1\uFE0F\u20E3\U0001F1E6\U0001F1FAabcde",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD1\uFE0F\u20E3\U0001F1E6\U0001F1FAabcd."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The eleventh word brings the length to 110: a sentence end there closes the paragraph.
        const std::string& stop = c.stop;
        // The extra word makes the break visible: it must open paragraph 1.
        auto paragraphs = LiveTextLayout::paragraphs(repeatWords(c.word, 11, stop) + " " + c.word, "");
        ASSERT_EQ(paragraphs.size(), 2u);
        EXPECT_EQ(paragraphs[0].confirmed, repeatWords(c.word, 11, stop));
        EXPECT_EQ(paragraphs[1], (LiveParagraph{1, c.word, ""}));
        // Without a sentence end the paragraph closes at 280, after the 28th word.
        paragraphs = LiveTextLayout::paragraphs(repeatWords(c.word, 30, c.word), "");
        ASSERT_EQ(paragraphs.size(), 2u);
        EXPECT_EQ(paragraphs[0].confirmed, repeatWords(c.word, 28, c.word));
        EXPECT_EQ(paragraphs[1].confirmed, repeatWords(c.word, 2, c.word));
    }
}

TEST(LiveTextLayoutParagraphs, VolatileWordsContinueTheParagraph) {
    const std::string confirmed = repeatWords("abcdefghi", 10, "abcdefghi");
    // Ten confirmed words count 100 and the volatile "abcdefgh." brings 110, so its stop closes
    // paragraph 0. Restarting the count at the volatile text would leave one paragraph.
    const auto paragraphs = LiveTextLayout::paragraphs(confirmed, "abcdefgh. next", 110, 280);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0], (LiveParagraph{0, confirmed, "abcdefgh."}));
    EXPECT_EQ(paragraphs[1], (LiveParagraph{1, "", "next"}));
}

TEST(LiveTextLayoutSentence, EndsSentence) {
    struct Case {
        const char* word;
        bool ends;
    };
    // Closing marks after a stop are looked through, as in "no!)", but "]" is not among them. An
    // accent on the stop makes it another character.
    const Case cases[] = {
        {"so.\u201D", true}, {"no!)", true}, {"\u7D42\u3002", true}, {"\u4F55\uFF1F", true}, {"\uFF01", true},
        {"wait\u2026\u00BB", true}, {"note.]", false}, {"\"", false}, {"", false}, {"end. ", false},
        {"a.\u0301", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(LiveTextLayout::endsSentence(c.word), c.ends);
    }
}

TEST(LiveTextLayoutWords, CountAndPrefix) {
    EXPECT_EQ(LiveTextLayout::wordCount("a  b", "c\r\nd e"), 5u);
    EXPECT_EQ(LiveTextLayout::wordCount("", " "), 0u);
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(LiveTextLayout::prefixWords("a b", "c d e", 3), (Pair{"a b", "c"}));
    EXPECT_EQ(LiveTextLayout::prefixWords("a b", "c d e", 1), (Pair{"a", ""}));
    EXPECT_EQ(LiveTextLayout::prefixWords("a b", "c d e", 0), (Pair{"", ""}));
    EXPECT_EQ(LiveTextLayout::prefixWords("a b", "c d e", -4), (Pair{"", ""}));
    // A count that covers the whole text returns both parts untouched, double and outer spaces
    // included; the largest 64-bit count must not overflow on the way.
    EXPECT_EQ(LiveTextLayout::prefixWords("a  b", " c d e ", 5), (Pair{"a  b", " c d e "}));
    EXPECT_EQ(LiveTextLayout::prefixWords("a  b", " c d e ", std::numeric_limits<std::int64_t>::max()),
              (Pair{"a  b", " c d e "}));
}

TEST(LiveTextLayoutPace, SecondsPerWord) {
    struct Case {
        std::int64_t words;
        double seconds;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The pace is seconds divided by words, held between 0.02 and 0.18: 1 s over 100 words gives
    // 0.01, raised to 0.02. A word count of zero or less gives 0.18, and a NaN time gives 0.02.
    const Case cases[] = {
        {0, 10, 0.18}, {10, 1, 0.1}, {100, 1, 0.02}, {2, 10, 0.18}, {-3, 1, 0.18},
        {5, nan, 0.02}, {1, inf, 0.18}, {1, -5, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words << " words in " << c.seconds << " s");
        EXPECT_DOUBLE_EQ(LiveTextLayout::secondsPerWord(c.words, c.seconds), c.expected);
    }
}

}  // namespace
}  // namespace voxwell::core
