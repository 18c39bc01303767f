/*
 * Trimming, lower-casing and number reading go straight to the platform layer, while the searches
 * and the split work on whole characters, not bytes. Those three look for the raw byte first and
 * segment the text only when it is present. Offsets come from subtracting data pointers, so the
 * segments must be views into the text passed in.
 */
#include "VoxwellCore/config/LaunchText.h"

#include "platform/DecimalInteger.h"
#include "platform/Unicode.h"

namespace voxwell::core::LaunchText {

std::string_view trimmed(std::string_view text) { return platform::trimmedSpacesAndTabs(text); }

std::string loweredTrimmed(std::string_view text) { return platform::lowercased(trimmed(text)); }

std::optional<std::int64_t> integer(std::string_view text) { return platform::parseDecimalInteger(text); }

std::size_t find(std::string_view text, char separator, std::size_t from) {
    // Also keeps the substr below in range: a start past the end would throw.
    if (from >= text.size()) return std::string_view::npos;
    // Cheap when the byte is absent; otherwise the characters decide.
    if (text.find(separator, from) == std::string_view::npos) return std::string_view::npos;
    for (const std::string_view character : platform::graphemes(text.substr(from))) {
        if (character.size() == 1 && character.front() == separator) {
            return static_cast<std::size_t>(character.data() - text.data());
        }
    }
    return std::string_view::npos;
}

std::size_t findLast(std::string_view text, char separator) {
    if (text.find(separator) == std::string_view::npos) return std::string_view::npos;
    // The whole text is segmented from the front and then walked backwards, even when the match is
    // near the end.
    const std::vector<std::string_view> characters = platform::graphemes(text);
    for (auto character = characters.rbegin(); character != characters.rend(); ++character) {
        if (character->size() == 1 && character->front() == separator) {
            return static_cast<std::size_t>(character->data() - text.data());
        }
    }
    return std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // For "a,,b" the cuts fall at 1, 2 and 4: the second is empty and only moves the start to 3,
    // and the last adds "b".
    const auto cut = [&](std::size_t end) {
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    };
    if (text.find(separator) != std::string_view::npos) {
        for (const std::string_view character : platform::graphemes(text)) {
            if (character.size() == 1 && character.front() == separator) {
                cut(static_cast<std::size_t>(character.data() - text.data()));
            }
        }
    }
    // Adds the piece after the last separator, or the whole text when there is none; an empty text
    // gives no pieces.
    cut(text.size());
    return pieces;
}

}  // namespace voxwell::core::LaunchText
