/*
 * Turns a segment's start, run and number into a file name and back. Parsing checks the shape
 * piece by piece, then builds the name again and compares, so making and parsing must change
 * together. Times go through whole milliseconds both ways, which lets a canonical start survive
 * the round trip.
 */
#include "VoxwellCore/audio/SegmentName.h"

#include "platform/Crypto.h"
#include "platform/Saturating.h"

#include <charconv>
#include <cstdio>

namespace voxwell::core {

namespace {

// Empty text passes, so callers check the length themselves.
bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::optional<std::int64_t> decimal(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters and values too large for 64 bits both give nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string SegmentName::make(platform::Instant start, std::string_view run, std::int64_t seq) {
    char number[32];
    // Four digits are a minimum: 7 becomes 0007, while 12345 keeps its five.
    std::snprintf(number, sizeof number, "%04lld", static_cast<long long>(seq));
    std::string name(prefix);
    name += std::to_string(milliseconds(start));
    name += '_';
    name += run;
    name += '_';
    name += number;
    name += '.';
    name += fileExtension;
    return name;
}

std::optional<SegmentName::Parts> SegmentName::parse(std::string_view name) {
    const std::string_view suffix = ".wav";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    // Without this check the unsigned subtraction below could wrap round.
    if (name.size() < prefix.size() + suffix.size()) return std::nullopt;
    std::string_view body = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t first = body.find('_');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = body.find('_', first + 1);
    // Exactly two underscores are accepted, so the three fields cannot be divided in more than one
    // way.
    if (second == std::string_view::npos || body.find('_', second + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view millisecondText = body.substr(0, first);
    const std::string_view run = body.substr(first + 1, second - first - 1);
    const std::string_view numberText = body.substr(second + 1);
    // Fifteen digits stay below 2^53, so the value is exact as a double.
    if (millisecondText.empty() || millisecondText.size() > 15 || !allDigits(millisecondText)) return std::nullopt;
    if (!isRun(run)) return std::nullopt;
    if (numberText.size() < 4 || !allDigits(numberText)) return std::nullopt;
    const auto millis = decimal(millisecondText);
    const auto seq = decimal(numberText);
    if (!millis || !seq) return std::nullopt;
    Parts parts{date(*millis), std::string(run), *seq};
    // Rejects surplus leading zeros: a number field of 00012 parses as 12 but is made again as
    // 0012.
    if (make(parts.start, parts.run, parts.seq) != name) return std::nullopt;
    return parts;
}

std::string SegmentName::randomRun() {
    // Eight digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(platform::randomUInt32()));
    return text;
}

bool SegmentName::isRun(std::string_view text) {
    if (text.size() != 8) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::int64_t SegmentName::milliseconds(platform::Instant date) {
    return platform::saturatingRound(date.secondsSince1970 * 1000.0);
}

// An instant of 1.2346 s becomes 1.235 s, the same value that parsing its name gives.
platform::Instant SegmentName::canonical(platform::Instant date) { return SegmentName::date(milliseconds(date)); }

platform::Instant SegmentName::date(std::int64_t milliseconds) {
    return platform::Instant{static_cast<double>(milliseconds) / 1000.0};
}

}  // namespace voxwell::core
