/*
 * Checks a point in time held as a double of seconds since 1970: its conversions to and from the
 * system clock and millisecond dates, and its comparisons, which follow floating-point rules.
 */
#include "platform/Instant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace voxwell::platform {
namespace {

using Clock = std::chrono::system_clock;

TEST(InstantTest, SystemClockConversions) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double seconds;
        Clock::time_point expected;
    };
    // NaN becomes the epoch, and values beyond the clock's range stop at its ends. The clock
    // counts in integers, and converting a double that does not fit into one is undefined
    // behaviour in C++.
    const std::vector<Case> cases = {
        {"epoch", 0, Clock::time_point{}},
        {"fraction", 1.5, Clock::time_point{std::chrono::milliseconds(1500)}},
        {"before 1970", -2.25, Clock::time_point{std::chrono::milliseconds(-2250)}},
        {"NaN", std::nan(""), Clock::time_point{}},
        {"infinity", inf, Clock::time_point::max()},
        {"minus infinity", -inf, Clock::time_point::min()},
        {"far future", 1e300, Clock::time_point::max()},
        {"far past", -1e300, Clock::time_point::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Instant{c.seconds}.toSystemClock(), c.expected);
    }
    // A quarter second has an exact binary form, so the round trips can be compared for equality
    // without a tolerance.
    const Instant t{1'700'000'000.25};
    EXPECT_EQ(Instant::fromSystemClock(t.toSystemClock()), t);
    EXPECT_EQ(t.udateMilliseconds(), 1'700'000'000'250.0);
    EXPECT_EQ(Instant::fromUDateMilliseconds(t.udateMilliseconds()), t);
    const double before = Instant::fromSystemClock(Clock::now()).secondsSince1970;
    const double now = Instant::now().secondsSince1970;
    EXPECT_GE(now, before);
}

TEST(InstantTest, ComparisonIsThatOfTheDouble) {
    const Instant a{10}, b{10.5};
    EXPECT_LT(a, b);
    EXPECT_EQ(b.timeIntervalSince(a), 0.5);
    EXPECT_EQ(a.advanced(0.5), b);
    // NaN is unequal even to itself and unordered against numbers, so sorting or keying by values
    // that may be NaN breaks the ordering that containers need.
    const Instant nan{std::nan("")};
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan < a);
    EXPECT_FALSE(a < nan);
    EXPECT_EQ(Instant{0.0}, Instant{-0.0});
}

}  // namespace
}  // namespace voxwell::platform
