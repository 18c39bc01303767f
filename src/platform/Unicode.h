// Unicode text services over ICU: UTF-8/UTF-16 conversion, scalars, grapheme clusters, NFC,
// character and emoji properties, root-locale case mapping. Free functions without shared mutable
// state: any thread may call them. Invalid UTF-8 reads as U+FFFD, one per maximal ill-formed subpart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::platform {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

// Encodings

/// UTF-16 of a UTF-8 text; invalid sequences become U+FFFD.
std::u16string toUTF16(std::string_view utf8);
/// UTF-8 of a UTF-16 text; unpaired surrogates become U+FFFD.
std::string fromUTF16(std::u16string_view utf16);
/// The number of UTF-16 code units of toUTF16(utf8), without building it.
std::size_t utf16Length(std::string_view utf8);
bool isValidUTF8(std::string_view text);
/// The text with every invalid sequence replaced by U+FFFD (valid text comes back unchanged).
std::string scrubUTF8(std::string_view text);

/// One scalar read from UTF-8: its value (U+FFFD for an ill-formed subpart) and its length in bytes.
struct DecodedScalar {
    char32_t value;
    std::size_t length;
};
/// Decodes the scalar that starts at byte `offset`; at or past the end: U+FFFD with length 0.
DecodedScalar decodeScalar(std::string_view text, std::size_t offset);
/// The first scalar of the text, or nothing when it is empty.
std::optional<char32_t> firstScalar(std::string_view text);

std::vector<char32_t> scalars(std::string_view text);
/// UTF-8 of the scalars; surrogates and values above U+10FFFF become U+FFFD.
std::string fromScalars(std::span<const char32_t> scalars);
void appendScalar(std::string& out, char32_t scalar);

// Grapheme clusters (extended, root locale)

/// The text's user-perceived characters, as views into `text` (valid while it is).
std::vector<std::string_view> graphemes(std::string_view text);
std::size_t graphemeCount(std::string_view text);
/// The first `count` grapheme clusters of the text (the whole text when it has fewer).
std::string_view graphemePrefix(std::string_view text, std::size_t count);

// Normalisation and order

/// The canonically composed (NFC) form.
std::string nfc(std::string_view text);
bool isNFC(std::string_view text);
/// Canonical equivalence: equal NFC forms.
bool canonicallyEqual(std::string_view a, std::string_view b);
/// Negative, zero or positive as a orders before, with or after b: the Unicode scalars of the NFC
/// forms compared one by one (byte order for ASCII).
int compareNFC(std::string_view a, std::string_view b);
/// A strict weak order for sorting by compareNFC.
struct NFCLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareNFC(a, b) < 0; }
};

// Character properties of a scalar

/// The Unicode general categories (two-letter names in comments).
enum class GeneralCategory {
    uppercaseLetter,       // Lu
    lowercaseLetter,       // Ll
    titlecaseLetter,       // Lt
    modifierLetter,        // Lm
    otherLetter,           // Lo
    nonspacingMark,        // Mn
    spacingMark,           // Mc
    enclosingMark,         // Me
    decimalNumber,         // Nd
    letterNumber,          // Nl
    otherNumber,           // No
    connectorPunctuation,  // Pc
    dashPunctuation,       // Pd
    openPunctuation,       // Ps
    closePunctuation,      // Pe
    initialPunctuation,    // Pi
    finalPunctuation,      // Pf
    otherPunctuation,      // Po
    mathSymbol,            // Sm
    currencySymbol,        // Sc
    modifierSymbol,        // Sk
    otherSymbol,           // So
    spaceSeparator,        // Zs
    lineSeparator,         // Zl
    paragraphSeparator,    // Zp
    control,               // Cc
    format,                // Cf
    surrogate,             // Cs
    privateUse,            // Co
    unassigned,            // Cn
};
GeneralCategory generalCategory(char32_t scalar);

/// The White_Space property (spaces, tabs, line breaks, NBSP, U+2028, U+3000, ...).
bool isWhiteSpace(char32_t scalar);
bool isLetter(char32_t scalar);       // general category L
bool isAlphabetic(char32_t scalar);   // the Alphabetic property (letters plus some marks and numbers)
bool isNumber(char32_t scalar);       // general category N
bool isPunctuation(char32_t scalar);  // general category P
bool isSymbol(char32_t scalar);       // general category S
bool isMark(char32_t scalar);         // general category M
bool isSeparator(char32_t scalar);    // general category Z
/// Tab or a space separator (general category Zs: U+0020, U+00A0, U+3000, ...); never a line break.
bool isSpaceOrTab(char32_t scalar);
/// The text without the tabs and space separators (scalar by scalar) at either end.
std::string_view trimmedSpacesAndTabs(std::string_view text);
bool isControl(char32_t scalar);      // general category Cc
bool isFormat(char32_t scalar);       // general category Cf
bool isUppercase(char32_t scalar);    // the Uppercase property
bool isLowercase(char32_t scalar);    // the Lowercase property
/// A Numeric_Type other than None: decimal digits, other digits, fractions, Roman and ideographic numerals.
bool hasNumericValue(char32_t scalar);

// Emoji properties (Unicode Technical Standard 51)

bool isEmoji(char32_t scalar);
bool isEmojiPresentation(char32_t scalar);
bool isEmojiModifier(char32_t scalar);
bool isEmojiModifierBase(char32_t scalar);
bool isEmojiComponent(char32_t scalar);
bool isExtendedPictographic(char32_t scalar);
bool isRegionalIndicator(char32_t scalar);

/// Emoji properties of whole strings (a string has one when all of it is one such sequence).
enum class EmojiSequenceProperty {
    basicEmoji,
    keycapSequence,
    rgiModifierSequence,
    rgiFlagSequence,
    rgiTagSequence,
    rgiZWJSequence,
    rgiEmoji,  // any of the above
};
bool hasEmojiSequenceProperty(std::string_view text, EmojiSequenceProperty property);
/// The whole text is one recommended-for-general-interchange emoji (single or sequence).
bool isRGIEmoji(std::string_view text);

// Case mapping (full mappings, root locale)

std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
/// Default (locale-independent) case folding, for case-insensitive comparison.
std::string caseFolded(std::string_view text);
/// The text folded for comparison that ignores case and diacritical marks, without a locale:
/// case-folded, decomposed, nonspacing marks removed, recomposed (NFC).
std::string foldedIgnoringCaseAndDiacritics(std::string_view text);

// Locale display names

/// The English name of the language a locale code denotes ("de" gives "German"), from the locale
/// data; nothing when the data has no name for it (an unknown code is never echoed back).
std::optional<std::string> englishLanguageName(std::string_view code);

}  // namespace voxwell::platform
