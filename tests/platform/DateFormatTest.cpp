/*
 * Checks that dates are formatted, parsed and computed by the zone, locale and calendar passed in,
 * not by those of the machine. The fixture sets a foreign environment around each of its tests,
 * and the shared settings and the two spring changes give the instants whose local times are
 * worked out by hand. The first tests take formatting, parsing and calendar arithmetic one at a
 * time; a later one repeats calls in rounds, since results must not depend on earlier calls. The
 * last test reads internet timestamps, which carry their own offset, and does without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/DateFormat.h"

namespace voxwell::platform {
namespace {

// The spring changes of 2026 (epoch seconds from python3 datetime): Europe/London moves from 01:00
// GMT to 02:00 BST, America/New_York from 02:00 EST to 03:00 EDT.
constexpr double londonSpringChange = 1774746000;  // 2026-03-29T01:00:00Z
constexpr double newYorkSpringChange = 1772953200;  // 2026-03-08T07:00:00Z (02:00 EST)

// Shared by reference or copy throughout the tests; the calendar is left at its default, which
// counts Gregorian years.
const DateSettings london{"en_GB", "Europe/London"};
const DateSettings newYork{"en_US", "America/New_York"};
const DateSettings utc{"en_US_POSIX", "UTC"};

// The results must not depend on the machine's own time zone or locale: run under odd ones, and
// put back what was there for the other tests of this binary.
class DateFormatTest : public testing::Test {
protected:
    void SetUp() override {
        for (auto& [name, value, saved] : environment_) {
            // The old value is copied into a string before setenv runs, because the pointer from
            // getenv may not survive the change.
            if (const char* old = std::getenv(name)) saved = old;
            setenv(name, value, 1);
        }
        // Makes the C library take up the new TZ; setting the variable alone does not promise
        // that.
        tzset();
    }
    void TearDown() override {
        for (auto& [name, value, saved] : environment_) {
            // A variable that was not set before is removed again rather than left empty, as the
            // two can mean different things to later tests.
            if (saved) {
                setenv(name, saved->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
        tzset();
    }

private:
    struct Variable {
        const char* name;
        const char* value;
        // Empty when the variable was not set. Each test gets a new fixture object, so nothing is
        // carried over from the one before.
        std::optional<std::string> saved;
    };
    // Kiritimati is 14 hours ahead of UTC and the locale is French, so a leak from the environment
    // would show as a wrong hour, date or language.
    Variable environment_[3] = {{"TZ", "Pacific/Kiritimati", {}}, {"LANG", "fr_FR.UTF-8", {}}, {"LC_ALL", "fr_FR.UTF-8", {}}};
};

TEST_F(DateFormatTest, FormatsAcrossADaylightSavingChange) {
    const struct {
        const char* name;
        const DateSettings& settings;
        double seconds;
        const char* text;
    } cases[] = {
        {"London before", london, londonSpringChange - 1800, "2026-03-29 00:30 GMT"},
        {"London after", london, londonSpringChange + 1800, "2026-03-29 02:30 BST"},
        {"New York before", newYork, newYorkSpringChange - 1800, "2026-03-08 01:30 EST"},
        {"New York after", newYork, newYorkSpringChange + 1800, "2026-03-08 03:30 EDT"},
        {"UTC", utc, londonSpringChange, "2026-03-29 01:00 UTC"},
    };
    // Each pair of instants is one hour apart but reads two hours apart: London goes from 00:30 to
    // 02:30, as the clock skips from 01:00 to 02:00 in between.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateFormat::format(Instant{c.seconds}, "yyyy-MM-dd HH:mm zzz", c.settings), c.text);
    }
}

TEST_F(DateFormatTest, UsesTheGivenLocaleCalendarSkeletonAndStyles) {
    // This one instant is 01:00 UTC on Sunday 29 March 2026, which the lines below show in
    // different zones and calendars.
    const Instant instant{londonSpringChange};
    EXPECT_EQ(DateFormat::format(instant, "EEEE d MMMM", {"de_DE", "Europe/Berlin"}), "Sonntag 29 M\u00E4rz");
    // Reiwa 1 is 2019, so 2026 is year 8 of the era.
    EXPECT_EQ(DateFormat::format(instant, "G y", {"en_US", "Asia/Tokyo", "japanese"}), "Reiwa 8");
    EXPECT_EQ(DateFormat::format(instant, "y", {"th_TH", "Asia/Bangkok", ""}), "2569");  // the locale's Buddhist calendar
    EXPECT_EQ(DateFormat::format(instant, "y", {"th_TH", "Asia/Bangkok"}), "2026");
    // 01:00 UTC is 21:00 the evening before in New York, hence the 28th.
    EXPECT_EQ(DateFormat::formatSkeleton(instant, "yMMMd", newYork), "Mar 28, 2026");
    EXPECT_EQ(DateFormat::formatStyle(instant, DateFormat::Style::shortStyle, DateFormat::Style::none, london), "29/03/2026");
    // The moment of the change already counts as summer time, so the clock reads 02:00, not 01:00.
    EXPECT_EQ(DateFormat::formatStyle(instant, DateFormat::Style::none, DateFormat::Style::shortStyle, london), "02:00");
}

// A mistyped id must throw rather than yield a date in some other zone or calendar, which would
// look right and be wrong.
TEST_F(DateFormatTest, RefusesUnknownZonesAndCalendars) {
    EXPECT_THROW(DateFormat::format(Instant{0}, "y", {"en_US", "Mars/Olympus_Mons"}), DateFormatError);
    EXPECT_THROW(DateFormat::format(Instant{0}, "y", {"en_US", "UTC", "martian"}), DateFormatError);
    EXPECT_THROW(CalendarMath::fields(Instant{0}, {"en_US", ""}), DateFormatError);
    // A zone may also be a plain offset: the epoch, midnight UTC, reads 05:30 there.
    EXPECT_EQ(DateFormat::format(Instant{0}, "HH:mm", {"en_US", "GMT+05:30"}), "05:30");
}

TEST_F(DateFormatTest, NonFiniteAndFarInstantsHaveDefinedResults) {
    // NaN is taken as the epoch.
    EXPECT_EQ(DateFormat::format(Instant{std::nan("")}, "yyyy-MM-dd HH:mm", utc), "1970-01-01 00:00");
    // For infinite and far instants the exact text is left open; the calls only have to return
    // something.
    EXPECT_FALSE(DateFormat::format(Instant{std::numeric_limits<double>::infinity()}, "y", utc).empty());
    EXPECT_FALSE(DateFormat::format(Instant{-1e300}, "y", utc).empty());
    EXPECT_EQ(CalendarMath::fields(Instant{std::nan("")}, utc).year, 1970);
    (void)CalendarMath::startOfDay(Instant{std::numeric_limits<double>::infinity()}, utc);
}

TEST_F(DateFormatTest, ParsesStrictlyAndWhole) {
    // Takes only the zone from settings and fixes the locale, so the digits are read the same way
    // in each call.
    const auto day = [](const char* text, const DateSettings& settings) {
        return DateFormat::parse(text, "yyyy-MM-dd", {"en_US_POSIX", settings.timeZoneID});
    };
    ASSERT_TRUE(day("2025-03-04", utc));
    EXPECT_EQ(day("2025-03-04", utc)->secondsSince1970, 1741046400);
    // Midnight in New York comes five hours after midnight UTC, as 4 March is still standard time
    // there.
    EXPECT_EQ(day("2025-03-04", newYork)->secondsSince1970, 1741046400 + 5 * 3600);
    // A lenient reader would roll 30 February into March and stop happily before the trailing x or
    // space; both must be refused.
    for (const char* bad : {"2025-02-30", "2025-13-01", "2025-03-04x", "2025-03", "", "word", "2025-03-04 "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(day(bad, utc));
    }
    // Like the platform formatter, the reader skips white space before a number.
    EXPECT_TRUE(day(" 2025-03-04", utc));
    // 02:30 is the first half hour after the skipped one in London and, at one hour ahead, equals
    // 01:30 UTC.
    EXPECT_EQ(DateFormat::parse("2026-03-29T02:30", "yyyy-MM-dd'T'HH:mm", london)->secondsSince1970,
              londonSpringChange + 1800);
}

TEST_F(DateFormatTest, CalendarFieldsInTheGivenZone) {
    const CalendarFields fields = CalendarMath::fields(Instant{londonSpringChange + 1800}, london);
    EXPECT_EQ(fields, (CalendarFields{1, 2026, 3, 29, 2, 30, 0, 0, 1}));
    // The same instant, 01:30 UTC, is 21:30 on the 28th in New York, so hour and day both have to
    // follow the zone.
    EXPECT_EQ(CalendarMath::fields(Instant{londonSpringChange + 1800}, newYork).hour, 21);
    EXPECT_EQ(CalendarMath::fields(Instant{londonSpringChange + 1800}, newYork).day, 28);
}

TEST_F(DateFormatTest, DaysOfTwentyThreeHoursAreHonoured) {
    // Starts from 03:00 summer time, so finding midnight means going back across the change: two
    // hours of elapsed time, not three.
    const Instant start = CalendarMath::startOfDay(Instant{londonSpringChange + 3600}, london);
    EXPECT_EQ(start.secondsSince1970, londonSpringChange - 3600);  // midnight GMT
    const auto next = CalendarMath::addingDays(start, 1, london);
    ASSERT_TRUE(next);
    // The next midnight is in summer time, so it comes 23 hours later. Adding 24 hours of seconds
    // instead would land on 01:00.
    EXPECT_EQ(next->timeIntervalSince(start), 23 * 3600);
    EXPECT_EQ(CalendarMath::addingDays(*next, -1, london), start);

    const auto midnight = CalendarMath::instant(2026, 3, 8, newYork);
    ASSERT_TRUE(midnight);
    // Midnight is still standard time, two hours before the change at 02:00.
    EXPECT_EQ(midnight->secondsSince1970, newYorkSpringChange - 2 * 3600);
    // 02:30 does not exist that night in New York; it resolves to a time after the change.
    EXPECT_GE(CalendarMath::instant(2026, 3, 8, newYork, 2, 30)->secondsSince1970, newYorkSpringChange);
}

TEST_F(DateFormatTest, InstantFromFieldsRollsOverLikeACalendar) {
    // 2025 has 28 days in February, so day 30 runs over to 2 March. The parser refuses the same
    // date; building from numbers accepts it.
    const auto rolled = CalendarMath::instant(2025, 2, 30, utc);
    ASSERT_TRUE(rolled);
    const CalendarFields fields = CalendarMath::fields(*rolled, utc);
    EXPECT_EQ(fields.month, 3);
    EXPECT_EQ(fields.day, 2);
    // Extreme values in the year, month or day must give nothing rather than a wrapped-around
    // date.
    EXPECT_FALSE(CalendarMath::instant(std::numeric_limits<std::int32_t>::min(), 1, 1, utc));
    EXPECT_FALSE(CalendarMath::instant(2025, std::numeric_limits<std::int32_t>::min(), 1, utc));
    EXPECT_FALSE(CalendarMath::instant(2025, 1, std::numeric_limits<std::int32_t>::max(), utc));
}

// Formatters and calendars are kept between calls; a kept one must answer as a new one would,
// whatever was asked of it before, and after being pushed out by many others.
TEST_F(DateFormatTest, RepeatedCallsAnswerAsTheFirst) {
    const char* const zones[] = {"UTC", "Europe/London", "Europe/Paris", "Europe/Berlin", "Europe/Moscow",
                                 "Asia/Tokyo", "Asia/Kolkata", "Asia/Kathmandu", "Australia/Sydney",
                                 "Australia/Adelaide", "Pacific/Auckland", "Pacific/Chatham", "America/New_York",
                                 "America/Chicago", "America/Denver", "America/Los_Angeles", "America/St_Johns",
                                 "America/Sao_Paulo", "Africa/Cairo", "Asia/Tehran"};
    // The fraction makes the .SSS part of the pattern print something other than zeros.
    const Instant instant{londonSpringChange + 12345.678};
    std::vector<std::string> first;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < std::size(zones); ++i) {
            const DateSettings settings{"en_GB", zones[i]};
            const std::string text = DateFormat::format(instant, "yyyy-MM-dd HH:mm:ss.SSS xxxxx VV", settings) + " " +
                                     DateFormat::formatSkeleton(instant, "yMMMdjm", settings) + " " +
                                     DateFormat::formatStyle(instant, DateFormat::Style::fullStyle,
                                                             DateFormat::Style::longStyle, settings);
            // The first round records what each zone gives; the next two must match it, after the
            // other zones have been asked in between.
            if (round == 0) {
                first.push_back(text);
            } else {
                SCOPED_TRACE(zones[i]);
                EXPECT_EQ(text, first[i]);
            }
        }
    }
    // Each text contains its zone id through VV, so all must differ. Formatters mixed up between
    // zones would give repeats, which the rounds alone might not show, being wrong in the same way
    // each time.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), std::size(zones));
    // A pattern first used to format still parses strictly, and a refused id is refused every time.
    EXPECT_EQ(DateFormat::format(Instant{0}, "yyyy-MM-dd", utc), "1970-01-01");
    // The line above used this pattern to format; reading with it must still refuse 30 February.
    EXPECT_FALSE(DateFormat::parse("2025-02-30", "yyyy-MM-dd", utc));
    // The second round makes sure that a refused id does not leave something behind that a later
    // call accepts.
    for (int round = 0; round < 2; ++round) {
        EXPECT_THROW(DateFormat::format(Instant{0}, "y", {"en_US", "Mars/Olympus_Mons"}), DateFormatError);
    }
    // A calendar left by a failed or partial computation starts afresh.
    EXPECT_FALSE(CalendarMath::instant(2025, 1, std::numeric_limits<std::int32_t>::max(), london));
    (void)CalendarMath::addingDays(Instant{1e300}, std::numeric_limits<std::int32_t>::max(), london);
    const auto day = CalendarMath::instant(2026, 3, 29, london, 12);
    ASSERT_TRUE(day);
    // Noon in summer time is 11:00 UTC, ten hours after the change at 01:00 UTC. A field left over
    // from the extreme calls above would shift it.
    EXPECT_EQ(day->secondsSince1970, londonSpringChange + 10 * 3600);
    EXPECT_EQ(CalendarMath::startOfDay(*day, london).secondsSince1970, londonSpringChange - 3600);
    EXPECT_EQ(CalendarMath::fields(*day, london), (CalendarFields{1, 2026, 3, 29, 12, 0, 0, 0, 1}));
}

TEST(DateFormat, InternetDateTimeIsReadStrictly) {
    using enum DateFormat::Fraction;
    struct Case {
        std::string_view text;
        DateFormat::Fraction fraction;
        // Empty means the text must be refused.
        std::optional<double> seconds;  // date -u -d <text> +%s (fractions added by hand)
    };
    // The first three rows are one moment: 04:34:05 less 1:30, and 23:04:05 plus 4:00 on the day
    // before, both give 03:04:05 UTC. The refused rows mostly change one detail each, among them a
    // leading space, which the pattern parser above accepts before a number.
    const Case cases[] = {
        {"2026-01-02T03:04:05Z", refused, 1767323045},
        {"2026-01-02T04:34:05+01:30", refused, 1767323045},
        {"2026-01-01T23:04:05-04:00", refused, 1767323045},
        {"2026-01-02T03:04:05.250Z", allowed, 1767323045.25},
        {"2026-01-02T03:04:05.250Z", refused, std::nullopt},
        {"2026-01-02T03:04:05.Z", allowed, std::nullopt},
        {"2026-01-02T03:04:05", refused, std::nullopt},
        {"2026-01-02T03:04:05+0100", refused, std::nullopt},
        {"2026-1-02T03:04:05Z", refused, std::nullopt},
        {"2026-02-30T03:04:05Z", refused, std::nullopt},
        {"2026-01-02 03:04:05Z", refused, std::nullopt},
        {" 2026-01-02T03:04:05Z", refused, std::nullopt},
        {"2026-01-02T03:04:05Zx", refused, std::nullopt},
        {"2026-01-02T24:04:05Z", refused, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto instant = DateFormat::parseInternetDateTime(c.text, c.fraction);
        // Stops the test on a mismatch, so the expected value below is read only when there is
        // one.
        ASSERT_EQ(instant.has_value(), c.seconds.has_value());
        if (instant) {
            // Exact equality works for the fraction too, since .25 has an exact binary form.
            EXPECT_EQ(instant->secondsSince1970, *c.seconds);
        }
    }
}

}  // namespace
}  // namespace voxwell::platform
