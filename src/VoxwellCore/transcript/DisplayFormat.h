// The short texts of lengths of time, positions in a recording, dates and playback speeds that
// the app shows and the transcript copy and tool texts print. Pure functions (every date call
// builds its own formatter): any thread may call them.
#pragma once

#include <string>
#include <string_view>

#include "platform/DateFormat.h"
#include "platform/Instant.h"

namespace voxwell::core::DisplayFormat {

/// Elapsed time, floored: "0:05", "59:59", "1:00:00"; negative gives "0:00". NaN counts as 0 and
/// values beyond 64 bits as the largest.
std::string duration(double seconds);
/// A position to the nearest second (halves away from zero), with hours when forced or needed.
std::string timestamp(double seconds, bool forceHours);
/// True when a recording this long prints its positions with hours.
bool needsHours(double seconds);
/// "1 hour 1 minute 1 second", "2 hours"; "0 seconds" when nothing is left (also NaN, negatives).
std::string spokenDuration(double seconds);

/// The date in the pattern, " · ", then clockTime.
std::string dateAndTime(platform::Instant date, const platform::DateSettings& settings,
                        std::string_view pattern);
/// The date in the pattern alone.
std::string dateOnly(platform::Instant date, const platform::DateSettings& settings,
                     std::string_view pattern);

std::string dayDateTime(platform::Instant date, const platform::DateSettings& settings);   // EEE d MMM
std::string fullDateTime(platform::Instant date, const platform::DateSettings& settings);  // EEE d MMM yyyy
std::string shortDateTime(platform::Instant date, const platform::DateSettings& settings); // d MMM
std::string dayDate(platform::Instant date, const platform::DateSettings& settings);
std::string shortDate(platform::Instant date, const platform::DateSettings& settings);
/// "9:05 am": "h:mm a" with AM and PM written in lower case (other day periods as the locale has them).
std::string clockTime(platform::Instant date, const platform::DateSettings& settings);

/// "1×", "1.5×", "0.75×".
std::string speed(float rate);

}  // namespace voxwell::core::DisplayFormat
