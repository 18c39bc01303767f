/*
 * Checks how a tag's leading emoji is told apart from its name, replaced and, where none is given,
 * chosen. Splitting looks at the first user-perceived character, and composing drops a leading
 * emoji before it puts a new one in front. Suggestions come from keywords, tried word by word;
 * when none fits, a hash of the name or of the id picks from a fixed fallback list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "VoxwellCore/transcript/TagName.h"
#include "platform/Unicode.h"

namespace voxwell::core {
namespace {

// Three people joined by zero-width joiners: five code points but one user-perceived character, so
// code that steps by code point would break it.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

TEST(TagNameEmoji, IsEmoji) {
    struct Case {
        const char* name;
        std::string character;
        bool emoji;
    };
    // A character that is text by default needs more to count as emoji: U+FE0F, a skin tone or a
    // joined sequence. A digit or "#" becomes one as a keycap, even without U+FE0F.
    const Case cases[] = {
        {"emoji presentation", "\U0001F4BC", true},
        {"heart with VS16", "\u2764\uFE0F", true},
        {"bare heart", "\u2764", false},
        {"copyright", "\u00A9", false},
        {"copyright with VS16", "\u00A9\uFE0F", true},
        {"keycap one", "1\uFE0F\u20E3", true},
        {"keycap hash without VS16", "#\u20E3", true},
        {"digit", "1", false},
        {"skin tone", "\U0001F44B\U0001F3FD", true},
        {"text-default with a skin tone", "\u270C\U0001F3FD", true},
        {"ZWJ family", family, true},
        {"heart on fire", "\u2764\u200D\U0001F525", true},
        {"pirate flag", "\U0001F3F4\u200D\u2620\uFE0F", true},
        {"flag", "\U0001F1E6\U0001F1FA", true},
        {"smiling face, text default", "\u263A", false},
        {"letter", "a", false},
        {"accented letter", "e\u0301", false},
        {"CJK", "\u4E2D", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TagName::isEmoji(c.character), c.emoji);
    }
}

TEST(TagNameEmoji, SplitSingleAndCompose) {
    using Split = TagName::Split;
    // Whitespace is trimmed around the name and again after the emoji is taken off, so the gap
    // between them is not kept.
    EXPECT_EQ(TagName::splitLeadingEmoji("  \U0001F4BC  Work  "), (Split{"\U0001F4BC", "Work"}));
    EXPECT_EQ(TagName::splitLeadingEmoji("Work"), (Split{std::nullopt, "Work"}));
    EXPECT_EQ(TagName::splitLeadingEmoji("   "), (Split{std::nullopt, ""}));
    EXPECT_EQ(TagName::splitLeadingEmoji("\u2764\uFE0FLove"), (Split{"\u2764\uFE0F", "Love"}));
    // The bare heart is text, so the name stays whole, unlike the heart with U+FE0F above.
    EXPECT_EQ(TagName::splitLeadingEmoji("\u2764 Love"), (Split{std::nullopt, "\u2764 Love"}));
    EXPECT_EQ(TagName::splitLeadingEmoji("\U0001F4BC\U0001F4DE Calls"), (Split{"\U0001F4BC", "\U0001F4DE Calls"}));
    EXPECT_EQ(TagName::splitLeadingEmoji(family + "\tFamilie\n"), (Split{family, "Familie"}));
    EXPECT_EQ(TagName::splitLeadingEmoji("\U0001F1E9\U0001F1EA Reise"), (Split{"\U0001F1E9\U0001F1EA", "Reise"}));
    EXPECT_EQ(TagName::splitLeadingEmoji("1\uFE0F\u20E3 First"), (Split{"1\uFE0F\u20E3", "First"}));
    EXPECT_EQ(TagName::splitLeadingEmoji("\u3000\U0001F44D\U0001F3FF\u00A0ok"), (Split{"\U0001F44D\U0001F3FF", "ok"}));

    EXPECT_EQ(TagName::singleEmoji(" " + family + " "), family);
    EXPECT_EQ(TagName::singleEmoji("\U0001F4BC\U0001F4BC"), std::nullopt);
    EXPECT_EQ(TagName::singleEmoji("1\uFE0F\u20E3"), "1\uFE0F\u20E3");
    EXPECT_EQ(TagName::singleEmoji("\U0001F44B\U0001F3FD"), "\U0001F44B\U0001F3FD");
    EXPECT_EQ(TagName::singleEmoji("ab"), std::nullopt);
    EXPECT_EQ(TagName::singleEmoji(""), std::nullopt);

    // An argument that is not exactly one emoji counts as none, and the name then keeps what it
    // starts with. That is why "ab" adds nothing and two briefcases leave the existing one in
    // place.
    EXPECT_EQ(TagName::compose(std::nullopt, "\U0001F4BC Work"), "\U0001F4BC Work");
    EXPECT_EQ(TagName::compose("\U0001F4DE", "\U0001F4BC Work"), "\U0001F4DE Work");
    EXPECT_EQ(TagName::compose("ab", "Work"), "Work");
    EXPECT_EQ(TagName::compose("\U0001F4DE", ""), "\U0001F4DE");
    EXPECT_EQ(TagName::compose("\U0001F4BC\U0001F4BC", "\U0001F4BC Work"), "\U0001F4BC Work");
    EXPECT_EQ(TagName::compose(" \U0001F1E6\U0001F1FA ", "\u2708\uFE0F Trip"), "\U0001F1E6\U0001F1FA Trip");
    EXPECT_EQ(TagName::compose(std::nullopt, "  "), "");
}

TEST(TagNameSuggest, KeywordsInNames) {
    struct Case {
        const char* name;
        std::optional<std::string> emoji;
    };
    const Case cases[] = {
        {"Team meetings", "\U0001F465"},   // "team" comes first
        {"Weekly meetings", "\U0001F91D"}, // "meetings" without its "s"
        {"Classes", "\U0001F4DA"},         // "classe" misses, "class" hits
        {"Doctor's notes", "\U0001FA7A"},  // words "doctor", "s", "notes"
        {"HR", "\U0001F465"},
        {"Zzz", std::nullopt},
        {"Taxes", "\U0001F4B0"},
        {"Kids", family},
        {"Gym\U0001F4AA", "\U0001F4AA"},
        {"INTERVIEW prep", "\U0001F91D"},   // lower-cased without a locale
        {"\u0130nterview", std::nullopt},   // İ lower-cases to i with a dot above: another word
        {"Caf\u00E9 meetings", "\U0001F91D"},
        {"Stra\u00DFe", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TagName::suggestedEmoji(c.name), c.emoji);
    }
    // Apostrophes, spaces and hyphens separate words, a run of them gives no empty word, and
    // digits count as word characters.
    EXPECT_EQ(TagName::words("Doctor's  notes-2024"), (std::vector<std::string>{"doctor", "s", "notes", "2024"}));
}

// An index depends on the list as well as on the hash: changing the length or order of
// fallbackEmoji would give existing tags another emoji.
TEST(TagNameSuggest, FallbacksAreStableHashes) {
    // Indices from FNV-1a computed in python3 over the lower-cased UTF-8 name (32-bit) and the
    // UUID's 16 bytes (64-bit), taken modulo 16.
    EXPECT_EQ(TagName::nameEmoji(""), "\U0001F536");         // 5
    EXPECT_EQ(TagName::nameEmoji("zzz"), "\U0001FA81");      // 13
    EXPECT_EQ(TagName::nameEmoji("ZZZ"), "\U0001FA81");      // same once lower-cased
    EXPECT_EQ(TagName::nameEmoji("\u00C4rger"), "\U0001F537");  // "ärger": 6
    EXPECT_EQ(TagName::nameEmoji("Work"), "\U0001F4BC");
    const auto id = platform::Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    ASSERT_TRUE(id);
    EXPECT_EQ(TagName::idEmoji(*id), "\U0001F516");  // 1
    EXPECT_EQ(TagName::idEmoji(platform::Uuid{}), "\U0001F536");
    // No keyword matches "Zzz", so the id decides and not the name, whose hash would give index
    // 13. "Work" has a keyword, which comes before the id.
    EXPECT_EQ(TagName::emojiForTag("Zzz", *id), "\U0001F516");
    EXPECT_EQ(TagName::emojiForTag("Work", *id), "\U0001F4BC");
}

TEST(TagNameTables, SizesAndEveryEntryIsOneEmoji) {
    EXPECT_EQ(TagName::keywordEmoji().size(), 32u);
    EXPECT_EQ(TagName::keywordIndex().size(), 142u);
    EXPECT_EQ(TagName::fallbackEmoji().size(), 16u);
    std::set<std::string> keywords;
    std::size_t count = 0;
    for (const auto& row : TagName::keywordEmoji()) {
        // Getting the entry back unchanged shows that it is one emoji without outer whitespace,
        // which is what compose accepts.
        EXPECT_EQ(TagName::singleEmoji(row.emoji), std::string(row.emoji));
        for (const auto keyword : row.keywords) {
            // The set drops repeats and count does not, so they differ once a keyword stands
            // twice, even in different rows, where it would have two possible emoji.
            keywords.emplace(keyword);
            ++count;
        }
    }
    EXPECT_EQ(count, keywords.size());  // no keyword twice
    for (const auto& emoji : TagName::fallbackEmoji()) EXPECT_EQ(TagName::singleEmoji(emoji), emoji);

    const auto& groups = TagName::suggestionGroups();
    // Stops the test before a surplus group could index past the seven entries of shape.
    ASSERT_EQ(groups.size(), 7u);
    const std::vector<std::pair<std::string, std::size_t>> shape = {
        {"Work", 14}, {"Ideas and learning", 13}, {"People and life", 12}, {"Health and activity", 12},
        {"Places and travel", 12}, {"Money and things", 12}, {"Symbols", 13}};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(groups[g].title);
        EXPECT_EQ(groups[g].title, shape[g].first);
        EXPECT_EQ(groups[g].emoji.size(), shape[g].second);
        for (const auto& emoji : groups[g].emoji) EXPECT_EQ(TagName::singleEmoji(emoji), emoji) << emoji;
    }
}

}  // namespace
}  // namespace voxwell::core
