#include "VoxwellCore/transcript/SpeakerKeyOrder.h"

#include <charconv>

#include "platform/Unicode.h"

namespace voxwell::core::TurnBuilder {

namespace {

bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

// True when a user-perceived character ends at byte `offset` of `text`.
bool isCharacterBoundary(std::string_view text, std::size_t offset) {
    std::size_t position = 0;
    for (std::string_view cluster : platform::graphemes(text)) {
        if (position == offset) return true;
        if (position > offset) return false;
        position += cluster.size();
    }
    return position == offset;
}

}  // namespace

SplitKey splitTrailingNumber(std::string_view key) {
    std::size_t runStart = key.size();
    while (runStart > 0 && isASCIIDigit(key[runStart - 1])) --runStart;
    // Only a non-ASCII character (a prepended mark) can join the first digit into a character of
    // its own, which is then no ASCII digit; the digits after it still count.
    if (runStart > 0 && runStart < key.size() &&
        static_cast<unsigned char>(key[runStart - 1]) >= 0x80 &&
        !isCharacterBoundary(key, runStart)) {
        ++runStart;
    }
    SplitKey split{key.substr(0, runStart), std::nullopt};
    const std::string_view digits = key.substr(runStart);
    if (!digits.empty()) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc{} && end == digits.data() + digits.size()) split.number = value;
    }
    return split;
}

bool naturalLess(std::string_view a, std::string_view b) {
    const SplitKey sa = splitTrailingNumber(a);
    const SplitKey sb = splitTrailingNumber(b);
    if (const int order = platform::compareNFC(sa.prefix, sb.prefix); order != 0) return order < 0;
    if (sa.number.has_value() != sb.number.has_value()) return !sa.number.has_value();
    if (sa.number && *sa.number != *sb.number) return *sa.number < *sb.number;
    return platform::compareNFC(a, b) < 0;
}

}  // namespace voxwell::core::TurnBuilder
