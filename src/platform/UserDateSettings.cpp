#include "platform/UserDateSettings.h"

#include "platform/HostTimeZone.h"

#include <unicode/locid.h>

namespace voxwell::platform {

DateSettings currentDateSettings() {
    DateSettings settings;
    const icu::Locale& locale = icu::Locale::getDefault();
    settings.localeID = locale.isBogus() || locale.getName()[0] == '\0' ? "en_US_POSIX" : locale.getName();
    // The zone as the C library resolves it now, not ICU's guess from TZ (which reads POSIX rules
    // such as "GMT+5" with the opposite sign, or not at all) nor its cached default.
    settings.timeZoneID = hostTimeZoneID();
    return settings;
}

}  // namespace voxwell::platform
