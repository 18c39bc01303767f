// The user's own locale, time zone and calendar, for texts shown in "the user's time zone".
// Read from the process environment (LANG/LC_*, TZ, /etc/localtime); any thread.
#pragma once

#include "platform/DateFormat.h"

namespace voxwell::platform {

// The host's locale and time zone, with the Gregorian calendar. Falls back to "en_US_POSIX" when
// the host names no locale; the time zone is hostTimeZoneID's ("UTC" when the host names none).
DateSettings currentDateSettings();

}  // namespace voxwell::platform
