/*
 * Checks how seconds, playback rates and moments in time are turned into text for display. The
 * tables concentrate on rounding, on singular and plural, and on values outside the integer range;
 * the date tests fix one moment and vary locale and time zone.
 */
#include <gtest/gtest.h>

#include <limits>

#include "VoxwellCore/transcript/DisplayFormat.h"

namespace voxwell::core {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(DisplayFormat, Duration) {
    // Fractions are dropped, so 59.9 stays at 0:59. Negative values and NaN give zero, and values
    // too large for an int64 are held at its maximum, because casting them directly would be
    // undefined.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"}, {5, "0:05"}, {59.9, "0:59"}, {3599.5, "59:59"}, {3600, "1:00:00"}, {-3, "0:00"},
        {-0.5, "0:00"}, {100000, "27:46:40"}, {nan, "0:00"}, {-inf, "0:00"},
        {inf, "2562047788015215:30:07"}, {1e300, "2562047788015215:30:07"},  // the largest int64
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(DisplayFormat::duration(seconds), text);
    }
}

TEST(DisplayFormat, Timestamp) {
    struct Case {
        double seconds;
        bool forceHours;
        const char* text;
    } cases[] = {
        {59.5, false, "1:00"}, {59.4, false, "0:59"}, {3599.5, false, "1:00:00"}, {75, true, "0:01:15"},
        {-0.4, false, "0:00"}, {-0.5, false, "0:00"}, {2.5, false, "0:03"}, {nan, true, "0:00:00"},
        {1e300, false, "2562047788015215:30:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DisplayFormat::timestamp(c.seconds, c.forceHours), c.text);
    }
    EXPECT_TRUE(DisplayFormat::needsHours(3600));
    // The comparison uses the seconds as given, without rounding them first.
    EXPECT_FALSE(DisplayFormat::needsHours(3599.99));
    EXPECT_FALSE(DisplayFormat::needsHours(nan));
}

TEST(DisplayFormat, SpokenDuration) {
    // Parts that are zero are left out, as in "2 hours", unless nothing else remains, which gives
    // "0 seconds". Infinity also reads as zero here, while the finite 1e300 is held at the int64
    // maximum.
    const std::pair<double, const char*> cases[] = {
        {3661, "1 hour 1 minute 1 second"}, {7200, "2 hours"}, {61, "1 minute 1 second"}, {59.9, "59 seconds"},
        {0.5, "0 seconds"}, {-5, "0 seconds"}, {nan, "0 seconds"}, {inf, "0 seconds"}, {-inf, "0 seconds"},
        {7322, "2 hours 2 minutes 2 seconds"}, {3600 + 120, "1 hour 2 minutes"},
        {1e300, "2562047788015215 hours 30 minutes 7 seconds"},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(DisplayFormat::spokenDuration(seconds), text);
    }
}

TEST(DisplayFormat, Speed) {
    // Trailing zeros are dropped, and 1.1f shows as 1.1 although the float is not exactly that.
    // Negative zero loses its sign.
    const std::pair<float, const char*> cases[] = {
        {1, "1\u00D7"}, {2, "2\u00D7"}, {1.5f, "1.5\u00D7"}, {0.75f, "0.75\u00D7"}, {1.25f, "1.25\u00D7"},
        {1.1f, "1.1\u00D7"}, {0, "0\u00D7"}, {-0.0f, "0\u00D7"}, {-2, "-2\u00D7"},
        {1e20f, "100000002004087734272\u00D7"},  // the float's exact value, no overflowing cast
        {std::numeric_limits<float>::infinity(), "inf\u00D7"}, {std::numeric_limits<float>::quiet_NaN(), "nan\u00D7"},
    };
    for (const auto& [rate, text] : cases) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(DisplayFormat::speed(rate), text);
    }
}

// Tuesday 3 March 2026, 09:05:30 UTC.
const platform::Instant march3 = platform::Instant{1772528730};

TEST(DisplayFormat, DatesInTheGivenLocaleAndTimeZone) {
    const platform::DateSettings london{"en_GB", "Europe/London"};
    EXPECT_EQ(DisplayFormat::fullDateTime(march3, london), "Tue 3 Mar 2026 \u00B7 9:05 am");
    EXPECT_EQ(DisplayFormat::dayDateTime(march3, london), "Tue 3 Mar \u00B7 9:05 am");
    EXPECT_EQ(DisplayFormat::shortDateTime(march3, london), "3 Mar \u00B7 9:05 am");
    EXPECT_EQ(DisplayFormat::dayDate(march3, london), "Tue 3 Mar");
    EXPECT_EQ(DisplayFormat::shortDate(march3, london), "3 Mar");

    const platform::DateSettings losAngeles{"en_US", "America/Los_Angeles"};
    // The locale does not change the order of the parts: the day stays before the month for en_US
    // too.
    EXPECT_EQ(DisplayFormat::fullDateTime(march3, losAngeles), "Tue 3 Mar 2026 \u00B7 1:05 am");
    // Twelve hours less 35 minutes after 09:05 UTC is 20:30 UTC, or 12:30 in Los Angeles, so the
    // hour after noon must read 12 and not 0.
    EXPECT_EQ(DisplayFormat::clockTime(march3.advanced(12 * 3600.0 - 35 * 60), losAngeles), "12:30 pm");

    const platform::DateSettings tokyo{"en_US", "Asia/Tokyo"};
    // 21:05 UTC is already the next morning in Tokyo, so weekday and date must follow the time
    // zone along with the hour.
    EXPECT_EQ(DisplayFormat::fullDateTime(march3.advanced(12 * 3600.0), tokyo), "Wed 4 Mar 2026 \u00B7 6:05 am");
}

TEST(DisplayFormat, ClockTimeLowersOnlyAMAndPM) {
    // German writes AM and PM too, and they are lowered; the date half is left as it is.
    const platform::DateSettings german{"de_DE", "Europe/Berlin"};
    EXPECT_EQ(DisplayFormat::clockTime(march3, german), "10:05 am");
    EXPECT_EQ(DisplayFormat::dayDate(march3, german), "Di. 3 M\u00E4rz");
    // Day periods of other scripts stay as the locale writes them.
    EXPECT_EQ(DisplayFormat::clockTime(march3, {"ja_JP", "Asia/Tokyo"}), "6:05 \u5348\u5F8C");
}

}  // namespace
}  // namespace voxwell::core
