/*
 * Checks how speaker turns become the input of a summary and what is derived from it. The turns
 * are cleaned into lines by fromPairs; the lines are then rendered, counted and fingerprinted, and
 * the word count decides eligibility. Most tests build a SummaryInput directly, which skips the
 * cleaning and lets them use exact texts.
 */
#include "VoxwellCore/summaries/SummaryEligibility.h"
#include "VoxwellCore/summaries/SummaryInput.h"

#include <gtest/gtest.h>

#include <string>

namespace voxwell::core {
namespace {

using Line = SummaryInput::Line;

TEST(SummaryInputTest, BuildsLinesFromTurns) {
    struct Case {
        const char* name;
        std::vector<SummaryInput::Pair> pairs;
        std::vector<Line> lines;
    };
    // A turn is split at line feeds, its pieces are cleaned separately and the results joined with
    // a space. "ok\num, fine" gives "ok" and "um, fine"; the second piece loses its opening filler
    // and gains a capital, so the line reads "ok Fine". Without a split the filler sits in
    // mid-line and "fine" stays lower case. Speakers keep their spaces, although broken UTF-8 is
    // replaced there too.
    const std::vector<Case> cases = {
        {"fillers-only and blank turns give no line",
         {{"A", "um uh"}, {"B", "fine"}, {"C", " \t\n "}, {"D", ""}, {"E", "ok"}}, {{"B", "fine"}, {"E", "ok"}}},
        {"line breaks and runs collapse", {{"A", "a\n\nb"}, {"B", "  x\t\t y   z\u2028w  "}}, {{"A", "a b"}, {"B", "x y z w"}}},
        {"speaker kept exactly", {{" Ann ", "hi"}}, {{" Ann ", "hi"}}},
        {"each piece is cleaned as a line of its own", {{"A", "ok\num, fine"}}, {{"A", "ok Fine"}}},
        // CR LF is one character: no split, so "fine" follows "ok" within one line.
        {"CR LF does not split", {{"A", "ok\r\num, fine"}}, {{"A", "ok fine"}}},
        {"lone CR does not split either", {{"A", "ok\rum, fine"}}, {{"A", "ok fine"}}},
        {"invalid UTF-8 becomes U+FFFD", {{"\xff", "a\xfe"}}, {{"\uFFFD", "a\uFFFD"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SummaryInput input = SummaryInput::fromPairs(c.pairs, "en");
        // This must stop the test on a mismatch, because the loop below indexes input.lines by the
        // expected count.
        ASSERT_EQ(input.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(input.lines[i].speaker, c.lines[i].speaker);
            EXPECT_EQ(input.lines[i].text, c.lines[i].text);
        }
        EXPECT_EQ(input.language, "en");
    }
}

TEST(SummaryInputTest, RendersLinesInNFC) {
    // The accents are typed as separate combining marks and come out composed. Lines are joined by
    // a line feed with none at the end, so an input without lines renders as an empty text.
    const SummaryInput input{{{"A", "hi"}, {"Zoe\u0301", "cafe\u0301"}}, std::nullopt};
    EXPECT_EQ(input.renderLines(), "A: hi\nZo\u00E9: caf\u00E9");
    EXPECT_EQ(SummaryInput{}.renderLines(), "");
}

TEST(SummaryInputTest, CountsWordsWithALetterOrNumber) {
    struct Case {
        std::vector<Line> lines;
        std::int64_t count;
    };
    // In the first row "well", "3", "apples" and "ok" make 4: the lone dash has neither letter nor
    // number, and the speaker's name is not counted. In the second, a fraction, a circled digit
    // and a Chinese numeral count, while "..." and "!!" do not.
    const std::vector<Case> cases = {
        {{{"Many Names Here", "well \u2014 3 apples, ok?"}}, 4},
        {{{"A", "\u00BD \u2460 \u4E09 ... !!"}}, 3},
        {{{"A", "a b"}, {"B", "c"}}, 3},
        {{}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ((SummaryInput{c.lines, std::nullopt}).wordCount(), c.count);
}

// Expected fingerprints made with python3:
//   t = 'v1\n' + (lang or '') + '\n' + '\n'.join(unicodedata.normalize('NFC', s + ': ' + x) for s, x in lines)
//   'h1:' + hashlib.sha256(t.encode()).hexdigest()[:32]
TEST(SummaryInputTest, FingerprintsTheVersionLanguageAndRenderedLines) {
    struct Case {
        std::vector<Line> lines;
        std::optional<std::string> language;
        const char* fingerprint;
    };
    // For the first row the hashed text is "v1", "en" and "A: hi" on three lines. A missing
    // language and an empty one both leave the second line blank, so they share a fingerprint, as
    // do the composed and decomposed spellings of one conversation.
    const std::vector<Case> cases = {
        {{{"A", "hi"}}, "en", "h1:481230011bf3c7f92a1f61cf4949b00e"},
        {{{"A", "hi"}}, std::nullopt, "h1:ffc912612bbb33760520a0a7c029b201"},
        {{{"A", "hi"}}, "", "h1:ffc912612bbb33760520a0a7c029b201"},
        {{}, std::nullopt, "h1:749e7071c753fe7c76f7504d295f7d66"},
        {{{"Zoe\u0301", "cafe\u0301 \u65E5\u672C"}, {"B", "\U0001F600 ok"}}, "de", "h1:c6fd5ab71435ff374d5fac9cc508b1f5"},
        {{{"Zo\u00E9", "caf\u00E9 \u65E5\u672C"}, {"B", "\U0001F600 ok"}}, "de", "h1:c6fd5ab71435ff374d5fac9cc508b1f5"},
        {{{"Ren\u00E9e", "d\u00E9j\u00E0 vu"}}, "fr", "h1:79ddb2ecfc1b0ec1b913b31082be4a7e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fingerprint);
        EXPECT_EQ((SummaryInput{c.lines, c.language}).fingerprint(), c.fingerprint);
    }
}

TEST(SummaryInputTest, ComparesTextsCanonically) {
    EXPECT_EQ((SummaryInput{{{"e\u0301", "x"}}, "en"}), (SummaryInput{{{"\u00E9", "x"}}, "en"}));
    // Equality is stricter than the fingerprint here: no language and an empty language are
    // different inputs although they hash alike.
    EXPECT_NE((SummaryInput{{{"A", "x"}}, std::nullopt}), (SummaryInput{{{"A", "x"}}, ""}));
    EXPECT_NE((SummaryInput{{{"A", "x"}, {"B", "y"}}, std::nullopt}), (SummaryInput{{{"B", "y"}, {"A", "x"}}, std::nullopt}));
}

TEST(SummaryInputTest, EligibilityNeedsSpeechAndTwentyFiveWords) {
    // Builds one line of exactly n countable words; the trailing space adds none.
    const auto words = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "word ";
        return SummaryInput{{{"A", text}}, std::nullopt};
    };
    // The first argument outranks the word count, so even 500 words give noSpeech. The next two
    // checks sit on either side of the limit: 24 words are too short and 25 are enough.
    EXPECT_EQ(evaluateSummaryEligibility(true, words(500)), SummaryEligibility::noSpeech);
    EXPECT_EQ(evaluateSummaryEligibility(false, words(24)), SummaryEligibility::tooShort);
    EXPECT_EQ(evaluateSummaryEligibility(false, words(25)), SummaryEligibility::eligible);
    EXPECT_TRUE(isEligible(SummaryEligibility::eligible));
    EXPECT_FALSE(isEligible(SummaryEligibility::tooShort));
    EXPECT_FALSE(isEligible(SummaryEligibility::noSpeech));
}

}  // namespace
}  // namespace voxwell::core
