#include "VoxwellCore/config/LaunchText.h"

#include "platform/DecimalInteger.h"
#include "platform/Unicode.h"

namespace voxwell::core::LaunchText {

namespace {

bool isSpace(char32_t scalar) {
    return scalar == U'\t' || platform::generalCategory(scalar) == platform::GeneralCategory::spaceSeparator;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = 0;
    bool seenContent = false;
    for (std::size_t offset = 0; offset < text.size();) {
        const platform::DecodedScalar scalar = platform::decodeScalar(text, offset);
        const std::size_t next = offset + (scalar.length == 0 ? 1 : scalar.length);
        if (!isSpace(scalar.value)) {
            if (!seenContent) start = offset;
            seenContent = true;
            end = next;
        }
        offset = next;
    }
    return seenContent ? text.substr(start, end - start) : std::string_view{};
}

std::string loweredTrimmed(std::string_view text) { return platform::lowercased(trimmed(text)); }

std::optional<std::int64_t> integer(std::string_view text) { return platform::parseDecimalInteger(text); }

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace voxwell::core::LaunchText
