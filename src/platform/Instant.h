// A point in time as seconds since 1970-01-01 00:00 UTC in a double; equal when the doubles are equal.
// A plain value: any thread may use it.
#pragma once

#include <chrono>
#include <compare>

namespace voxwell::platform {

struct Instant {
    double secondsSince1970 = 0;

    static Instant now();
    static Instant fromSystemClock(std::chrono::system_clock::time_point time);
    /// NaN gives the epoch; values beyond the clock's range give its ends.
    std::chrono::system_clock::time_point toSystemClock() const;

    /// Milliseconds since 1970, as ICU's UDate counts them.
    double udateMilliseconds() const { return secondsSince1970 * 1000.0; }
    static Instant fromUDateMilliseconds(double milliseconds) { return Instant{milliseconds / 1000.0}; }

    /// Seconds from `other` to this instant.
    double timeIntervalSince(Instant other) const { return secondsSince1970 - other.secondsSince1970; }
    Instant advanced(double seconds) const { return Instant{secondsSince1970 + seconds}; }

    friend bool operator==(const Instant&, const Instant&) = default;
    friend std::partial_ordering operator<=>(const Instant& a, const Instant& b) {
        return a.secondsSince1970 <=> b.secondsSince1970;
    }
};

}  // namespace voxwell::platform
