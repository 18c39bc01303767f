// Dates rendered, read and taken apart in an explicit locale, calendar and time zone (ICU), so no
// result depends on the machine's own TZ or locale. Formatters and calendars are kept per thread
// for reuse and never shared between threads: any thread may call these functions.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Instant.h"

namespace voxwell::platform {

/// Where a date is read or shown.
struct DateSettings {
    /// A locale id such as "en_GB" or "de-CH".
    std::string localeID;
    /// A time-zone id such as "Europe/London", "UTC" or "GMT+02:00", or the host's rule id that
    /// currentDateSettings gives for a POSIX TZ rule.
    std::string timeZoneID;
    /// A CLDR calendar type such as "gregorian" or "japanese"; empty takes the locale's own.
    std::string calendarID = "gregorian";
};

/// A time zone or calendar id that names none, or a pattern or skeleton the formatter refuses.
struct DateFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// NaN instants are shown and taken apart as the epoch, and instants beyond the calendar's range
/// as its ends, so every instant has a defined result.
namespace DateFormat {

enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };

/// With a CLDR pattern such as "EEE d MMM yyyy".
std::string format(Instant instant, std::string_view pattern, const DateSettings& settings);
/// With the locale's best pattern for a skeleton such as "yMMMd" or "jm".
std::string formatSkeleton(Instant instant, std::string_view skeleton, const DateSettings& settings);
/// With the locale's own date and time styles (Style::none leaves that half out).
std::string formatStyle(Instant instant, Style dateStyle, Style timeStyle, const DateSettings& settings);

/// Reads the whole text with a pattern, strictly: no lenient parsing, no field rolled over
/// (a 30 February is refused), nothing left over. Absent when the text does not match.
std::optional<Instant> parse(std::string_view text, std::string_view pattern,
                             const DateSettings& settings);

enum class Fraction { refused, allowed };
/// The internet date-time form "YYYY-MM-DDTHH:MM:SS" with its zone, "Z" or a sign, hours, ":"
/// and minutes; with Fraction::allowed also with "." and digits before the zone. Read strictly
/// (two-digit fields, no roll-over, nothing around it); absent for anything else.
std::optional<Instant> parseInternetDateTime(std::string_view text, Fraction fraction);

}  // namespace DateFormat

/// Calendar fields of an instant, the way the calendar counts them.
struct CalendarFields {
    std::int32_t era = 0;
    std::int32_t year = 0;   // year within the era
    std::int32_t month = 0;  // 1 ... 12 (13 in calendars with a leap month)
    std::int32_t day = 0;    // day of the month, from 1
    std::int32_t hour = 0;   // 0 ... 23
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    std::int32_t weekday = 0;  // 1 is Sunday ... 7 Saturday
    friend bool operator==(const CalendarFields&, const CalendarFields&) = default;
};

/// Calendar arithmetic in a calendar and time zone; the locale only decides week rules.
namespace CalendarMath {

CalendarFields fields(Instant instant, const DateSettings& settings);

/// The instant of a year, month and day (and optional clock time) of the current era, read
/// leniently the way calendars do (month 13 rolls into the next year): callers that must refuse
/// such dates compare fields() of the result with what they asked for. Absent when the calendar
/// cannot make an instant.
std::optional<Instant> instant(std::int32_t year, std::int32_t month, std::int32_t day,
                               const DateSettings& settings, std::int32_t hour = 0,
                               std::int32_t minute = 0, std::int32_t second = 0);

/// The first instant of the day that holds this instant (not always midnight: some time zones
/// skip it on a daylight-saving change).
Instant startOfDay(Instant instant, const DateSettings& settings);

/// The instant a number of calendar days later (or earlier), keeping the wall-clock time where
/// it exists, so a day of 23 or 25 hours is honoured. Absent when the calendar cannot add them.
std::optional<Instant> addingDays(Instant instant, std::int32_t days, const DateSettings& settings);

}  // namespace CalendarMath

}  // namespace voxwell::platform
