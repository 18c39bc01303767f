#include "platform/UserDateSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using voxwell::platform::currentDateSettings;

// The host's zone comes from TZ when it is set; whatever it is, it must be usable for formatting.
TEST(UserDateSettingsTest, HostTimeZoneFromTZ) {
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const auto settings = currentDateSettings();
    EXPECT_EQ(settings.timeZoneID, "Europe/Berlin");
    EXPECT_FALSE(settings.localeID.empty());
    EXPECT_NO_THROW(voxwell::platform::DateFormat::format(voxwell::platform::Instant{0}, "yyyy", settings));
    if (saved) setenv("TZ", previous.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
