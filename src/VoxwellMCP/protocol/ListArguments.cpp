/*
 * Turns the JSON arguments of a tool call into a ListArguments and from there into the library
 * query. parse reads each key on its own and keeps the defaults for what is missing; dates go
 * through readDate, which tries a plain day before a date-time. An unreadable date or cursor
 * throws ToolError, so parse never returns a partly read result.
 */
#include "VoxwellMCP/protocol/ListArguments.h"

#include "VoxwellCore/transcript/Characters.h"
#include "VoxwellMCP/protocol/ToolError.h"
#include "VoxwellMCP/protocol/ToolText.h"
#include "platform/Unicode.h"

#include <algorithm>

namespace voxwell::mcp {

namespace {

// Locale and calendar are fixed, so digits and years read the same under any user settings; only
// the time zone varies.
platform::DateSettings gregorian(std::string_view timeZoneID) {
    return platform::DateSettings{"en_US_POSIX", std::string(timeZoneID), "gregorian"};
}

// Whole ASCII digits only: checking bytes is checking characters, since an ASCII digit never
// combines with what follows and no byte of another character lies in '0'...'9'.
bool isDigits(std::string_view text, std::size_t count) {
    // An empty text with a count of 0 passes, which is why parseCursor rejects empty digits
    // itself.
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only, and few enough for 32 bits; callers pass at most six, so 999999 is the
// largest result.
std::int32_t number(std::string_view digits) {
    std::int32_t value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Missing, non-string and blank values all become nullopt, so a blank filter counts as no filter.
std::optional<std::string> trimmedText(const JSONValue* value) {
    const auto text = value != nullptr ? value->stringValue() : std::nullopt;
    if (!text) return std::nullopt;
    const std::string_view trimmed = core::Characters::trimmed(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

enum class DateEdge { from, to };

// A day counts from its first instant; as the end of a range it is the start of the next day, and
// a date-time the instant one second later.
std::optional<platform::Instant> readDate(const JSONValue* value, std::string_view timeZoneID, DateEdge edge) {
    // A missing or non-string value means no bound, but a blank string still goes on to the
    // parsers.
    const auto text = value != nullptr ? value->stringValue() : std::nullopt;
    if (!text) return std::nullopt;
    const std::string_view trimmed = core::Characters::trimmed(*text);
    const platform::DateSettings calendar = gregorian(timeZoneID);
    if (const auto day = ListArguments::parseDay(trimmed, calendar)) {
        if (edge == DateEdge::from) return day;
        // A to_date of 2024-03-05 becomes the start of 2024-03-06, which keeps the whole 5th below
        // the exclusive end. The calendar does the adding because a day with a clock change is not
        // 24 hours long.
        if (const auto next = platform::CalendarMath::addingDays(*day, 1, calendar)) return next;
        throw ToolError{std::string(ListArguments::dateError)};
    }
    if (const auto instant = ListArguments::parseDateTime(trimmed, timeZoneID)) {
        // Without the extra second, an end of 10:00:00 would leave out a recording made at exactly
        // that time.
        return edge == DateEdge::from ? *instant : instant->advanced(1);
    }
    throw ToolError{std::string(ListArguments::dateError)};
}

}  // namespace

ListArguments ListArguments::parse(const JSONValue* arguments, std::string_view timeZoneID) {
    const auto member = [&](std::string_view key) { return arguments != nullptr ? arguments->member(key) : nullptr; };
    ListArguments out;
    if (const JSONValue* query = member("query")) {
        if (const auto text = query->stringValue()) out.terms = words(platform::lowercased(*text));
    }
    out.speaker = trimmedText(member("speaker"));
    out.tag = trimmedText(member("tag"));
    out.from = readDate(member("from_date"), timeZoneID, DateEdge::from);
    out.to = readDate(member("to_date"), timeZoneID, DateEdge::to);
    if (const JSONValue* limit = member("limit")) {
        // Out-of-range numbers are pulled in, 0 to 1 and 200 to 50; a value that does not read as
        // an integer leaves the default of 20.
        if (const auto value = limit->intValue()) out.limit = std::clamp<std::int64_t>(*value, 1, 50);
    }
    if (const JSONValue* cursor = member("cursor")) {
        const auto text = cursor->stringValue();
        const auto offset = text ? parseCursor(*text) : std::nullopt;
        // A bad cursor is refused because falling back to offset 0 would serve the first page
        // again as if it were the next.
        if (!offset) throw ToolError{std::string(cursorError)};
        out.offset = *offset;
    }
    return out;
}

std::optional<platform::Instant> ListArguments::parseDay(std::string_view text, const platform::DateSettings& calendar) {
    const std::size_t first = text.find('-');
    // A failed first search is passed along as it is, since npos + 1 would wrap to 0 and search
    // from the start.
    const std::size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
    if (second == std::string_view::npos || text.find('-', second + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view year = text.substr(0, first);
    const std::string_view month = text.substr(first + 1, second - first - 1);
    const std::string_view day = text.substr(second + 1);
    // The fixed widths refuse "2024-3-5" and keep number within four digits.
    if (!isDigits(year, 4) || !isDigits(month, 2) || !isDigits(day, 2)) return std::nullopt;
    const auto instant = platform::CalendarMath::instant(number(year), number(month), number(day), calendar);
    if (!instant) return std::nullopt;
    // The calendar rolls a 30 February into March; the round trip refuses such days.
    const platform::CalendarFields fields = platform::CalendarMath::fields(*instant, calendar);
    // For 2023-02-30 the calendar gives 2 March, so month 3 differs from 2 and the day is refused.
    if (fields.era != 1 || fields.year != number(year) || fields.month != number(month) || fields.day != number(day)) {
        return std::nullopt;
    }
    return instant;
}

std::optional<platform::Instant> ListArguments::parseDateTime(std::string_view text, std::string_view timeZoneID) {
    // The internet forms carry their own offset.
    if (const auto instant = platform::DateFormat::parseInternetDateTime(text, platform::DateFormat::Fraction::allowed)) {
        return instant;
    }
    const platform::DateSettings local = gregorian(timeZoneID);
    // A text such as "2024-03-05T09:30" has no offset, so it is read here as local time by the
    // second pattern.
    for (const std::string_view pattern :
         {"yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd'T'HH:mm:ss.SSS"}) {
        if (const auto instant = platform::DateFormat::parse(text, pattern, local)) return instant;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ListArguments::parseCursor(std::string_view text) {
    if (text.empty() || text.front() != 'o') return std::nullopt;
    const std::string_view digits = text.substr(1);
    // Six digits cap the offset at 999999, within what number can hold; "o40" gives 40.
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    if (!isDigits(digits, digits.size())) return std::nullopt;
    return number(digits);
}

// The values are matched by position, so they must follow the field order of MCPRecordingQuery.
// Swapping from with to, or offset with limit, would still compile.
MCPRecordingQuery ListArguments::query() const { return {terms, speaker, from, to, tag, offset, limit}; }

}  // namespace voxwell::mcp
