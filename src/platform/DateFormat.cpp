#include "platform/DateFormat.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace voxwell::platform {

namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw DateFormatError(std::string(what) + ": " + u_errorName(status));
}

// ICU's UDate; a NaN instant counts as the epoch and far instants are brought within the range
// every ICU calendar can compute (about ±5.8 million years), so no conversion inside ICU overflows.
UDate toUDate(Instant instant) {
    const double ms = instant.udateMilliseconds();
    if (std::isnan(ms)) return 0;
    constexpr double limit = 1.8e17;
    return std::clamp(ms, -limit, limit);
}

const std::set<std::string>& knownCalendars() {
    static const std::set<std::string> calendars = [] {
        std::set<std::string> out;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::StringEnumeration> values(
            icu::Calendar::getKeywordValuesForLocale("calendar", icu::Locale::getRoot(), false, status));
        if (U_SUCCESS(status) && values) {
            while (const char* value = values->next(nullptr, status)) {
                if (U_FAILURE(status)) break;
                out.insert(value);
            }
        }
        return out;
    }();
    return calendars;
}

icu::Locale makeLocale(const DateSettings& settings) {
    icu::Locale locale(settings.localeID.c_str());
    if (locale.isBogus()) throw DateFormatError("unknown locale: " + settings.localeID);
    if (!settings.calendarID.empty()) {
        if (!knownCalendars().contains(settings.calendarID)) {
            throw DateFormatError("unknown calendar: " + settings.calendarID);
        }
        UErrorCode status = U_ZERO_ERROR;
        locale.setKeywordValue("calendar", settings.calendarID.c_str(), status);
        check(status, "calendar");
    }
    return locale;
}

std::unique_ptr<icu::TimeZone> makeTimeZone(const DateSettings& settings) {
    // ICU answers an unknown id with the "Etc/Unknown" zone (GMT) rather than an error.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(settings.timeZoneID)));
    icu::UnicodeString id;
    if (!zone || (zone->getID(id) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID) &&
                  settings.timeZoneID != UCAL_UNKNOWN_ZONE_ID)) {
        throw DateFormatError("unknown time zone: " + settings.timeZoneID);
    }
    return zone;
}

std::unique_ptr<icu::Calendar> makeCalendar(const DateSettings& settings) {
    const icu::Locale locale = makeLocale(settings);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(makeTimeZone(settings).release(), locale, status));
    check(status, "calendar");
    // A repeated midnight starts its day at the first one; a skipped one at the change.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return calendar;
}

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const icu::UnicodeString& pattern,
                                                     const DateSettings& settings) {
    const icu::Locale locale = makeLocale(settings);
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    check(status, "date pattern");
    formatter->adoptTimeZone(makeTimeZone(settings).release());
    return formatter;
}

icu::DateFormat::EStyle icuStyle(DateFormat::Style style) {
    switch (style) {
        case DateFormat::Style::none: return icu::DateFormat::kNone;
        case DateFormat::Style::shortStyle: return icu::DateFormat::kShort;
        case DateFormat::Style::mediumStyle: return icu::DateFormat::kMedium;
        case DateFormat::Style::longStyle: return icu::DateFormat::kLong;
        case DateFormat::Style::fullStyle: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

bool fitsCalendar(std::int64_t value, std::int64_t limit) { return value >= -limit && value <= limit; }

}  // namespace

namespace DateFormat {

std::string format(Instant instant, std::string_view pattern, const DateSettings& settings) {
    const auto formatter = makeFormatter(unicode(pattern), settings);
    icu::UnicodeString out;
    formatter->format(toUDate(instant), out);
    return utf8(out);
}

std::string formatSkeleton(Instant instant, std::string_view skeleton, const DateSettings& settings) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(makeLocale(settings), status));
    check(status, "date skeleton");
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    check(status, "date skeleton");
    const auto formatter = makeFormatter(pattern, settings);
    icu::UnicodeString out;
    formatter->format(toUDate(instant), out);
    return utf8(out);
}

std::string formatStyle(Instant instant, Style dateStyle, Style timeStyle, const DateSettings& settings) {
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), makeLocale(settings)));
    if (!formatter) throw DateFormatError("date style");
    formatter->adoptTimeZone(makeTimeZone(settings).release());
    icu::UnicodeString out;
    formatter->format(toUDate(instant), out);
    return utf8(out);
}

std::optional<Instant> parse(std::string_view text, std::string_view pattern, const DateSettings& settings) {
    const auto formatter = makeFormatter(unicode(pattern), settings);
    formatter->setLenient(false);
    const icu::UnicodeString input = unicode(text);
    icu::ParsePosition position(0);
    const UDate date = formatter->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Instant::fromUDateMilliseconds(date);
}

}  // namespace DateFormat

namespace CalendarMath {

CalendarFields fields(Instant instant, const DateSettings& settings) {
    const auto calendar = makeCalendar(settings);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(instant), status);
    check(status, "calendar");
    const auto get = [&](UCalendarDateFields field) { return calendar->get(field, status); };
    CalendarFields out;
    out.era = get(UCAL_ERA);
    out.year = get(UCAL_YEAR);
    out.month = get(UCAL_MONTH) + 1;
    out.day = get(UCAL_DATE);
    out.hour = get(UCAL_HOUR_OF_DAY);
    out.minute = get(UCAL_MINUTE);
    out.second = get(UCAL_SECOND);
    out.millisecond = get(UCAL_MILLISECOND);
    out.weekday = get(UCAL_DAY_OF_WEEK);
    check(status, "calendar");
    return out;
}

std::optional<Instant> instant(std::int32_t year, std::int32_t month, std::int32_t day,
                               const DateSettings& settings, std::int32_t hour, std::int32_t minute,
                               std::int32_t second) {
    // Bounds well inside what the calendar's 32-bit day arithmetic can add up without overflow.
    if (!fitsCalendar(year, 1'000'000) || !fitsCalendar(month, 10'000'000) ||
        !fitsCalendar(day, 100'000'000) || !fitsCalendar(hour, 100'000'000) ||
        !fitsCalendar(minute, 100'000'000) || !fitsCalendar(second, 100'000'000)) {
        return std::nullopt;
    }
    const auto calendar = makeCalendar(settings);
    calendar->clear();
    calendar->set(year, month - 1, day, hour, minute, second);
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Instant::fromUDateMilliseconds(date);
}

Instant startOfDay(Instant instant, const DateSettings& settings) {
    const auto calendar = makeCalendar(settings);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(instant), status);
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    const UDate date = calendar->getTime(status);
    check(status, "calendar");
    return Instant::fromUDateMilliseconds(date);
}

std::optional<Instant> addingDays(Instant instant, std::int32_t days, const DateSettings& settings) {
    const auto calendar = makeCalendar(settings);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(instant), status);
    calendar->add(UCAL_DATE, days, status);
    const UDate date = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Instant::fromUDateMilliseconds(date);
}

}  // namespace CalendarMath

}  // namespace voxwell::platform
