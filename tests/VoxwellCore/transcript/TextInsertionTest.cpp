/*
 * Checks that inserting text at an optional selection replaces exactly that selection, and that a
 * missing or unusable selection makes the insert fall back to appending. Positions go in and the
 * cursor comes out as UTF-16 code units, while the texts themselves are UTF-8. A table of cases
 * feeds one loop that compares both the text and the cursor.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VoxwellCore/transcript/TextInsertion.h"

namespace voxwell::core {
namespace {

TEST(TextInsertionInsert, ReplacesTheSelectionOrAppends) {
    using TextInsertion::Selection;
    struct Case {
        const char* name;
        std::string inserted;
        std::string existing;
        std::optional<Selection> selection;
        std::string text;
        // Just after the inserted text, in UTF-16 units: one emoji put into an empty text gives 2.
        std::size_t cursor;
    };
    // Three surrogate pairs and two joiners, 3 * 2 + 2 = 8, so {0, 8} takes the whole cluster and
    // {2, 3} falls inside it.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 8 UTF-16 units
    const std::vector<Case> cases = {
        {"no selection appends", "world", "hello ", std::nullopt, "hello world", 11},
        {"replaces the selection", "\u00E9", "abc", Selection{1, 2}, "a\u00E9c", 2},
        {"emoji into an empty text", "\U0001F600", "", std::nullopt, "\U0001F600", 2},
        {"empty selection inserts", "X", "abc", Selection{0, 0}, "Xabc", 1},
        {"selection at the end", "!", "abc", Selection{3, 3}, "abc!", 4},
        {"replaces a whole ZWJ sequence", "x", family + "y", Selection{0, 8}, "xy", 1},
        {"inside a ZWJ sequence: appends", "x", family + "y", Selection{2, 3}, family + "yx", 10},
        {"inside a surrogate pair: appends", "x", "\U0001F600", Selection{1, 1}, "\U0001F600x", 3},
        {"inside a combining sequence: appends", "x", "e\u0301", Selection{1, 2}, "e\u0301x", 3},
        {"past the end: appends", "x", "ab", Selection{1, 5}, "abx", 3},
        {"backwards: appends", "x", "abc", Selection{2, 1}, "abcx", 4},
        {"after a non-BMP character", "\u00DF", "\U0001F600a", Selection{2, 3}, "\U0001F600\u00DF", 3},
        {"nothing inserted", "", "abc", Selection{1, 2}, "ac", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextInsertion::Result result = TextInsertion::insert(c.inserted, c.existing, c.selection);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.cursor, c.cursor);
    }
}

}  // namespace
}  // namespace voxwell::core
