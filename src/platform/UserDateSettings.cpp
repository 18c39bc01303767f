#include "platform/UserDateSettings.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace voxwell::platform {

DateSettings currentDateSettings() {
    DateSettings settings;
    const icu::Locale& locale = icu::Locale::getDefault();
    settings.localeID = locale.isBogus() || locale.getName()[0] == '\0' ? "en_US_POSIX" : locale.getName();

    // The host's zone as it is now, not ICU's cached default (which a test may have set).
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone) zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    settings.timeZoneID = text.empty() || text == "Etc/Unknown" ? "UTC" : text;
    return settings;
}

}  // namespace voxwell::platform
