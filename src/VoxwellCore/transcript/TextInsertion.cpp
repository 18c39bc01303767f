/*
 * Splices text into a string by turning the selection's UTF-16 offsets into byte offsets, then
 * joining what lies before it, the inserted text and the rest. A selection that cannot be
 * converted becomes an empty one at the end, so no existing text is dropped.
 */
#include "VoxwellCore/transcript/TextInsertion.h"

#include "platform/Unicode.h"

namespace voxwell::core::TextInsertion {

namespace {

// The byte offset of a UTF-16 offset that falls on a character (grapheme cluster) boundary.
std::optional<std::size_t> byteOffsetOfBoundary(std::string_view text, std::size_t utf16Offset) {
    std::size_t bytes = 0;
    std::size_t units = 0;
    if (utf16Offset == 0) return 0;
    for (const std::string_view character : platform::graphemes(text)) {
        bytes += character.size();
        units += platform::utf16Length(character);
        if (units == utf16Offset) return bytes;
        // An offset inside a character is stepped over, never met: in "a😀b" offset 2 sees 1 and
        // then 3 units, so there is no result.
        if (units > utf16Offset) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Result insert(std::string_view inserted, std::string_view existing, std::optional<Selection> selection) {
    std::size_t lower = existing.size();
    std::size_t upper = existing.size();
    if (selection && selection->lower <= selection->upper) {
        const auto lowerBytes = byteOffsetOfBoundary(existing, selection->lower);
        const auto upperBytes = byteOffsetOfBoundary(existing, selection->upper);
        if (lowerBytes && upperBytes) {
            lower = *lowerBytes;
            upper = *upperBytes;
        }
    }
    Result result;
    result.text.reserve(existing.size() - (upper - lower) + inserted.size());
    result.text.append(existing.substr(0, lower));
    result.text.append(inserted);
    // Measured before the tail is appended, while the text still ends at the insertion.
    result.cursor = platform::utf16Length(result.text);
    result.text.append(existing.substr(upper));
    return result;
}

}  // namespace voxwell::core::TextInsertion
