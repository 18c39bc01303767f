// The parsed arguments of list_recordings: search words, filters, the page position and size.
// Dates are read in the user's time zone. Pure functions (formatters and calendars are made per
// call): any thread.
#pragma once

#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/protocol/MCPRecords.h"
#include "platform/DateFormat.h"
#include "platform/Instant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::mcp {

struct ListArguments {
    /// Search words, lower-cased.
    std::vector<std::string> terms;
    /// A speaker name to look for, trimmed.
    std::optional<std::string> speaker;
    /// First instant wanted, inclusive.
    std::optional<platform::Instant> from;
    /// End of the wanted dates, exclusive.
    std::optional<platform::Instant> to;
    /// One tag name, trimmed.
    std::optional<std::string> tag;
    /// Index of the first recording wanted, from the list cursor.
    std::int64_t offset = 0;
    /// Page size, always within 1 to 50.
    std::int64_t limit = 20;

    static constexpr std::string_view dateError = "from_date and to_date must be YYYY-MM-DD or ISO 8601.";
    static constexpr std::string_view cursorError =
        "That cursor isn't valid. Call list_recordings without a cursor to start again.";

    /// `arguments` is nullptr when absent; keys of the wrong type are ignored, except a cursor,
    /// which is refused, as are dates that read as none. Throws ToolError.
    static ListArguments parse(const JSONValue* arguments, std::string_view timeZoneID);

    /// The first instant of a "YYYY-MM-DD" day in the calendar; absent for a day it does not have.
    static std::optional<platform::Instant> parseDay(std::string_view text, const platform::DateSettings& calendar);
    /// An RFC 3339 date-time with its own offset, or a local "yyyy-MM-dd'T'HH:mm[:ss[.SSS]]" in the
    /// time zone.
    static std::optional<platform::Instant> parseDateTime(std::string_view text, std::string_view timeZoneID);
    /// "o" and 1 to 6 ASCII digits: the offset it names.
    static std::optional<std::int64_t> parseCursor(std::string_view text);

    /// The library query with the same fields.
    MCPRecordingQuery query() const;

    friend bool operator==(const ListArguments&, const ListArguments&) = default;
};

}  // namespace voxwell::mcp
