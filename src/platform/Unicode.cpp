/*
 * Works on UTF-8 string views with ICU underneath: decoding and repair, grapheme clusters, NFC and
 * case mapping, character properties and English language names. The scalar loops rest on
 * decodeScalar, which turns an ill-formed stretch into replacementCharacter and tells how many
 * bytes to step over. Text bound for the normaliser or case mapper is first repaired by validated,
 * then fed through forEachICUPiece; isNFC rejects ill-formed text instead. ASCII often takes a
 * shortcut around ICU. The grapheme iterator is kept per thread, while the normalisers are shared.
 * ICU failures in segmentation, normalisation and case mapping abort the process.
 */
#include "platform/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace voxwell::platform {
namespace {

const std::uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

/// Length of the leading run of ASCII bytes.
std::size_t asciiPrefixLength(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        // The mask holds the top bit of each of the eight bytes, so it finds a non-ASCII byte
        // whatever the byte order. The loop below then locates it: ten ASCII letters followed by
        // U+00E9 pass one word (i = 8) and stop at 10.
        if (word & 0x8080808080808080ULL) break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
}

bool isASCII(std::string_view text) { return asciiPrefixLength(text) == text.size(); }

/// ICU takes 32-bit lengths. Longer texts go through in pieces cut between two ASCII bytes other
/// than CR LF: such a cut is a grapheme and a normalisation boundary (only the final-sigma context
/// of case mapping can see it). A text with no such place within reach is cut at the limit.
template <typename Piece>
void forEachICUPiece(std::string_view text, Piece&& piece) {
    constexpr std::size_t limit = INT32_MAX;
    while (text.size() > limit) {
        // text[cut] is readable even at cut == limit, since the text is longer than limit. The
        // search covers the upper half of the range, so a piece has more than limit / 2 bytes and
        // the scan stays linear.
        std::size_t cut = limit;
        while (cut > limit / 2) {
            const unsigned char before = static_cast<unsigned char>(text[cut - 1]);
            const unsigned char after = static_cast<unsigned char>(text[cut]);
            if (before < 0x80 && after < 0x80 && !(before == '\r' && after == '\n')) break;
            --cut;
        }
        if (cut == limit / 2) cut = limit;
        piece(text.substr(0, cut), cut);
        text.remove_prefix(cut);
    }
    piece(text, text.size());
}

bool isASCIIByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

/// Whether a grapheme boundary certainly lies between bytes i - 1 and i: two ASCII bytes other
/// than CR LF never join.
bool isASCIIBreak(std::string_view text, std::size_t i) {
    return isASCIIByte(text[i - 1]) && isASCIIByte(text[i]) && !(text[i - 1] == '\r' && text[i] == '\n');
}

// Creating an iterator is costly and it carries its text and position, so a thread keeps one and
// reuses it. A boundary callback must therefore not start another grapheme walk: that would
// replace the text under the outer loop.
icu::BreakIterator& characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !made) std::abort();  // ICU data missing: nothing can work
        return made;
    }();
    return *iterator;
}

/// Calls `boundary(offset)` for every grapheme boundary after the start of the text, in order,
/// until it returns false. ASCII runs are segmented here (every byte a cluster, CR LF one);
/// ICU sees only the stretches around other text, which start and end at certain boundaries.
template <typename Boundary>
void forEachGraphemeEnd(std::string_view text, Boundary&& boundary) {
    const std::size_t n = text.size();
    bool more = true;
    bool iteratorUsed = false;
    std::size_t i = 0;
    while (more && i < n) {
        // i is a known boundary here. An ASCII byte before a non-ASCII one is left to ICU, as a
        // combining mark may join it. For a, e, U+0301, b, c (six bytes) this branch gives 1, ICU
        // gets the stretch [1, 5) and gives 4 and 5, then this branch gives 6.
        if (isASCIIByte(text[i]) && (i + 1 == n || isASCIIByte(text[i + 1]))) {
            const std::size_t next = (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? i + 2 : i + 1;
            more = boundary(next);
            i = next;
            continue;
        }
        std::size_t stretchEnd = i + 1;
        while (stretchEnd < n && !isASCIIBreak(text, stretchEnd)) ++stretchEnd;
        icu::BreakIterator& iterator = characterIterator();
        iteratorUsed = true;
        std::size_t base = i;
        forEachICUPiece(text.substr(i, stretchEnd - i), [&](std::string_view piece, std::size_t pieceLength) {
            // forEachICUPiece cannot be stopped, so pieces after a refused boundary are skipped
            // here.
            if (!more) return;
            UErrorCode status = U_ZERO_ERROR;
            UText ut = UTEXT_INITIALIZER;
            utext_openUTF8(&ut, piece.data(), static_cast<int64_t>(piece.size()), &status);
            // The iterator keeps its own shallow clone of the UText, so ut can be closed at once,
            // but the bytes are still the caller's. Over UTF-8 its offsets count bytes, so base +
            // end needs no conversion from UTF-16.
            iterator.setText(&ut, status);
            utext_close(&ut);
            if (U_FAILURE(status)) std::abort();
            for (int32_t end = iterator.next(); more && end != icu::BreakIterator::DONE; end = iterator.next()) {
                more = boundary(base + static_cast<std::size_t>(end));
            }
            base += pieceLength;
        });
        i = stretchEnd;
    }
    if (iteratorUsed) {
        // The iterator keeps a pointer to the text; give it an empty one so none dangles.
        UErrorCode status = U_ZERO_ERROR;
        UText empty = UTEXT_INITIALIZER;
        utext_openUTF8(&empty, "", 0, &status);
        characterIterator().setText(&empty, status);
        utext_close(&empty);
    }
}

/// The text itself when valid, else its scrubbed copy in `storage`.
std::string_view validated(std::string_view text, std::string& storage) {
    // The result borrows from text or storage, so both must outlive it.
    if (isValidUTF8(text)) return text;
    storage = scrubUTF8(text);
    return storage;
}

// ICU owns the instance, so it is not deleted, and the static initialiser runs once even when
// threads race.
const icu::Normalizer2& nfcNormalizer() {
    static const icu::Normalizer2* normalizer = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* made = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status) || made == nullptr) std::abort();
        return made;
    }();
    return *normalizer;
}

// Shared by lowercased, uppercased and caseFolded: repairs the text, then appends the mapping of
// each piece to out. The reserve is a first guess, since a mapping can change the length: U+0149
// takes two bytes and uppercases to three.
std::string mapCase(std::string_view text, void (*map)(icu::StringPiece, icu::ByteSink&, UErrorCode&)) {
    std::string storage;
    const std::string_view valid = validated(text, storage);
    std::string out;
    out.reserve(valid.size());
    icu::StringByteSink<std::string> sink(&out);
    forEachICUPiece(valid, [&](std::string_view piece, std::size_t) {
        UErrorCode status = U_ZERO_ERROR;
        map(icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())), sink, status);
        if (U_FAILURE(status)) std::abort();
    });
    return out;
}

bool hasProperty(char32_t scalar, UProperty property) {
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), property) != 0;
}

// One bit for the scalar's category, so that a group such as the letters is tested with a single
// AND.
std::uint32_t categoryMask(char32_t scalar) { return U_GET_GC_MASK(static_cast<UChar32>(scalar)); }

}  // namespace

// Encodings

DecodedScalar decodeScalar(std::string_view text, std::size_t offset) {
    // Length 0 is given for an offset at or past the end and nowhere else; loops that step by
    // length depend on that to advance.
    if (offset >= text.size()) return {replacementCharacter, 0};
    const std::uint8_t* s = bytesOf(text);
    std::size_t i = offset;
    const std::size_t length = text.size();
    UChar32 c;
    // Moves i past one scalar or one ill-formed stretch, for which c is negative. The bytes E2 82
    // 41 give replacementCharacter with length 2, then A.
    U8_NEXT(s, i, length, c);
    return {c < 0 ? replacementCharacter : static_cast<char32_t>(c), i - offset};
}

std::optional<char32_t> firstScalar(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return decodeScalar(text, 0).value;
}

bool isValidUTF8(std::string_view text) {
    const std::uint8_t* s = bytesOf(text);
    const std::size_t length = text.size();
    for (std::size_t i = asciiPrefixLength(text); i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string scrubUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t ascii = asciiPrefixLength(text);
    out.append(text.substr(0, ascii));
    for (std::size_t i = ascii; i < text.size();) {
        const DecodedScalar d = decodeScalar(text, i);
        // A replacementCharacter already in the text also comes here; it cannot be told from a
        // decoding failure by value, and the output is the same.
        if (d.value == replacementCharacter) {
            appendScalar(out, replacementCharacter);
        } else {
            out.append(text.substr(i, d.length));
        }
        i += d.length;
    }
    return out;
}

std::u16string toUTF16(std::string_view utf8) {
    std::u16string out;
    // Enough without growing: one to three bytes become one unit, four become two.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const DecodedScalar d = decodeScalar(utf8, i);
        if (d.value <= 0xFFFF) {
            out.push_back(static_cast<char16_t>(d.value));
        } else {
            // A scalar above FFFF needs a surrogate pair: U+1F600 becomes D83D DE00.
            out.push_back(static_cast<char16_t>(U16_LEAD(d.value)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(d.value)));
        }
        i += d.length;
    }
    return out;
}

std::string fromUTF16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    const char16_t* s = utf16.data();
    const std::size_t length = utf16.size();
    for (std::size_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(s, i, length, c);
        // U16_NEXT joins a proper pair into one scalar and returns a lone surrogate as itself,
        // which UTF-8 cannot hold.
        appendScalar(out, U_IS_SURROGATE(c) ? replacementCharacter : static_cast<char32_t>(c));
    }
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    // An ASCII byte is one unit, so count and position start equal. U+0061, U+00E9, U+1F600 take
    // seven bytes and count 1 + 1 + 2 = 4, the size toUTF16 would give.
    std::size_t count = asciiPrefixLength(utf8);
    for (std::size_t i = count; i < utf8.size();) {
        const DecodedScalar d = decodeScalar(utf8, i);
        count += d.value > 0xFFFF ? 2 : 1;
        i += d.length;
    }
    return count;
}

std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const DecodedScalar d = decodeScalar(text, i);
        out.push_back(d.value);
        i += d.length;
    }
    return out;
}

void appendScalar(std::string& out, char32_t scalar) {
    // Must come before U8_APPEND_UNSAFE, which checks nothing and would write ill-formed UTF-8 for
    // a surrogate.
    if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) scalar = replacementCharacter;
    char buffer[4];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(scalar));
    out.append(buffer, length);
}

std::string fromScalars(std::span<const char32_t> scalars) {
    std::string out;
    out.reserve(scalars.size());
    for (const char32_t scalar : scalars) appendScalar(out, scalar);
    return out;
}

// Grapheme clusters

std::vector<std::string_view> graphemes(std::string_view text) {
    // The views point into text and, joined in order, give it back byte for byte; they must not
    // outlive it.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    forEachGraphemeEnd(text, [&](std::size_t end) {
        out.push_back(text.substr(start, end - start));
        start = end;
        return true;
    });
    return out;
}

std::size_t graphemeCount(std::string_view text) {
    std::size_t count = 0;
    forEachGraphemeEnd(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string_view graphemePrefix(std::string_view text, std::size_t count) {
    // Without this, the callback would accept the first boundary and return one cluster for count
    // 0.
    if (count == 0) return text.substr(0, 0);
    std::size_t taken = 0;
    std::size_t prefixEnd = text.size();
    forEachGraphemeEnd(text, [&](std::size_t end) {
        if (++taken < count) return true;
        prefixEnd = end;
        return false;
    });
    return text.substr(0, prefixEnd);
}

// Normalisation and order

std::string nfc(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    std::string storage;
    const std::string_view valid = validated(text, storage);
    const icu::Normalizer2& normalizer = nfcNormalizer();
    std::string out;
    out.reserve(valid.size());
    icu::StringByteSink<std::string> sink(&out);
    forEachICUPiece(valid, [&](std::string_view piece, std::size_t) {
        UErrorCode status = U_ZERO_ERROR;
        normalizer.normalizeUTF8(0, icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())),
                                 sink, nullptr, status);
        if (U_FAILURE(status)) std::abort();
    });
    return out;
}

bool isNFC(std::string_view text) {
    if (isASCII(text)) return true;
    // Agrees with nfc, which would rewrite such text. compareNFC relies on it: where isNFC is
    // true, the text can stand in for its own nfc result.
    if (!isValidUTF8(text)) return false;
    const icu::Normalizer2& normalizer = nfcNormalizer();
    bool normalized = true;
    forEachICUPiece(text, [&](std::string_view piece, std::size_t) {
        if (!normalized) return;
        UErrorCode status = U_ZERO_ERROR;
        normalized = normalizer.isNormalizedUTF8(
            icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())), status);
        if (U_FAILURE(status)) std::abort();
    });
    return normalized;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // ASCII texts are their own normal forms. (One side alone being ASCII proves nothing: U+037E
    // composes to ";", KELVIN SIGN to "K".)
    if (isASCII(a) && isASCII(b)) return false;
    // U+00E9 and e + U+0301 both give C3 A9 here. nfc repairs first, so the lone bytes FE and FF
    // also come out equal.
    return nfc(a) == nfc(b);
}

int compareNFC(std::string_view a, std::string_view b) {
    // UTF-8 byte order is scalar order, so the NFC forms compare as bytes.
    const auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
    // Strings compare as unsigned bytes, which the scalar order depends on. compare may return any
    // int; sign reduces it to -1, 0 or 1.
    if (isNFC(a) && isNFC(b)) return sign(a.compare(b));
    return sign(nfc(a).compare(nfc(b)));
}

// Character properties

GeneralCategory generalCategory(char32_t scalar) {
    // Mapped name by name, so GeneralCategory need not share ICU's numbering. Unassigned scalars
    // and values past U+10FFFF reach the default.
    switch (static_cast<UCharCategory>(u_charType(static_cast<UChar32>(scalar)))) {
        case U_UPPERCASE_LETTER: return GeneralCategory::uppercaseLetter;
        case U_LOWERCASE_LETTER: return GeneralCategory::lowercaseLetter;
        case U_TITLECASE_LETTER: return GeneralCategory::titlecaseLetter;
        case U_MODIFIER_LETTER: return GeneralCategory::modifierLetter;
        case U_OTHER_LETTER: return GeneralCategory::otherLetter;
        case U_NON_SPACING_MARK: return GeneralCategory::nonspacingMark;
        case U_COMBINING_SPACING_MARK: return GeneralCategory::spacingMark;
        case U_ENCLOSING_MARK: return GeneralCategory::enclosingMark;
        case U_DECIMAL_DIGIT_NUMBER: return GeneralCategory::decimalNumber;
        case U_LETTER_NUMBER: return GeneralCategory::letterNumber;
        case U_OTHER_NUMBER: return GeneralCategory::otherNumber;
        case U_CONNECTOR_PUNCTUATION: return GeneralCategory::connectorPunctuation;
        case U_DASH_PUNCTUATION: return GeneralCategory::dashPunctuation;
        case U_START_PUNCTUATION: return GeneralCategory::openPunctuation;
        case U_END_PUNCTUATION: return GeneralCategory::closePunctuation;
        case U_INITIAL_PUNCTUATION: return GeneralCategory::initialPunctuation;
        case U_FINAL_PUNCTUATION: return GeneralCategory::finalPunctuation;
        case U_OTHER_PUNCTUATION: return GeneralCategory::otherPunctuation;
        case U_MATH_SYMBOL: return GeneralCategory::mathSymbol;
        case U_CURRENCY_SYMBOL: return GeneralCategory::currencySymbol;
        case U_MODIFIER_SYMBOL: return GeneralCategory::modifierSymbol;
        case U_OTHER_SYMBOL: return GeneralCategory::otherSymbol;
        case U_SPACE_SEPARATOR: return GeneralCategory::spaceSeparator;
        case U_LINE_SEPARATOR: return GeneralCategory::lineSeparator;
        case U_PARAGRAPH_SEPARATOR: return GeneralCategory::paragraphSeparator;
        case U_CONTROL_CHAR: return GeneralCategory::control;
        case U_FORMAT_CHAR: return GeneralCategory::format;
        case U_SURROGATE: return GeneralCategory::surrogate;
        case U_PRIVATE_USE_CHAR: return GeneralCategory::privateUse;
        default: return GeneralCategory::unassigned;
    }
}

// Wider than isSeparator: tab and line feed are white space here but have category Cc.
bool isWhiteSpace(char32_t scalar) { return hasProperty(scalar, UCHAR_WHITE_SPACE); }
bool isLetter(char32_t scalar) { return (categoryMask(scalar) & U_GC_L_MASK) != 0; }
// Wider than isLetter: U+2160, a roman numeral, is alphabetic with category Nl.
bool isAlphabetic(char32_t scalar) { return hasProperty(scalar, UCHAR_ALPHABETIC); }
bool isNumber(char32_t scalar) { return (categoryMask(scalar) & U_GC_N_MASK) != 0; }
bool isPunctuation(char32_t scalar) { return (categoryMask(scalar) & U_GC_P_MASK) != 0; }
bool isSymbol(char32_t scalar) { return (categoryMask(scalar) & U_GC_S_MASK) != 0; }
bool isMark(char32_t scalar) { return (categoryMask(scalar) & U_GC_M_MASK) != 0; }
bool isSeparator(char32_t scalar) { return (categoryMask(scalar) & U_GC_Z_MASK) != 0; }
// Tab has category Cc and needs its own test; line breaks do not count.
bool isSpaceOrTab(char32_t scalar) { return scalar == U'\t' || (categoryMask(scalar) & U_GC_ZS_MASK) != 0; }

// Trims in one forward pass by noting the first and last scalar to keep. Space, tab, a, space, b,
// space gives begin 2 and end 5, so the inner space stays.
std::string_view trimmedSpacesAndTabs(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;  // just past the last scalar that is not a space or tab
    for (std::size_t offset = 0; offset < text.size();) {
        const DecodedScalar scalar = decodeScalar(text, offset);
        const std::size_t next = offset + (scalar.length == 0 ? 1 : scalar.length);
        if (!isSpaceOrTab(scalar.value)) {
            if (end == 0) begin = offset;
            end = next;
        }
        offset = next;
    }
    // A blank text gives a default view with a null data pointer, not an empty view into text.
    return end == 0 ? std::string_view() : text.substr(begin, end - begin);
}

bool isControl(char32_t scalar) { return (categoryMask(scalar) & U_GC_CC_MASK) != 0; }
bool isFormat(char32_t scalar) { return (categoryMask(scalar) & U_GC_CF_MASK) != 0; }
bool isUppercase(char32_t scalar) { return hasProperty(scalar, UCHAR_UPPERCASE); }
bool isLowercase(char32_t scalar) { return hasProperty(scalar, UCHAR_LOWERCASE); }
// Wider than isNumber: U+4E00 is a letter by category but has the numeric value one.
bool hasNumericValue(char32_t scalar) {
    return u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Emoji properties

bool isEmoji(char32_t scalar) { return hasProperty(scalar, UCHAR_EMOJI); }
// Narrower than isEmoji, which also holds for the digits, # and *: this one means shown as emoji
// by default.
bool isEmojiPresentation(char32_t scalar) { return hasProperty(scalar, UCHAR_EMOJI_PRESENTATION); }
bool isEmojiModifier(char32_t scalar) { return hasProperty(scalar, UCHAR_EMOJI_MODIFIER); }
bool isEmojiModifierBase(char32_t scalar) { return hasProperty(scalar, UCHAR_EMOJI_MODIFIER_BASE); }
bool isEmojiComponent(char32_t scalar) { return hasProperty(scalar, UCHAR_EMOJI_COMPONENT); }
bool isExtendedPictographic(char32_t scalar) { return hasProperty(scalar, UCHAR_EXTENDED_PICTOGRAPHIC); }
bool isRegionalIndicator(char32_t scalar) { return hasProperty(scalar, UCHAR_REGIONAL_INDICATOR); }

bool hasEmojiSequenceProperty(std::string_view text, EmojiSequenceProperty property) {
    // No emoji sequence comes near this length; longer texts have none of these properties.
    constexpr std::size_t longestChecked = 1024;
    if (text.empty() || text.size() > longestChecked) return false;
    UProperty which = UCHAR_RGI_EMOJI;
    switch (property) {
        case EmojiSequenceProperty::basicEmoji: which = UCHAR_BASIC_EMOJI; break;
        case EmojiSequenceProperty::keycapSequence: which = UCHAR_EMOJI_KEYCAP_SEQUENCE; break;
        case EmojiSequenceProperty::rgiModifierSequence: which = UCHAR_RGI_EMOJI_MODIFIER_SEQUENCE; break;
        case EmojiSequenceProperty::rgiFlagSequence: which = UCHAR_RGI_EMOJI_FLAG_SEQUENCE; break;
        case EmojiSequenceProperty::rgiTagSequence: which = UCHAR_RGI_EMOJI_TAG_SEQUENCE; break;
        case EmojiSequenceProperty::rgiZWJSequence: which = UCHAR_RGI_EMOJI_ZWJ_SEQUENCE; break;
        case EmojiSequenceProperty::rgiEmoji: which = UCHAR_RGI_EMOJI; break;
    }
    const std::u16string utf16 = toUTF16(text);
    // ICU matches the text as a whole, so two emoji in a row give false. The length check above
    // keeps the cast in range.
    return u_stringHasBinaryProperty(reinterpret_cast<const UChar*>(utf16.data()),
                                     static_cast<int32_t>(utf16.size()), which) != 0;
}

bool isRGIEmoji(std::string_view text) { return hasEmojiSequenceProperty(text, EmojiSequenceProperty::rgiEmoji); }

// Case mapping

std::string lowercased(std::string_view text) {
    // ICU sees whole pieces, since a mapping can depend on neighbours: U+03A3 becomes U+03C2 at
    // the end of a word and U+03C3 elsewhere.
    return mapCase(text, [](icu::StringPiece piece, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8ToLower("", 0, piece, sink, nullptr, status);
    });
}

std::string uppercased(std::string_view text) {
    // The result can differ in length (U+00DF becomes SS), so offsets into text do not carry over.
    return mapCase(text, [](icu::StringPiece piece, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8ToUpper("", 0, piece, sink, nullptr, status);
    });
}

std::string caseFolded(std::string_view text) {
    // U+00DF folds to ss and U+03C2 to U+03C3, both of which lowercasing leaves alone, so this
    // suits matching rather than display.
    return mapCase(text, [](icu::StringPiece piece, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, piece, sink, nullptr, status);
    });
}

std::string foldedIgnoringCaseAndDiacritics(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    static const icu::Normalizer2* decomposer = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* made = icu::Normalizer2::getNFDInstance(status);
        if (U_FAILURE(status) || made == nullptr) std::abort();
        return made;
    }();
    // Folds, decomposes, strips, then recomposes. Decomposition must come before stripping, since
    // an accent is otherwise hidden inside its letter: U+00C9 folds to U+00E9, splits into e +
    // U+0301 and ends as e.
    const std::string folded = caseFolded(text);  // valid UTF-8 from here on
    std::string decomposed;
    decomposed.reserve(folded.size());
    {
        icu::StringByteSink<std::string> sink(&decomposed);
        forEachICUPiece(folded, [&](std::string_view piece, std::size_t) {
            UErrorCode status = U_ZERO_ERROR;
            decomposer->normalizeUTF8(0, icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())),
                                      sink, nullptr, status);
            if (U_FAILURE(status)) std::abort();
        });
    }
    std::string stripped;
    stripped.reserve(decomposed.size());
    for (std::size_t offset = 0; offset < decomposed.size();) {
        const DecodedScalar scalar = decodeScalar(decomposed, offset);
        // Drops nonspacing marks of any script, so U+304C loses its U+3099 and becomes U+304B.
        // Letters without a decomposition, such as U+00F8, stay.
        if ((categoryMask(scalar.value) & U_GC_MN_MASK) == 0) {
            stripped.append(decomposed, offset, scalar.length);
        }
        offset += scalar.length;
    }
    // Rejoins what NFD split and stripping left: U+AC00 became U+1100 U+1161, both letters, and is
    // one scalar again.
    return nfc(stripped);
}

// Locale display names

std::optional<std::string> englishLanguageName(std::string_view code) {
    // ICU echoes a code it has no name for (lower-cased) and says so only by a warning; "" and
    // "und" name the unknown language. Neither is a name.
    if (code.empty() || code.find('\0') != std::string_view::npos || !isValidUTF8(code)) return std::nullopt;
    // ICU reads up to a NUL, which a string_view need not have; the check above refuses an inner
    // NUL, which would cut the code short.
    const std::string terminated(code);
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[128];
    const int32_t length = uloc_getDisplayLanguage(terminated.c_str(), "en", buffer, 128, &status);
    // An overlong name gives a failure status, and one of exactly 128 units the not-terminated
    // warning, so at most 127 units are accepted.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || status == U_STRING_NOT_TERMINATED_WARNING ||
        length <= 0 || length >= 128) {
        return std::nullopt;
    }
    std::string name = fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(buffer),
                                                     static_cast<std::size_t>(length)));
    if (name == "Unknown language") return std::nullopt;
    return name;
}

}  // namespace voxwell::platform
