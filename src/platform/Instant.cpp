#include "platform/Instant.h"

#include <cmath>
#include <cstdint>

namespace voxwell::platform {

Instant Instant::now() { return fromSystemClock(std::chrono::system_clock::now()); }

Instant Instant::fromSystemClock(std::chrono::system_clock::time_point time) {
    // Whole seconds and the fraction apart, so that a double that went in comes back unchanged.
    const auto sinceEpoch = time.time_since_epoch();
    const auto whole = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const double fraction = std::chrono::duration<double>(sinceEpoch - whole).count();
    return Instant{static_cast<double>(whole.count()) + fraction};
}

std::chrono::system_clock::time_point Instant::toSystemClock() const {
    using Clock = std::chrono::system_clock;
    using std::chrono::nanoseconds;
    const double s = secondsSince1970;
    if (std::isnan(s)) return Clock::time_point{};
    // Nanoseconds in 64 bits reach ±9223372036.85 s; clamp a little inside so the sum cannot overflow.
    constexpr double reach = 9'223'372'035.0;
    if (s >= reach) return Clock::time_point::max();
    if (s <= -reach) return Clock::time_point::min();
    const double whole = std::floor(s);
    const auto ticks = static_cast<std::int64_t>(whole) * 1'000'000'000 +
                       static_cast<std::int64_t>(std::llround((s - whole) * 1e9));
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(nanoseconds(ticks)));
}

}  // namespace voxwell::platform
