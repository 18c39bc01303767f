/*
 * Checks that dates and wall times follow the TZ variable, mostly by comparing them with fixed
 * texts and seconds since 1970. Each test puts TZ values in force through a scoped guard and then
 * calls currentDateSettings(); all but the first go on to format dates or compute instants with
 * the result. The order matters, because TZ belongs to the whole process and goes back to its old
 * value when the guard's scope ends.
 */
#include "platform/UserDateSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using namespace voxwell::platform;

/// Sets TZ for one scope (none unsets it) and puts the old value back after.
class ScopedTZ {
public:
    explicit ScopedTZ(const std::optional<std::string>& value) {
        // getenv returns a pointer into the environment, so the text is copied before set()
        // replaces it. If TZ was unset, saved_ stays empty and the destructor unsets it again.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        set(value);
    }
    ~ScopedTZ() { set(saved_); }

private:
    // tzset() makes the C library take up the new value at once; localtime_r, for one, need not
    // look at TZ again by itself.
    static void set(const std::optional<std::string>& value) {
        if (value) ::setenv("TZ", value->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> saved_;
};

// A leading colon and a zoneinfo directory are not part of the zone's name, so
// ":/usr/share/zoneinfo/Asia/Tokyo" must come out as the ID "Asia/Tokyo".
TEST(UserDateSettingsTest, OlsonNamesStayICUZones) {
    const struct {
        const char* tz;
        const char* id;
    } cases[] = {{"Europe/Berlin", "Europe/Berlin"},
                 {":Europe/Berlin", "Europe/Berlin"},
                 {":/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
                 {"", "UTC"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        const ScopedTZ tz(std::string(c.tz));
        const DateSettings settings = currentDateSettings();
        EXPECT_EQ(settings.timeZoneID, c.id);
        EXPECT_FALSE(settings.localeID.empty());
    }
}

// The offsets the C library gives, across daylight-saving changes and far from now. Each expected
// text was made with coreutils: TZ='<value>' date -d @<instant> +%Y-%m-%dT%H:%M:%S%:z
TEST(UserDateSettingsTest, LocalTimeIsTheCLibrarys) {
    // Two pairs sit one second apart around a change: 1710054000 is 2024-03-10 07:00 UTC, when New
    // York moves its clocks forward, and 1711846800 is 2024-03-31 01:00 UTC, when Berlin does. The
    // first and last values lie in 1938 and at the start of 2100.
    const double instants[] = {-1000000000, 1710053999, 1710054000, 1711846799, 1711846800, 1720000000, 4102444800};
    // expected[i] belongs to instants[i], so both arrays must keep the same length and order.
    // POSIX offsets count westward: "JST-9" is +09:00 and "GMT+5" is -05:00. The 1938 texts cannot
    // be worked out from a rule alone: the EST5EDT rule has -05:00 on that April day, although it
    // falls between the rule's two changes, while America/New_York has -04:00.
    const struct {
        const char* tz;
        const char* expected[7];
    } cases[] = {
        {"UTC0", {"1938-04-24T22:13:20+00:00", "2024-03-10T06:59:59+00:00", "2024-03-10T07:00:00+00:00", "2024-03-31T00:59:59+00:00", "2024-03-31T01:00:00+00:00", "2024-07-03T09:46:40+00:00", "2100-01-01T00:00:00+00:00"}},
        {"JST-9", {"1938-04-25T07:13:20+09:00", "2024-03-10T15:59:59+09:00", "2024-03-10T16:00:00+09:00", "2024-03-31T09:59:59+09:00", "2024-03-31T10:00:00+09:00", "2024-07-03T18:46:40+09:00", "2100-01-01T09:00:00+09:00"}},
        {"GMT+5", {"1938-04-24T17:13:20-05:00", "2024-03-10T01:59:59-05:00", "2024-03-10T02:00:00-05:00", "2024-03-30T19:59:59-05:00", "2024-03-30T20:00:00-05:00", "2024-07-03T04:46:40-05:00", "2099-12-31T19:00:00-05:00"}},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {"1938-04-24T23:13:20+01:00", "2024-03-10T07:59:59+01:00", "2024-03-10T08:00:00+01:00", "2024-03-31T01:59:59+01:00", "2024-03-31T03:00:00+02:00", "2024-07-03T11:46:40+02:00", "2100-01-01T01:00:00+01:00"}},
        {"<+0530>-5:30", {"1938-04-25T03:43:20+05:30", "2024-03-10T12:29:59+05:30", "2024-03-10T12:30:00+05:30", "2024-03-31T06:29:59+05:30", "2024-03-31T06:30:00+05:30", "2024-07-03T15:16:40+05:30", "2100-01-01T05:30:00+05:30"}},
        {"EST5EDT,M3.2.0,M11.1.0", {"1938-04-24T17:13:20-05:00", "2024-03-10T01:59:59-05:00", "2024-03-10T03:00:00-04:00", "2024-03-30T20:59:59-04:00", "2024-03-30T21:00:00-04:00", "2024-07-03T05:46:40-04:00", "2099-12-31T19:00:00-05:00"}},
        {"Europe/Berlin", {"1938-04-24T23:13:20+01:00", "2024-03-10T07:59:59+01:00", "2024-03-10T08:00:00+01:00", "2024-03-31T01:59:59+01:00", "2024-03-31T03:00:00+02:00", "2024-07-03T11:46:40+02:00", "2100-01-01T01:00:00+01:00"}},
        {":Europe/Berlin", {"1938-04-24T23:13:20+01:00", "2024-03-10T07:59:59+01:00", "2024-03-10T08:00:00+01:00", "2024-03-31T01:59:59+01:00", "2024-03-31T03:00:00+02:00", "2024-07-03T11:46:40+02:00", "2100-01-01T01:00:00+01:00"}},
        {"Nowhere/Such", {"1938-04-24T22:13:20+00:00", "2024-03-10T06:59:59+00:00", "2024-03-10T07:00:00+00:00", "2024-03-31T00:59:59+00:00", "2024-03-31T01:00:00+00:00", "2024-07-03T09:46:40+00:00", "2100-01-01T00:00:00+00:00"}},
        {"", {"1938-04-24T22:13:20+00:00", "2024-03-10T06:59:59+00:00", "2024-03-10T07:00:00+00:00", "2024-03-31T00:59:59+00:00", "2024-03-31T01:00:00+00:00", "2024-07-03T09:46:40+00:00", "2100-01-01T00:00:00+00:00"}},
        {":", {"1938-04-24T22:13:20+00:00", "2024-03-10T06:59:59+00:00", "2024-03-10T07:00:00+00:00", "2024-03-31T00:59:59+00:00", "2024-03-31T01:00:00+00:00", "2024-07-03T09:46:40+00:00", "2100-01-01T00:00:00+00:00"}},
        {"garbage!!", {"1938-04-24T22:13:20+00:00", "2024-03-10T06:59:59+00:00", "2024-03-10T07:00:00+00:00", "2024-03-31T00:59:59+00:00", "2024-03-31T01:00:00+00:00", "2024-07-03T09:46:40+00:00", "2100-01-01T00:00:00+00:00"}},
        {"<-03>3", {"1938-04-24T19:13:20-03:00", "2024-03-10T03:59:59-03:00", "2024-03-10T04:00:00-03:00", "2024-03-30T21:59:59-03:00", "2024-03-30T22:00:00-03:00", "2024-07-03T06:46:40-03:00", "2099-12-31T21:00:00-03:00"}},
        {":/usr/share/zoneinfo/Asia/Tokyo", {"1938-04-25T07:13:20+09:00", "2024-03-10T15:59:59+09:00", "2024-03-10T16:00:00+09:00", "2024-03-31T09:59:59+09:00", "2024-03-31T10:00:00+09:00", "2024-07-03T18:46:40+09:00", "2100-01-01T09:00:00+09:00"}},
        {"America/New_York", {"1938-04-24T18:13:20-04:00", "2024-03-10T01:59:59-05:00", "2024-03-10T03:00:00-04:00", "2024-03-30T20:59:59-04:00", "2024-03-30T21:00:00-04:00", "2024-07-03T05:46:40-04:00", "2099-12-31T19:00:00-05:00"}},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", {"1938-04-25T09:13:20+11:00", "2024-03-10T17:59:59+11:00", "2024-03-10T18:00:00+11:00", "2024-03-31T11:59:59+11:00", "2024-03-31T12:00:00+11:00", "2024-07-03T20:16:40+10:30", "2100-01-01T11:00:00+11:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("TZ=") + c.tz);
        const ScopedTZ tz(std::string(c.tz));
        const DateSettings settings = currentDateSettings();
        // The five small x's print the offset with a colon and give +00:00 for zero, where capital
        // X's would give Z, so the output can match the %:z of the expected texts.
        for (std::size_t i = 0; i < std::size(instants); ++i) {
            SCOPED_TRACE(instants[i]);
            // The pattern of the tool texts' dates.
            EXPECT_EQ(DateFormat::format(Instant{instants[i]}, "yyyy-MM-dd'T'HH:mm:ssxxxxx", settings), c.expected[i]);
        }
    }
}

// Both changes of a summer time three days long, found to the second. Expected texts made with
// coreutils: TZ='XST0XDT,J100,J103' date -d @<instant> +%Y-%m-%dT%H:%M:%S%:z
TEST(UserDateSettingsTest, ChangesDaysApartAreAllFound) {
    // J100 and J103 never count 29 February, so they mean 10 and 13 April in leap years too. With
    // no times given, both changes fall at 02:00 local time, and XDT is one hour ahead of XST.
    // Summer time therefore runs from 02:00 UTC on the 10th to 01:00 UTC on the 13th, 71 hours.
    const ScopedTZ tz(std::string("XST0XDT,J100,J103"));
    const DateSettings settings = currentDateSettings();
    const struct {
        double instant;
        const char* expected;
    } cases[] = {{1712714399, "2024-04-10T01:59:59+00:00"}, {1712714400, "2024-04-10T03:00:00+01:00"},
                 {1712836800, "2024-04-11T13:00:00+01:00"}, {1712969999, "2024-04-13T01:59:59+01:00"},
                 {1712970000, "2024-04-13T01:00:00+00:00"}, {955454400, "2000-04-11T13:00:00+01:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant);
        EXPECT_EQ(DateFormat::format(Instant{c.instant}, "yyyy-MM-dd'T'HH:mm:ssxxxxx", settings), c.expected);
    }
}

// Covers wall times that are missing or doubled. A missing one becomes the moment of the change,
// 01:00 UTC here; of two equal ones the earlier wins, so 02:30 is read as +02:00, giving 00:30 UTC
// rather than 01:30.
TEST(UserDateSettingsTest, WallTimesOfAPosixRuleResolveAsTheCalendarsDo) {
    const ScopedTZ tz(std::string("CET-1CEST,M3.5.0,M10.5.0/3"));
    const DateSettings settings = currentDateSettings();
    // 2024-03-31 02:30 does not exist there; 2024-10-27 02:30 comes twice (the first is summer time).
    EXPECT_EQ(CalendarMath::instant(2024, 3, 31, settings, 12)->secondsSince1970, 1711879200);  // 10:00 UTC
    EXPECT_EQ(CalendarMath::instant(2024, 3, 31, settings, 2, 30)->secondsSince1970, 1711846800);  // the change
    EXPECT_EQ(CalendarMath::instant(2024, 10, 27, settings, 2, 30)->secondsSince1970, 1729989000);  // 00:30 UTC
    // 1720000000 is 11:46:40 local time, 42400 seconds after midnight, and 1720000000 - 42400 =
    // 1719957600. Parsing that local midnight from text must give the same instant.
    EXPECT_EQ(CalendarMath::startOfDay(Instant{1720000000}, settings).secondsSince1970, 1719957600);  // 2024-07-02 22:00 UTC
    EXPECT_EQ(DateFormat::parse("2024-07-03 00:00", "yyyy-MM-dd HH:mm", settings)->secondsSince1970, 1719957600);
}

// Only the absence of exceptions is checked, not the dates that come out, so a value can be added
// without knowing which zone it leads to.
TEST(UserDateSettingsTest, NoTZTextThrows) {
    // The UTC literal is split after its \xFF because a hex escape takes in all hexadecimal digits
    // that follow, including the 0.
    const std::optional<std::string> values[] = {
        std::nullopt, "", ":", "<", "<+05", "A", "ABC+", "XST0XDT,M3.5.0/0,M10.5.0/0", "X-25:00", "X+99999",
        ":../../../etc/passwd", "../etc/passwd", "/dev/null", "/nonexistent", std::string("UTC\xFF" "0"),
        std::string(5000, 'A') + "5", "EST5EDT,M13.9.9,J400", "\t\n"};
    for (const auto& value : values) {
        SCOPED_TRACE(value.value_or("(unset)"));
        const ScopedTZ tz(value);
        const DateSettings settings = currentDateSettings();
        EXPECT_NO_THROW({
            (void)DateFormat::format(Instant{1711846800}, "yyyy-MM-dd'T'HH:mm:ssxxxxx", settings);
            (void)DateFormat::formatStyle(Instant{1711846800}, DateFormat::Style::fullStyle,
                                          DateFormat::Style::fullStyle, settings);
            (void)CalendarMath::startOfDay(Instant{1711846800}, settings);
            (void)CalendarMath::instant(2024, 3, 31, settings);
        });
    }
}

}  // namespace
