/*
 * Formats and parses dates and does calendar arithmetic with ICU, under the locale, time zone and
 * calendar of a DateSettings. Each public function asks a per-thread cache for a formatter or
 * calendar matching its settings, and the make functions build one on a miss. Instants enter ICU
 * through toUDate, and text crosses between UTF-8 and ICU's UTF-16 at the edges. Settings that ICU
 * cannot honour throw DateFormatError, whereas text that does not parse and dates that cannot be
 * computed give an empty optional.
 */
#include "platform/DateFormat.h"

#include "platform/HostTimeZone.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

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
    // ICU's warnings, such as falling back to a parent locale, are not failures and pass.
    if (U_FAILURE(status)) throw DateFormatError(std::string(what) + ": " + u_errorName(status));
}

// ICU's UDate; a NaN instant counts as the epoch and far instants are brought within the range
// every ICU calendar can compute (about ±5.8 million years), so no conversion inside ICU overflows.
UDate toUDate(Instant instant) {
    const double ms = instant.udateMilliseconds();
    // Tested before the clamp, which would hand a NaN back unchanged.
    if (std::isnan(ms)) return 0;
    constexpr double limit = 1.8e17;
    return std::clamp(ms, -limit, limit);
}

const std::set<std::string>& knownCalendars() {
    // ICU is asked once per process. If the list cannot be had, the set stays empty and every
    // explicitly named calendar is refused.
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
    // An empty calendarID leaves the choice to the locale, for example the Buddhist calendar for
    // th_TH. A given one replaces any calendar keyword already in the locale ID. The name is
    // looked up first because setting the keyword does not check that such a calendar exists.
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
    // Host-rule ids never reach ICU's own lookup: if the host zone cannot be made, the call
    // throws.
    if (isHostRuleZoneID(settings.timeZoneID)) {
        if (auto zone = hostRuleTimeZone(settings.timeZoneID)) return zone;
        throw DateFormatError("unknown time zone: " + settings.timeZoneID);
    }
    // ICU answers an unknown id with the "Etc/Unknown" zone (GMT) rather than an error.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(settings.timeZoneID)));
    // The zone's own id tells a failed lookup from a real one. A caller who asks for "Etc/Unknown"
    // by name still gets it.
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
    // createInstance takes ownership of the zone, hence the release.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(makeTimeZone(settings).release(), locale, status));
    check(status, "calendar");
    // A repeated midnight starts its day at the first one; a skipped one at the change.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // These options also decide clock times given to CalendarMath::instant. Where clocks jump from
    // 02:00 to 03:00, 02:30 becomes 03:00; where 01:30 occurs twice, the first is taken.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return calendar;
}

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const icu::UnicodeString& pattern,
                                                     const DateSettings& settings) {
    const icu::Locale locale = makeLocale(settings);
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    check(status, "date pattern");
    // Replaces the process's default zone, which a new formatter starts with. The formatter owns
    // the zone from here on.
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

// Building an ICU formatter or calendar loads locale data and zone rules and takes ICU's global
// locks, far dearer than using one; page texts format many dates per request. So each thread keeps
// the few it used last (ICU formatters and calendars must not be shared between threads). Only
// objects built without error are kept, so a bad id still throws on every call. Every use resets
// what it reads (format and parse work on a copy of the calendar, calendars are set anew), so a
// kept object gives the same result as a new one.
template <typename Object>
class RecentCache {
public:
    // Finds the object for this key or builds it with make, and moves it to the front. The
    // reference survives the shifting of entries, since each entry owns its object by pointer, but
    // ends when the object is evicted. Use it at once and do not store it.
    template <typename Make>
    Object& get(int kind, std::string_view text, const DateSettings& settings, Make&& make) {
        const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
            return entry.key.kind == kind && entry.key.text == text && entry.key.localeID == settings.localeID &&
                   entry.key.timeZoneID == settings.timeZoneID && entry.key.calendarID == settings.calendarID;
        });
        if (found != entries_.end()) {
            // Brings the hit to the front and keeps the order of the rest: with A B C D, a hit on
            // C gives C A B D.
            std::rotate(entries_.begin(), found, found + 1);
            return *entries_.front().object;
        }
        // Built before anything is evicted, so a make that throws leaves the cache as it was.
        std::unique_ptr<Object> made = make();
        if (entries_.size() >= capacity) entries_.pop_back();
        entries_.insert(entries_.begin(),
                        Entry{Key{kind, std::string(text), settings.localeID, settings.timeZoneID, settings.calendarID},
                              std::move(made)});
        return *entries_.front().object;
    }

private:
    // Small enough that a linear search costs little beside building an object.
    static constexpr std::size_t capacity = 16;
    struct Key {
        int kind = 0;
        std::string text;  // pattern, skeleton or styles
        std::string localeID;
        std::string timeZoneID;
        std::string calendarID;
    };
    struct Entry {
        Key key;
        std::unique_ptr<Object> object;
    };
    std::vector<Entry> entries_;  // most recently used first
};

// Part of the cache key, because the same text can need different objects: a pattern's parser is
// strict where its formatter is not, and a skeleton is not used as a pattern directly.
enum FormatterKind { patternFormat, patternParse, skeletonFormat, styleFormat };

RecentCache<icu::DateFormat>& formatters() {
    thread_local RecentCache<icu::DateFormat> cache;
    return cache;
}

template <typename Make>
icu::DateFormat& cachedFormatter(FormatterKind kind, std::string_view text, const DateSettings& settings,
                                 Make&& make) {
    return formatters().get(kind, text, settings, std::forward<Make>(make));
}

// The thread's calendar for these settings, still holding whatever the last call left in it. Every
// user must begin with setTime or clear.
icu::Calendar& cachedCalendar(const DateSettings& settings) {
    thread_local RecentCache<icu::Calendar> calendars;
    return calendars.get(0, {}, settings, [&] { return makeCalendar(settings); });
}

std::string formatted(const icu::DateFormat& formatter, Instant instant) {
    icu::UnicodeString out;
    formatter.format(toUDate(instant), out);
    return utf8(out);
}

// Digits at the shape's 'd' and the shape's other bytes exactly.
bool matchesShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // Only ASCII digits pass, so digits of other scripts, which ICU would read, are refused.
        if (shape[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != shape[i]) return false;
    }
    return true;
}

// The formatter alone is looser (one-digit fields, longer years, a space before the offset,
// "+0530"), so the shape is checked first.
bool isInternetDateTime(std::string_view text, DateFormat::Fraction fraction) {
    // 19 bytes of date and time and at least one of offset. This is also what lets
    // parseInternetDateTime read text[19].
    if (text.size() < 20 || !matchesShape(text.substr(0, 19), "dddd-dd-ddTdd:dd:dd")) return false;
    std::string_view rest = text.substr(19);
    if (rest.starts_with('.')) {
        if (fraction == DateFormat::Fraction::refused) return false;
        // The search starts after the point. For ".123Z" it finds 4 and "Z" remains; 1 means a
        // point without digits, and npos means that no offset follows.
        const std::size_t digits = rest.find_first_not_of("0123456789", 1);
        if (digits == 1 || digits == std::string_view::npos) return false;
        rest.remove_prefix(digits);
    }
    // Only the form is settled here. Values such as month 13 are left to the strict parse.
    return rest == "Z" || ((rest.starts_with('+') || rest.starts_with('-')) && matchesShape(rest.substr(1), "dd:dd"));
}

}  // namespace

namespace DateFormat {

std::string format(Instant instant, std::string_view pattern, const DateSettings& settings) {
    // The lambda runs only on a miss and before this call returns, so capturing by reference is
    // enough.
    const icu::DateFormat& formatter = cachedFormatter(patternFormat, pattern, settings, [&] {
        return std::unique_ptr<icu::DateFormat>(makeFormatter(unicode(pattern), settings));
    });
    return formatted(formatter, instant);
}

std::string formatSkeleton(Instant instant, std::string_view skeleton, const DateSettings& settings) {
    const icu::DateFormat& formatter = cachedFormatter(skeletonFormat, skeleton, settings, [&] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(makeLocale(settings), status));
        check(status, "date skeleton");
        // A skeleton names the wanted fields, and the locale decides order and punctuation:
        // "yMMMd" becomes "MMM d, y" for en_US and "d. MMM y" for de_DE. Only the finished
        // formatter is cached, so the generator is needed on a miss alone.
        const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
        check(status, "date skeleton");
        return std::unique_ptr<icu::DateFormat>(makeFormatter(pattern, settings));
    });
    return formatted(formatter, instant);
}

std::string formatStyle(Instant instant, Style dateStyle, Style timeStyle, const DateSettings& settings) {
    // One character per style, date first, forms the cache key. The array has no terminator, so
    // its length is passed explicitly.
    const char styles[] = {static_cast<char>('0' + static_cast<int>(dateStyle)),
                           static_cast<char>('0' + static_cast<int>(timeStyle))};
    const icu::DateFormat& formatter =
        cachedFormatter(styleFormat, std::string_view(styles, sizeof styles), settings, [&] {
            std::unique_ptr<icu::DateFormat> made(icu::DateFormat::createDateTimeInstance(
                icuStyle(dateStyle), icuStyle(timeStyle), makeLocale(settings)));
            // This factory has no status argument and reports failure by a null result.
            if (!made) throw DateFormatError("date style");
            made->adoptTimeZone(makeTimeZone(settings).release());
            return made;
        });
    return formatted(formatter, instant);
}

std::optional<Instant> parse(std::string_view text, std::string_view pattern, const DateSettings& settings) {
    const icu::DateFormat& formatter = cachedFormatter(patternParse, pattern, settings, [&] {
        std::unique_ptr<icu::DateFormat> made(makeFormatter(unicode(pattern), settings));
        // Otherwise ICU would roll impossible dates over, turning 31 February into a day in March.
        made->setLenient(false);
        return made;
    });
    const icu::UnicodeString input = unicode(text);
    icu::ParsePosition position(0);
    const UDate date = formatter.parse(input, position);
    // ICU stops quietly at the first character the pattern does not cover, so text left over is
    // refused here. The index counts UTF-16 units and is therefore compared with the converted
    // input, not with text.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Instant::fromUDateMilliseconds(date);
}

std::optional<Instant> parseInternetDateTime(std::string_view text, Fraction fraction) {
    if (!isInternetDateTime(text, fraction)) return std::nullopt;
    // Fixed settings keep the result independent of the user's locale and calendar. The zone does
    // not matter to the result, since the shape check guarantees an offset in the text.
    const DateSettings utc{"en_US_POSIX", "UTC", "gregorian"};
    const std::string_view pattern =
        text[19] == '.' ? "yyyy-MM-dd'T'HH:mm:ss.SSSXXX" : "yyyy-MM-dd'T'HH:mm:ssXXX";
    return parse(text, pattern, utc);
}

}  // namespace DateFormat

namespace CalendarMath {

CalendarFields fields(Instant instant, const DateSettings& settings) {
    icu::Calendar* const calendar = &cachedCalendar(settings);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(instant), status);
    check(status, "calendar");
    // Errors collect in the one status. After a failure further ICU calls do nothing, so a single
    // check at the end covers all the reads.
    const auto get = [&](UCalendarDateFields field) { return calendar->get(field, status); };
    CalendarFields out;
    // The year counts within its era: in the Gregorian calendar 1 BC is era 0, year 1, not year 0.
    out.era = get(UCAL_ERA);
    out.year = get(UCAL_YEAR);
    // ICU counts months from 0.
    out.month = get(UCAL_MONTH) + 1;
    out.day = get(UCAL_DATE);
    out.hour = get(UCAL_HOUR_OF_DAY);
    out.minute = get(UCAL_MINUTE);
    out.second = get(UCAL_SECOND);
    out.millisecond = get(UCAL_MILLISECOND);
    // Sunday is 1 and Saturday 7.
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
    icu::Calendar* const calendar = &cachedCalendar(settings);
    // Drops every field of the previous use, milliseconds included, which the set below does not
    // touch.
    calendar->clear();
    // The calendar is lenient, so fields outside their usual range carry over: month 13 of 2024 is
    // January 2025, and day 0 of March is the last day of February.
    calendar->set(year, month - 1, day, hour, minute, second);
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Instant::fromUDateMilliseconds(date);
}

// The first instant of the local day. It is not always 00:00: where clocks jump from 00:00 to
// 01:00, the skipped-time option set in makeCalendar gives 01:00.
Instant startOfDay(Instant instant, const DateSettings& settings) {
    icu::Calendar* const calendar = &cachedCalendar(settings);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(instant), status);
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    // The fields set above are turned into an instant only here, and a failure of setTime is still
    // in the status for the check.
    const UDate date = calendar->getTime(status);
    check(status, "calendar");
    return Instant::fromUDateMilliseconds(date);
}

std::optional<Instant> addingDays(Instant instant, std::int32_t days, const DateSettings& settings) {
    icu::Calendar* const calendar = &cachedCalendar(settings);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(instant), status);
    // Moves by calendar days and keeps the clock time: noon plus one day is the next noon, even if
    // a clock change makes that 23 or 25 hours. Negative counts go back.
    calendar->add(UCAL_DATE, days, status);
    const UDate date = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Instant::fromUDateMilliseconds(date);
}

}  // namespace CalendarMath

}  // namespace voxwell::platform
