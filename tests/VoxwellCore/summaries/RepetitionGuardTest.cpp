/*
 * Checks the guard that detects a text repeating itself and says which part to keep. Two detectors
 * are tested separately, one for a sentence that recurs anywhere and one for a block looping at
 * the end of the text, then together through check(), where a sentence hit takes precedence. The
 * last part runs watch(), which pulls successive states of a growing answer and stops pulling at
 * the first hit. Tables of input and expected hit carry most of the cases, many sitting just on
 * either side of a threshold.
 */
#include "VoxwellCore/summaries/RepetitionGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace voxwell::core {
namespace {

using Kind = RepetitionGuard::Kind;
using Hit = RepetitionGuard::Hit;

// The separator goes between copies and not after the last, so the text ends with the piece itself
// unless a case appends more.
std::string times(const std::string& piece, int n, const std::string& separator) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? separator : "") + piece;
    return out;
}

// Cycles through the alphabet, so nothing repeats at a distance shorter than 26 and a short block
// can't trigger a run by accident.
std::string letters(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>('a' + i % 26);
    return out;
}

const std::string sentence = "The quick brown fox jumps";   // 25 characters
const std::string nineteen = "Nineteen letters ok";         // normalises to 19 characters
// Has 21 characters as written; the comma disappears in normalising, which brings it to the
// threshold of 20.
const std::string twenty = "Twenty letters, in it";         // normalises to 20 characters
const std::string japanese = "\u4ECA\u65E5\u306F\u3068\u3066\u3082\u826F\u3044\u5929\u6C17\u3067\u3059\u306D"
                             "\u672C\u5F53\u306B\u305D\u3046\u601D\u3044\u307E\u3059";  // 22 letters

// A hit needs three finished copies that are equal after normalising. The kept text ends before
// the second copy, with trailing whitespace removed, so whatever stood between the first and
// second copies survives.
TEST(RepetitionGuardTest, FindsRepeatedSentences) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<Hit> hit;
    };
    // A terminator ends a sentence when whitespace or the end of the text follows, which is why
    // 3.5 and e.g.this don't split. A line break ends one by itself. The Japanese text without
    // spaces is therefore one long sentence and gives no hit, though its words recur three times.
    const std::vector<Case> cases = {
        {"three times", times(sentence + ".", 3, " ") + " ", Hit{Kind::sentence, sentence + "."}},
        {"twice", times(sentence + ".", 2, " "), std::nullopt},
        {"third copy without its stop is not ended", times(sentence + ".", 2, " ") + " " + sentence, std::nullopt},
        {"case, accents, punctuation and spacing do not matter",
         sentence + ". THE QUICK BROWN FOX JUMPS! Th\u00E9  quick, brown fox-jumps?? tail",
         Hit{Kind::sentence, sentence + "."}},
        {"decomposed and precomposed accents", "Caf\u00E9 au lait is really good. cafe\u0301 au lait is really good. "
                                               "CAFE AU LAIT IS REALLY GOOD.",
         Hit{Kind::sentence, "Caf\u00E9 au lait is really good."}},
        {"19 normalised characters never count", times(nineteen + ".", 5, " "), std::nullopt},
        {"20 normalised characters count", times(twenty + ".", 3, " "), Hit{Kind::sentence, twenty + "."}},
        {"other sentences between", sentence + ". Something else entirely here. " + sentence + ". More. " + sentence + ".",
         Hit{Kind::sentence, sentence + ". Something else entirely here."}},
        {"line breaks end sentences", times(sentence, 3, "\n") + "\n", Hit{Kind::sentence, sentence}},
        {"line break after spaces", sentence + "\n   " + sentence + "\n\t" + sentence + "\n", Hit{Kind::sentence, sentence}},
        {"ideographic full stop with spaces", times(japanese + "\u3002", 3, " "), Hit{Kind::sentence, japanese + "\u3002"}},
        {"ideographic full stop without spaces goes on", times(japanese + "\u3002", 3, ""), std::nullopt},
        {"fullwidth marks", times(japanese + "\uFF01", 2, " ") + " " + japanese + "\uFF1F", Hit{Kind::sentence, japanese + "\uFF01"}},
        {"a decimal point does not end", times("It weighs 3.5 kilograms today", 3, " "), std::nullopt},
        {"a stop before a letter does not end", times("See e.g.this one right here", 3, " "), std::nullopt},
        {"a stop before a quote does not end", times("He said it was fine.\" ok", 3, " "), std::nullopt},
        {"a run of terminators ends once", times(sentence + "?!", 3, " "), Hit{Kind::sentence, sentence + "?!"}},
        {"an ellipsis ends", times(sentence + "\u2026", 3, "\t"), Hit{Kind::sentence, sentence + "\u2026"}},
        {"invalid UTF-8 reads as U+FFFD", times(sentence + "\xff.", 3, " "), Hit{Kind::sentence, sentence + "\uFFFD."}},
    };
    const RepetitionGuard guard = RepetitionGuard::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = guard.sentenceHit(c.text);
        EXPECT_EQ(hit, c.hit);
        // A failed EXPECT_EQ doesn't stop the test, so both optionals are tested before they are
        // dereferenced. Comparing the kept text by itself means the check doesn't rest on Hit's
        // operator== alone.
        if (hit && c.hit) {
            EXPECT_EQ(hit->kept, c.hit->kept);
        }
    }
}

// Here the block must repeat up to the end of the text, and the comparison respects case, unlike
// the sentence check. Whitespace of differing kind or length between copies counts as equal.
TEST(RepetitionGuardTest, FindsRunsAtTheEnd) {
    const std::string w39 = letters(39);
    struct Case {
        const char* name;
        std::string text;
        std::optional<Hit> hit;
    };
    // The threshold includes the separator: 39 letters and a space make a unit of 40, which is
    // enough, while 38 and a space make 39, which isn't. Ten letters twelve times also qualify, as
    // three units of 40, so four copies are kept. With four copies of a block after an
    // introduction, one is kept, not two.
    const std::vector<Case> cases = {
        {"39 letters three times (119 characters)", times(w39, 3, " "), Hit{Kind::run, w39}},
        {"38 letters three times (116 characters)", times(letters(38), 3, " "), std::nullopt},
        {"40 letters twice", times(letters(40), 2, " "), std::nullopt},
        {"tab, then a line break and three spaces", w39 + "\t" + w39 + "\n   " + w39, Hit{Kind::run, w39}},
        {"trailing whitespace", "\n " + times(w39, 3, "  ") + " \n", Hit{Kind::run, "\n " + w39}},
        {"text before the loop is kept", "Intro words. " + times(w39, 4, " "), Hit{Kind::run, "Intro words. " + w39}},
        {"a loop followed by other text is no run", times(w39, 3, " ") + " and then something else", std::nullopt},
        {"case matters", w39 + " " + w39 + " " + "A" + w39.substr(1), std::nullopt},
        {"canonically equivalent characters match", times("\u00E9" + letters(38), 2, " ") + " e\u0301" + letters(38),
         Hit{Kind::run, "\u00E9" + letters(38)}},
        // U+212A KELVIN SIGN and U+037E GREEK QUESTION MARK are canonically "K" and ";".
        {"characters equivalent to ASCII match", times("K;" + letters(38), 2, " ") + " \u212A\u037E" + letters(38),
         Hit{Kind::run, "K;" + letters(38)}},
        {"a unit without spaces", times("abcdefghij", 12, ""), Hit{Kind::run, "abcdefghijabcdefghijabcdefghijabcdefghij"}},
    };
    const RepetitionGuard guard = RepetitionGuard::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = guard.runHit(c.text);
        EXPECT_EQ(hit, c.hit);
        if (hit && c.hit) {
            EXPECT_EQ(hit->kept, c.hit->kept);
        }
    }
}

TEST(RepetitionGuardTest, ClampsItsParametersAndStaysDefinedAtTheExtremes) {
    // Repeat counts below 2 are raised to 2 and a run length below 1 to 1, since smaller values
    // would call any text a repetition. The minimum sentence length stays as given, even when
    // negative.
    const RepetitionGuard clamped(true, -5, 1, 0, 0);
    EXPECT_EQ(clamped, RepetitionGuard(true, -5, 2, 1, 2));
    EXPECT_EQ(clamped.minSentenceLength(), -5);
    EXPECT_EQ(RepetitionGuard(true, 0, 3, 40, 3).minSentenceLength(), 0);
    EXPECT_NE(RepetitionGuard::standard(), RepetitionGuard::off());

    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        RepetitionGuard guard;
        std::string text;
        std::optional<Hit> hit;
    };
    // A minimum sentence length of max rules out sentence hits, which isolates the run check. Max
    // as both run length and repeat count would overflow if simply multiplied. With the least
    // minimum, "... ..." counts as two sentences that normalise to nothing, and so they match.
    const std::vector<Case> cases = {
        // One character twice: the tail "ab" does not repeat, so there is nothing to cut.
        {"unit 1, twice, different ends", {true, max, 2, 1, 2}, "ab", std::nullopt},
        {"unit 1, twice", {true, max, 2, 1, 2}, "abb", Hit{Kind::run, "ab"}},
        {"unit 1, twice, one character", {true, max, 2, 1, 2}, "a", std::nullopt},
        {"huge repeats", {true, 1, max, max, max}, times("abc. ", 50, ""), std::nullopt},
        {"huge run length", {true, max, 2, max, 2}, "aaaa", std::nullopt},
        {"huge sentence length", {true, max, 2, 40, 3}, times(sentence + ".", 3, " "), std::nullopt},
        {"least sentence length counts empty sentences", {true, min, 2, 40, 3}, "... ...", Hit{Kind::sentence, "..."}},
        {"sentence wins over run", RepetitionGuard::standard(), times(sentence + ".", 6, " "), Hit{Kind::sentence, sentence + "."}},
        {"run when no sentence repeats", RepetitionGuard::standard(), times(letters(45), 3, " "), Hit{Kind::run, letters(45)}},
        {"disabled", RepetitionGuard::off(), times(sentence + ".", 6, " "), std::nullopt},
        {"empty", RepetitionGuard::standard(), "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.guard.check(c.text), c.hit);
    }
}

TEST(RepetitionGuardTest, WatchesAGrowingAnswer) {
    // The elements are moved into the closure, so it can outlive the call; it is mutable because
    // it advances its own index. reads also counts the final pull that returns nullopt.
    const auto streamOf = [](std::vector<std::string> elements, std::size_t* reads = nullptr) {
        return [elements = std::move(elements), reads, i = std::size_t{0}]() mutable -> std::optional<std::string> {
            if (reads) ++*reads;
            if (i == elements.size()) return std::nullopt;
            return elements[i++];
        };
    };
    const RepetitionGuard guard = RepetitionGuard::standard();
    // Each element is the whole answer so far, not an addition to it, so the result is "abc" and
    // not the three joined.
    EXPECT_EQ(guard.watch(streamOf({"a", "ab", "abc"})), (RepetitionGuard::Watched{"abc", std::nullopt}));
    EXPECT_EQ(guard.watch(streamOf({})), (RepetitionGuard::Watched{"", std::nullopt}));
    // Invalid bytes are replaced in the returned text even when nothing repeats.
    EXPECT_EQ(guard.watch(streamOf({"x\xff"})), (RepetitionGuard::Watched{"x\uFFFD", std::nullopt}));

    std::size_t reads = 0;
    const std::string looping = times(sentence + ".", 3, " ");
    EXPECT_EQ(guard.watch(streamOf({sentence, looping, looping + " more", "never read"}, &reads)),
              (RepetitionGuard::Watched{sentence + ".", Kind::sentence}));
    // The second element triggers the hit, so the stream must not be pulled a third time; further
    // text would be thrown away.
    EXPECT_EQ(reads, 2u);
    // With the guard off, the looping text is passed through whole.
    EXPECT_EQ(RepetitionGuard::off().watch(streamOf({looping})), (RepetitionGuard::Watched{looping, std::nullopt}));

    int calls = 0;
    // A failure of the stream reaches the caller as the same exception, instead of the "a"
    // received before it being returned as a finished answer.
    EXPECT_THROW(guard.watch([&]() -> std::optional<std::string> {
        if (++calls > 1) throw std::runtime_error("stream failed");
        return "a";
    }),
                 std::runtime_error);
}

// The texts are matched exactly, including case; an unknown one gives nullopt, not a default kind.
TEST(RepetitionGuardTest, KindsHaveRawTexts) {
    EXPECT_EQ(rawValue(Kind::sentence), "sentence");
    EXPECT_EQ(rawValue(Kind::run), "run");
    EXPECT_EQ(parseRepetitionGuardKind("run"), Kind::run);
    EXPECT_EQ(parseRepetitionGuardKind("Run"), std::nullopt);
}

}  // namespace
}  // namespace voxwell::core
