/*
 * Checks splitWords against a table of texts and the words expected from them, covering Unicode
 * white space, combining marks, emoji sequences and broken UTF-8.
 */
#include "VoxwellCore/summaries/SplitWords.h"

#include <gtest/gtest.h>

#include <vector>

namespace voxwell::core {
namespace {

TEST(SplitWordsTest, SplitsAtEveryUnicodeWhiteSpace) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> words;
    };
    // Empty and all-blank texts give no words, and runs or edge spaces give no empty ones. The
    // joiners inside the family emoji do not split it, so it stays one word. In the last row the
    // byte FF cannot occur in UTF-8: it becomes U+FFFD and stays part of the word before the
    // space.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"only whitespace", " \t\r\n\u00A0\u3000", {}},
        {"one word", "hello", {"hello"}},
        {"edges and runs", "  hello \t\n world  ", {"hello", "world"}},
        {"CR LF", "one\r\ntwo\r\rthree", {"one", "two", "three"}},
        {"no-break space", "caf\u00E9\u00A0au\u00A0lait", {"caf\u00E9", "au", "lait"}},
        {"line and paragraph separators", "a\u2028b\u2029c\u0085d", {"a", "b", "c", "d"}},
        {"ideographic space", "\u65E5\u672C\u3000\u8A9E", {"\u65E5\u672C", "\u8A9E"}},
        {"thin and em spaces", "a\u2009b\u2003c", {"a", "b", "c"}},
        {"zero-width space is no whitespace", "a\u200Bb", {"a\u200Bb"}},
        // A combining mark on a space makes one character whose first scalar is white space.
        {"mark attached to a space", "a \u0301b", {"a", "b"}},
        {"mark attached to a letter", "e\u0301 x", {"e\u0301", "x"}},
        {"emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467 ok \U0001F1E9\U0001F1EA",
         {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "ok", "\U0001F1E9\U0001F1EA"}},
        {"invalid bytes", "a\xff b", {"a\uFFFD", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitWords(c.text), c.words);
    }
}

}  // namespace
}  // namespace voxwell::core
