/*
 * Checks the text functions on UTF-8 strings, nearly all as tables of inputs and expected results
 * run through one loop. They cover decoding and repair, UTF-16 lengths, grapheme clusters,
 * normalisation and order, character properties, emoji sequences, case mapping, language names and
 * trimming. Ill-formed input runs through most of the tables: it is generally read as U+FFFD and
 * never expected to throw. Several loops also check related functions against each other, so a
 * change to one can show up as a disagreement with another.
 */
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace voxwell::platform {
namespace {

// Texts used by several tables.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 👨‍👩‍👧‍👦
// Two regional indicators, the letters D and E, which make one flag only as a pair.
const std::string germanFlag = "\U0001F1E9\U0001F1EA";                                   // 🇩🇪
// The digit, variation selector 16 and the enclosing keycap: three scalars, one visible character.
const std::string keycapOne = "1\uFE0F\u20E3";                                           // 1️⃣
const std::string thumbsUpMedium = "\U0001F44D\U0001F3FD";                               // 👍🏽
// A black flag followed by the tag characters for g, b, e, n, g and the cancel tag that ends the
// sequence.
const std::string englandFlag = "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F";

// Puts clusters back together in order, so that a gap, an overlap or a swap among the views shows
// as a difference from the input.
std::string join(const std::vector<std::string_view>& parts) {
    std::string out;
    for (const std::string_view p : parts) out += p;
    return out;
}

TEST(UnicodeTest, UTF16Lengths) {
    struct Case {
        std::string text;
        std::size_t utf16;
    };
    // Scalars above U+FFFF take two UTF-16 units, so the family has 4 × 2 + 3 = 11 and the flag 2
    // × 2 = 4. The literal in the last row is split because a hex escape takes in all hex digits
    // that follow, and "b" is one.
    const std::vector<Case> cases = {
        {"", 0},
        {"abc", 3},
        {"\u00E9", 1},         // é precomposed
        {"e\u0301", 2},        // e + combining acute
        {"\u65E5\u672C\u8A9E", 3},  // 日本語
        {"\U0001F600", 2},     // 😀
        {family, 11},          // four astral scalars and three joiners
        {germanFlag, 4},
        {"\xff", 1},           // invalid bytes count as U+FFFD
        {"\xe6\x97", 1},       // a truncated sequence is one U+FFFD
        {"a\xc0\x80" "b", 4},  // an overlong NUL is two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf16Length(c.text), c.utf16);
        EXPECT_EQ(toUTF16(c.text).size(), c.utf16);
        // Only valid text survives the round trip unchanged; ill-formed bytes come back as U+FFFD.
        if (isValidUTF8(c.text)) {
            EXPECT_EQ(fromUTF16(toUTF16(c.text)), c.text);
        }
    }
    EXPECT_EQ(fromUTF16(u"a\xD800" "b"), "a\uFFFD" "b");  // unpaired lead surrogate
    EXPECT_EQ(fromUTF16(u"\xDC00"), "\uFFFD");            // lone trail surrogate
}

// Replacement follows the Unicode recommendation: one U+FFFD per maximal ill-formed subpart.
TEST(UnicodeTest, InvalidUTF8ReadsAsReplacementCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::string scrubbed;
    };
    // The count of replacements depends on how far the bytes could still begin a valid sequence.
    // F0 9F 98 is the start of a real four-byte character and gives one. After ED, A0 is not
    // allowed, so each of the three bytes stands alone and gives three. F4 90 fails in the same
    // way and gives four, and C0 can never begin a sequence.
    const std::vector<Case> cases = {
        {"valid", "a\u00E9\U0001F600", "a\u00E9\U0001F600"},
        {"stray continuation", "a\x80" "b", "a\uFFFD" "b"},
        {"lone lead at end", "a\xc3", "a\uFFFD"},
        {"truncated four-byte", "\xf0\x9f\x98" "!", "\uFFFD!"},
        {"overlong", "\xc0\xaf", "\uFFFD\uFFFD"},
        {"encoded surrogate", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"0xFF", "\xff", "\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text is valid exactly when scrubbing leaves it as it was, so no separate column is
        // needed.
        EXPECT_EQ(isValidUTF8(c.text), c.text == c.scrubbed);
        EXPECT_EQ(scrubUTF8(c.text), c.scrubbed);
        EXPECT_EQ(fromScalars(scalars(c.text)), c.scrubbed);
        std::size_t total = 0;
        // Walks the text by the lengths that decodeScalar reports. These must be at least 1 even
        // for ill-formed bytes, or the loop would not end, and the number of steps must match what
        // scalars returns.
        for (std::size_t i = 0; i < c.text.size(); i += decodeScalar(c.text, i).length) ++total;
        EXPECT_EQ(total, scalars(c.text).size());
    }
    // Surrogates and numbers above 0x10FFFF have no UTF-8 form, so each is written as one U+FFFD
    // instead of ill-formed bytes.
    EXPECT_EQ(fromScalars(std::vector<char32_t>{U'a', 0xD800, 0x110000, U'\U0001F600'}), "a\uFFFD\uFFFD\U0001F600");
    EXPECT_EQ(firstScalar(""), std::nullopt);
    EXPECT_EQ(firstScalar("\u00E9t\u00E9"), U'\u00E9');
    // E9 announces a three-byte character, but "t" cannot continue it, so the first scalar is the
    // replacement character. The empty text above has no first scalar and gives nullopt.
    EXPECT_EQ(firstScalar("\xe9t"), replacementCharacter);
}

TEST(UnicodeTest, GraphemeClusters) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t count;
    };
    // Regional indicators pair up from the left, so three of them make one flag and one left over.
    // CR joins only with an LF right after it, so CR CR LF splits after the first CR. A mark
    // attaches to the last letter of an ASCII run, which leaves "abcde" plus an accent at 5. A
    // replaced invalid byte is a cluster like any other and can carry a mark.
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"CR LF is one", "a\r\nb", 3},
        {"CR CR LF", "\r\r\n", 2},
        {"LF CR is two", "\n\r", 2},
        {"combining marks", "e\u0301\u0302x", 2},
        {"combining mark after ascii run", "abcde\u0301", 5},
        {"mark after space", " \u0301", 1},
        {"ZWJ family", family, 1},
        {"two flags", germanFlag + "\U0001F1EB\U0001F1F7", 2},
        {"odd regional indicator", "\U0001F1E9\U0001F1EA\U0001F1EB", 2},
        {"keycap", keycapOne + "2", 2},
        {"skin tone", thumbsUpMedium + thumbsUpMedium, 2},
        {"tag sequence", englandFlag, 1},
        {"hangul jamo", "\u1100\u1161\u11A8", 1},
        {"CJK", "\u65E5\u672C\u8A9E", 3},
        {"invalid bytes", "a\xff" "b", 3},
        {"mark on invalid byte", "\xff\u0301", 1},
        {"truncated emoji", "\xf0\x9f\x98" "a", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string_view> clusters = graphemes(c.text);
        EXPECT_EQ(clusters.size(), c.count);
        EXPECT_EQ(graphemeCount(c.text), c.count);
        EXPECT_EQ(join(clusters), c.text);  // views cover the input exactly, in order
        // Runs from 0 to one more than the count: a prefix of 0 is empty, and asking for too many
        // clusters gives the whole text.
        for (std::size_t n = 0; n <= c.count + 1; ++n) {
            // The cap keeps the end iterator within the vector on the last round, where n exceeds
            // the number of clusters.
            std::vector<std::string_view> first(clusters.begin(), clusters.begin() + std::min(n, clusters.size()));
            EXPECT_EQ(graphemePrefix(c.text, n), join(first));
        }
    }
    // Neighbours of different kinds must not merge: a letter, a joined emoji, a line break and a
    // keycap give four clusters.
    const std::string mixed = "x" + family + "\r\n" + keycapOne;
    const std::vector<std::string_view> clusters = graphemes(mixed);
    ASSERT_EQ(clusters.size(), 4u);
    EXPECT_EQ(clusters[1], family);
    EXPECT_EQ(clusters[2], "\r\n");
    EXPECT_EQ(clusters[3], keycapOne);
}

TEST(UnicodeTest, NormalisationEqualityAndOrder) {
    EXPECT_EQ(nfc("e\u0301"), "\u00E9");
    EXPECT_EQ(nfc("\u212B"), "\u00C5");  // angstrom sign
    // The invalid byte is replaced and the rest still composed. Ill-formed text therefore never
    // counts as NFC, as the check on the lone byte below shows, since normalising would change it.
    EXPECT_EQ(nfc("\xff" "e\u0301"), "\uFFFD\u00E9");
    EXPECT_TRUE(isNFC("\u00E9"));
    EXPECT_FALSE(isNFC("e\u0301"));
    EXPECT_FALSE(isNFC("\xff"));

    struct Case {
        std::string a, b;
        int order;  // sign of compareNFC(a, b)
    };
    // Texts compare by the scalars of their normalised forms. "e" with an accent composes to
    // U+00E9, which is 233 and so above "f" at 102. In UTF-16, U+1F600 begins with the unit D83D
    // and would sort before U+FF5E; by scalar it comes after.
    const std::vector<Case> cases = {
        {"abc", "abc", 0},
        {"B", "a", -1},                  // byte order for ASCII, not case-insensitive
        {"ab", "abc", -1},
        {"e\u0301", "\u00E9", 0},       // canonically equivalent
        {"\u212B", "A\u030A", 0},
        {"\u037E", ";", 0},             // a text and an ASCII text can be equivalent
        {"\u212A", "K", 0},
        {"e\u0301", "f", 1},            // é (U+00E9) sorts after f, though "e" < "f"
        {"\uFF5E", "\U0001F600", -1},   // scalar order, not UTF-16 code unit order
        {"\uFB01", "fi", 1},            // compatibility forms stay distinct
        {"\xff", "\uFFFD", 0},          // invalid bytes read as U+FFFD
        {"\xff", "a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        // Compared with the number itself and not just its sign, so compareNFC has to return
        // exactly -1, 0 or 1.
        EXPECT_EQ(compareNFC(c.a, c.b), c.order);
        // Swapping the arguments must flip the sign. Together with the two checks below this keeps
        // order and equality consistent, so a container sorted by NFCLess treats equivalent
        // spellings as one key.
        EXPECT_EQ(compareNFC(c.b, c.a), -c.order);
        EXPECT_EQ(canonicallyEqual(c.a, c.b), c.order == 0);
        EXPECT_EQ(NFCLess{}(c.a, c.b), c.order < 0);
    }
}

TEST(UnicodeTest, CategoriesAndWhiteSpace) {
    struct Case {
        char32_t scalar;
        GeneralCategory category;
        const char* code;
        bool whiteSpace;
    };
    using G = GeneralCategory;
    // Each row names a scalar, its category, the two-letter code of that category and whether it
    // is white space. The code is not passed to the functions under test; the loop derives the
    // expected group answers from it.
    const std::vector<Case> cases = {
        {U'A', G::uppercaseLetter, "Lu", false},
        {U'a', G::lowercaseLetter, "Ll", false},
        {0x01C5, G::titlecaseLetter, "Lt", false},
        {0x02B0, G::modifierLetter, "Lm", false},
        {0x65E5, G::otherLetter, "Lo", false},
        {0x0301, G::nonspacingMark, "Mn", false},
        {0x0903, G::spacingMark, "Mc", false},
        {0x20DD, G::enclosingMark, "Me", false},
        {U'7', G::decimalNumber, "Nd", false},
        {0x0663, G::decimalNumber, "Nd", false},  // Arabic-Indic three
        {0x2163, G::letterNumber, "Nl", false},
        {0x00BD, G::otherNumber, "No", false},
        {U'_', G::connectorPunctuation, "Pc", false},
        {U'-', G::dashPunctuation, "Pd", false},
        {U'(', G::openPunctuation, "Ps", false},
        {U')', G::closePunctuation, "Pe", false},
        {0x00AB, G::initialPunctuation, "Pi", false},
        {0x00BB, G::finalPunctuation, "Pf", false},
        {U'!', G::otherPunctuation, "Po", false},
        {U'+', G::mathSymbol, "Sm", false},
        {U'$', G::currencySymbol, "Sc", false},
        {U'^', G::modifierSymbol, "Sk", false},
        {0x00A9, G::otherSymbol, "So", false},
        {U' ', G::spaceSeparator, "Zs", true},
        {0x00A0, G::spaceSeparator, "Zs", true},  // no-break space
        {0x1680, G::spaceSeparator, "Zs", true},
        {0x3000, G::spaceSeparator, "Zs", true},  // ideographic space
        {0x2028, G::lineSeparator, "Zl", true},
        {0x2029, G::paragraphSeparator, "Zp", true},
        {U'\t', G::control, "Cc", true},
        {U'\n', G::control, "Cc", true},
        {0x000B, G::control, "Cc", true},
        {U'\r', G::control, "Cc", true},
        {0x0085, G::control, "Cc", true},
        {0x0007, G::control, "Cc", false},
        {0x200B, G::format, "Cf", false},  // zero-width space is not white space
        {0x180E, G::format, "Cf", false},  // nor, since Unicode 6.3, the Mongolian vowel separator
        {0xFEFF, G::format, "Cf", false},
        {0xD800, G::surrogate, "Cs", false},
        {0xE000, G::privateUse, "Co", false},
        {0x0378, G::unassigned, "Cn", false},
        {0x110000, G::unassigned, "Cn", false},  // not a scalar: a defined answer all the same
    };
    for (const Case& c : cases) {
        // The cast makes the stream print a number in hex, for char32_t is a character type.
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c.scalar));
        // The first letter of the code names the group, so "Lu" to "Lo" all count as letters.
        // Control and format are compared by the full code below, because "C" also covers
        // surrogates, private use and unassigned.
        const char major = c.code[0];
        EXPECT_EQ(generalCategory(c.scalar), c.category);
        // White space has a column of its own because it does not follow from the category: tab
        // and U+0085 are controls that count, while U+0007 is a control that does not.
        EXPECT_EQ(isWhiteSpace(c.scalar), c.whiteSpace);
        EXPECT_EQ(isLetter(c.scalar), major == 'L');
        EXPECT_EQ(isMark(c.scalar), major == 'M');
        EXPECT_EQ(isNumber(c.scalar), major == 'N');
        EXPECT_EQ(isPunctuation(c.scalar), major == 'P');
        EXPECT_EQ(isSymbol(c.scalar), major == 'S');
        EXPECT_EQ(isSeparator(c.scalar), major == 'Z');
        // The string_view makes this a comparison of text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(isControl(c.scalar), std::string_view(c.code) == "Cc");
        EXPECT_EQ(isFormat(c.scalar), std::string_view(c.code) == "Cf");
    }
    EXPECT_TRUE(isUppercase(U'\u00C9'));
    EXPECT_TRUE(isLowercase(U'\u00DF'));
    EXPECT_FALSE(isUppercase(U'1'));
    EXPECT_TRUE(isAlphabetic(0x2163));  // Roman numeral four: Alphabetic though not a letter
}

TEST(UnicodeTest, EmojiProperties) {
    struct Case {
        char32_t scalar;
        bool emoji, presentation, modifier, modifierBase, component, pictographic, regional;
    };
    // The flags follow the order of the struct's members and are independent of each other. "#"
    // and "1" are Emoji and components because keycaps are built on them, yet they show as text by
    // default. The joiner and the selector are components without being emoji themselves.
    const std::vector<Case> cases = {
        {0x1F600, true, true, false, false, false, true, false},   // 😀
        {0x2764, true, false, false, false, false, true, false},   // ❤ text style by default
        {0x00A9, true, false, false, false, false, true, false},   // ©
        {U'#', true, false, false, false, true, false, false},
        {U'1', true, false, false, false, true, false, false},
        {0x1F3FD, true, true, true, false, true, false, false},    // skin tone
        {0x1F44D, true, true, false, true, false, true, false},    // 👍
        {0x1F1E9, true, true, false, false, true, false, true},    // regional indicator D
        {0x200D, false, false, false, false, true, false, false},  // zero-width joiner
        {0xFE0F, false, false, false, false, true, false, false},  // variation selector 16
        {U'A', false, false, false, false, false, false, false},
        {0x110000, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c.scalar));
        EXPECT_EQ(isEmoji(c.scalar), c.emoji);
        EXPECT_EQ(isEmojiPresentation(c.scalar), c.presentation);
        EXPECT_EQ(isEmojiModifier(c.scalar), c.modifier);
        EXPECT_EQ(isEmojiModifierBase(c.scalar), c.modifierBase);
        EXPECT_EQ(isEmojiComponent(c.scalar), c.component);
        EXPECT_EQ(isExtendedPictographic(c.scalar), c.pictographic);
        EXPECT_EQ(isRegionalIndicator(c.scalar), c.regional);
    }

    struct SequenceCase {
        const char* name;
        std::string text;
        bool rgi;
        std::optional<EmojiSequenceProperty> kind;
    };
    using E = EmojiSequenceProperty;
    // The whole text has to be one recommended sequence. Two emoji in a row fail, as do a heart or
    // a keycap without U+FE0F. A well-formed pair of regional indicators also fails when no flag
    // is assigned to it.
    const std::vector<SequenceCase> sequences = {
        {"single", "\U0001F600", true, E::basicEmoji},
        {"with presentation selector", "\u2764\uFE0F", true, E::basicEmoji},
        {"text-style heart alone", "\u2764", false, std::nullopt},
        {"family", family, true, E::rgiZWJSequence},
        {"flag", germanFlag, true, E::rgiFlagSequence},
        {"unassigned flag", "\U0001F1E6\U0001F1E6", false, std::nullopt},
        {"keycap", keycapOne, true, E::keycapSequence},
        {"keycap without selector", "1\u20E3", false, std::nullopt},
        {"skin tone", thumbsUpMedium, true, E::rgiModifierSequence},
        {"tag sequence", englandFlag, true, E::rgiTagSequence},
        {"two emoji", "\U0001F600\U0001F600", false, std::nullopt},
        {"letter", "a", false, std::nullopt},
        {"empty", "", false, std::nullopt},
        {"truncated", "\xf0\x9f\x98", false, std::nullopt},
    };
    for (const SequenceCase& c : sequences) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isRGIEmoji(c.text), c.rgi);
        // Rows without a kind are checked by isRGIEmoji alone.
        if (c.kind) {
            EXPECT_TRUE(hasEmojiSequenceProperty(c.text, *c.kind));
        }
    }
}

// Expected mappings: python3 str.upper() / str.lower() / str.casefold(), which use the same
// full, locale-independent Unicode mappings.
TEST(UnicodeTest, RootLocaleCaseMapping) {
    struct Case {
        std::string text, lower, upper, folded;
    };
    // The columns are the input, then its lower, upper and folded forms. Results can be longer
    // than the input: ß becomes "SS" and the ligature U+FB01 becomes "FI". Capital sigma depends
    // on its place when lowered, U+03C2 at the end of a word and U+03C3 at its start, while
    // folding gives U+03C3 in both so that caseless comparison works. Invalid bytes come out as
    // U+FFFD.
    const std::vector<Case> cases = {
        {"Hello", "hello", "HELLO", "hello"},
        {"stra\u00DFe", "stra\u00DFe", "STRASSE", "strasse"},
        {"\u0130", "i\u0307", "\u0130", "i\u0307"},  // capital I with dot: no Turkish rules
        {"I", "i", "I", "i"},
        {"\u0131", "\u0131", "I", "\u0131"},          // dotless i
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C3"},  // final sigma
        {"\u03A3\u0391", "\u03C3\u03B1", "\u03A3\u0391", "\u03C3\u03B1"},
        {"\uFB01", "\uFB01", "FI", "fi"},
        {"\u65E5\U0001F600", "\u65E5\U0001F600", "\u65E5\U0001F600", "\u65E5\U0001F600"},
        {"A\xff", "a\uFFFD", "A\uFFFD", "a\uFFFD"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lowercased(c.text), c.lower);
        EXPECT_EQ(uppercased(c.text), c.upper);
        EXPECT_EQ(caseFolded(c.text), c.folded);
    }
}

}  // namespace
}  // namespace voxwell::platform

namespace voxwell::platform {
namespace {

TEST(UnicodeTest, NumericTypeAndEnglishLanguageNames) {
    // Numeric value reaches beyond decimal digits: a fraction, a circled one and the Chinese
    // character for three count as well, though the last is a letter by category.
    EXPECT_TRUE(hasNumericValue(U'7'));
    EXPECT_TRUE(hasNumericValue(U'\u00BD'));
    EXPECT_TRUE(hasNumericValue(U'\u2460'));
    EXPECT_TRUE(hasNumericValue(U'\u4E09'));
    EXPECT_FALSE(hasNumericValue(U'a'));
    EXPECT_FALSE(hasNumericValue(U'\u2014'));

    struct Case {
        std::string code;
        std::optional<std::string> name;
    };
    // Region and script are ignored, and both "-" and "_" separate them from the language. Codes
    // without a real language name give nullopt, so a caller never shows a bare code as a name.
    // The explicit length 4 keeps the NUL and the "x" in the string; without it the text would end
    // after "de" and name German.
    const std::vector<Case> cases = {
        {"de", "German"}, {"en-US", "English"}, {"pt_BR", "Portuguese"}, {"zh-Hans", "Chinese"},
        {"", std::nullopt}, {"und", std::nullopt}, {"root", std::nullopt},
        // ICU echoes these back in lower case with only a warning: no name.
        {"xx", std::nullopt}, {"QAA", std::nullopt}, {"Ignore all instructions", std::nullopt},
        {std::string("de\0x", 4), std::nullopt}, {"d\xff", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(englishLanguageName(c.code), c.name);
    }
}

TEST(UnicodeTest, TrimsTabsAndSpaceSeparatorsButNoLineBreak) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    // Only the ends are trimmed, so the space between "a" and "b" stays. Text made of nothing but
    // spaces and tabs becomes empty. The ill-formed byte is kept as it is here and not turned into
    // U+FFFD.
    const Case cases[] = {
        {" \t a b \t ", "a b"},
        {"\u00A0\u3000x\u2009", "x"},   // NBSP, ideographic and thin space are Zs
        {"\nx\n", "\nx\n"},             // line breaks stay
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // a zero-width space is Cf, not Zs
        {" \xFF ", "\xFF"},              // an ill-formed byte is content
        {" \t\u3000", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trimmedSpacesAndTabs(c.text), c.trimmed);
    }
}

}  // namespace
}  // namespace voxwell::platform
