/*
 * Turns seconds, dates and playback speeds into short display texts. Lengths and positions are
 * first made whole seconds, floored for lengths and rounded for positions, and then share one
 * digit writer. The date functions are fixed patterns over one formatter call, with the time of
 * day joined on where it is wanted. Nothing is kept between calls.
 */
#include "VoxwellCore/transcript/DisplayFormat.h"

#include "platform/Saturating.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace voxwell::core::DisplayFormat {

namespace {

using platform::saturatingInt;

// Negative input is written as zero. Without hours the minutes simply run past 59: 3725 seconds
// gives "1:02:05" with hours and "62:05" without.
std::string clock(std::int64_t seconds, bool withHours) {
    const long long m = seconds < 0 ? 0 : seconds;
    char text[64];
    if (withHours) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", m / 3600, (m % 3600) / 60, m % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", m / 60, m % 60);
    }
    return text;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contained the searched
    // text would not be replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::string duration(double seconds) {
    const std::int64_t n = saturatingInt(std::floor(seconds));
    return clock(n, n >= 3600);
}

std::string timestamp(double seconds, bool forceHours) {
    // Hours are decided on the rounded value, so 3599.6 gives "1:00:00" here, while duration
    // floors it to "59:59".
    const std::int64_t n = saturatingInt(std::round(seconds));
    return clock(n, forceHours || n >= 3600);
}

bool needsHours(double seconds) { return seconds >= 3600; }

std::string spokenDuration(double seconds) {
    // Infinity is caught before saturatingInt and counts as 0, where duration would show it as the
    // largest value.
    const std::int64_t s = std::isfinite(seconds) ? std::max<std::int64_t>(0, saturatingInt(std::trunc(seconds))) : 0;
    const std::pair<std::int64_t, const char*> parts[] = {
        {s / 3600, "hour"}, {(s % 3600) / 60, "minute"}, {s % 60, "second"}};
    std::string out;
    for (const auto& [number, unit] : parts) {
        // Zero parts are left out, also in the middle: 3605 seconds gives "1 hour 5 seconds".
        if (number == 0) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(number);
        out += ' ';
        out += unit;
        if (number != 1) out += 's';
    }
    return out.empty() ? "0 seconds" : out;
}

std::string dateAndTime(platform::Instant date, const platform::DateSettings& settings,
                        std::string_view pattern) {
    return dateOnly(date, settings, pattern) + " \u00B7 " + clockTime(date, settings);
}

std::string dateOnly(platform::Instant date, const platform::DateSettings& settings,
                     std::string_view pattern) {
    return platform::DateFormat::format(date, pattern, settings);
}

std::string dayDateTime(platform::Instant date, const platform::DateSettings& settings) {
    return dateAndTime(date, settings, "EEE d MMM");
}

std::string fullDateTime(platform::Instant date, const platform::DateSettings& settings) {
    return dateAndTime(date, settings, "EEE d MMM yyyy");
}

std::string shortDateTime(platform::Instant date, const platform::DateSettings& settings) {
    return dateAndTime(date, settings, "d MMM");
}

std::string dayDate(platform::Instant date, const platform::DateSettings& settings) {
    return dateOnly(date, settings, "EEE d MMM");
}

std::string shortDate(platform::Instant date, const platform::DateSettings& settings) {
    return dateOnly(date, settings, "d MMM");
}

std::string clockTime(platform::Instant date, const platform::DateSettings& settings) {
    std::string text = platform::DateFormat::format(date, "h:mm a", settings);
    replaceAll(text, "AM", "am");
    replaceAll(text, "PM", "pm");
    return text;
}

std::string speed(float rate) {
    char text[64];
    if (rate == 0) {
        return "0\u00D7";  // also -0, which "%.0f" would write with a sign
    } else if (std::isfinite(rate) && rate == std::trunc(rate)) {
        // Every whole float is an exact integer; "%.0f" writes it without a cast that could overflow.
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(rate));
    } else {
        // "%g" keeps at most six significant digits and drops trailing zeros, which hides the
        // float's rounding error: 1.1f prints as "1.1", not 1.10000002.
        std::snprintf(text, sizeof text, "%g", static_cast<double>(rate));
    }
    return std::string(text) + "\u00D7";
}

}  // namespace voxwell::core::DisplayFormat
