/*
 * Text helpers for the replies: making foreign text single-line, shortening it, and writing dates
 * and offsets. singleLine replaces breaks one for one and keeps other spacing, while collapsed
 * splits into words and rejoins them with single spaces. Two ways of cutting exist, cutCharacters
 * by graphemes and clipUTF16 by UTF-16 units; both cut between graphemes and mark the cut with an
 * ellipsis.
 */
#include "VoxwellMCP/protocol/ToolText.h"

#include "VoxwellCore/transcript/Characters.h"
#include "platform/DateFormat.h"
#include "platform/Unicode.h"

#include <charconv>
#include <cmath>

namespace voxwell::mcp {

namespace {

bool isLineBreakOrTab(char32_t scalar) {
    return (scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

// Graphemes are classed by their first scalar, the way the app's text views class characters.
bool isWhitespaceCharacter(std::string_view character) {
    const auto scalar = platform::firstScalar(character);
    return scalar && platform::isWhiteSpace(*scalar);
}

}  // namespace

// Runs are not merged: two line feeds give two spaces, but a CR LF pair gives one.
std::string singleLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        const char byte = text[offset];
        // ASCII bytes are handled without decoding. A carriage return is held back because the
        // byte after it decides how much to consume.
        if (static_cast<unsigned char>(byte) < 0x80 && byte != '\r') {
            out += isLineBreakOrTab(static_cast<unsigned char>(byte)) ? ' ' : byte;
            ++offset;
            continue;
        }
        const auto scalar = platform::decodeScalar(text, offset);
        if (scalar.value == U'\r' && offset + 1 < text.size() && text[offset + 1] == '\n') {
            out += ' ';
            offset += 2;
            continue;
        }
        // Line breaks and tabs are ASCII except U+0085, U+2028 and U+2029; either way one space.
        if (isLineBreakOrTab(scalar.value)) {
            out += ' ';
        } else {
            out.append(text.substr(offset, scalar.length));
        }
        offset += scalar.length;
    }
    return out;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    for (const std::string_view character : platform::graphemes(text)) {
        if (isWhitespaceCharacter(character)) {
            if (!current.empty()) out.push_back(std::move(current));
            // A moved-from string has no specified content, so it must be cleared before the next
            // word. Since empty words are not stored, leading, trailing and repeated white space
            // disappears.
            current.clear();
        } else {
            current.append(character);
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

std::string collapsed(std::string_view text) { return joined(words(text), " "); }

// Trimmed by scalars, as the arguments are: a combining mark after a space is not blank.
bool isBlank(std::string_view text) { return core::Characters::trimmed(text).empty(); }

// The ellipsis comes on top of the limit, so a cut text has limit + 1 characters.
std::string cutCharacters(std::string_view text, std::size_t limit) {
    const std::string_view prefix = platform::graphemePrefix(text, limit);
    if (prefix.size() == text.size()) return std::string(text);
    return std::string(prefix) + std::string(ellipsis);
}

std::string quotedName(std::string_view text) { return "\"" + cutCharacters(singleLine(text), 40) + "\""; }

// Here the ellipsis counts towards the limit. With a limit of 5, "abcdefg" becomes "abcd…"; a
// two-unit emoji after "abc" would need 6 and is dropped whole.
std::string clipUTF16(std::string_view text, std::int64_t limit) {
    const auto length = static_cast<std::int64_t>(platform::utf16Length(text));
    if (length <= limit) return std::string(text);
    // No character fits beside the ellipsis, so a zero or negative limit still yields one unit.
    if (limit < 2) return std::string(ellipsis);
    std::string out;
    std::int64_t used = 0;
    for (const std::string_view character : platform::graphemes(text)) {
        const auto units = static_cast<std::int64_t>(platform::utf16Length(character));
        if (used + units + 1 > limit) break;
        out.append(character);
        used += units;
    }
    return out + std::string(ellipsis);
}

std::string isoDateText(platform::Instant instant, std::string_view timeZoneID) {
    // The fixed locale and calendar keep digits and years the same whatever the user's settings;
    // only the time zone varies.
    const platform::DateSettings settings{"en_US_POSIX", std::string(timeZoneID), "gregorian"};
    return platform::DateFormat::format(instant, "yyyy-MM-dd'T'HH:mm:ssxxxxx", settings);
}

// Fractions are dropped: 3725.9 gives "1:02:05" with hours and "62:05" without, where the minutes
// simply run past 59.
std::string offsetText(bool hours, double seconds) {
    // Library records carry finite, non-negative times; anything else still gets a defined text.
    constexpr double largest = 9.0e18;
    const double floored = std::floor(seconds);
    // Written as a negated comparison so that NaN falls to 0 along with negative values. The upper
    // bound lies below the largest 64-bit integer, because casting a double beyond that range is
    // undefined.
    const std::int64_t total =
        !(floored > 0) ? 0 : floored >= largest ? static_cast<std::int64_t>(largest) : static_cast<std::int64_t>(floored);
    // Every transcript line carries two of these, so no printf machinery.
    std::string out;
    const auto append = [&out](std::int64_t value, bool twoDigits) {
        // A 64-bit value needs at most 20 characters, so to_chars cannot run out of room and its
        // error code is not read.
        char digits[24];
        char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        if (twoDigits && end - digits < 2) out += '0';
        out.append(digits, end);
    };
    if (hours) {
        append(total / 3600, false);
        out += ':';
        append(total % 3600 / 60, true);
    } else {
        append(total / 60, false);
    }
    out += ':';
    append(total % 60, true);
    return out;
}

// No parts give an empty string, which is how collapsed reports blank text and summaryLines knows
// to leave out the overview.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

}  // namespace voxwell::mcp
