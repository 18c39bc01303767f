/*
 * Checks how LaunchRoute::parse turns a colon-separated text into a route and when two routes are
 * equal. A table pairs each text with its route, or with nullopt where the text must be refused,
 * and a loop compares the two optionals. That comparison leans on the route equality which the
 * second test pins down.
 */
#include "VoxwellCore/config/LaunchRoute.h"

#include <gtest/gtest.h>

namespace voxwell::core {
namespace {

using Screen = LaunchRoute::Screen;

TEST(LaunchRoute, ReadsEachRouteText) {
    struct Case {
        std::string_view text;
        std::optional<LaunchRoute> route;
    };
    // Plain screens ignore what follows their word, while settings and transcript refuse a second
    // piece. For a name route the first colon after the id ends the id and the rest is kept whole:
    // "name:abc::x" gives "abc" and ":x". An empty rest gives no route.
    const Case cases[] = {
        {"library", Screen::library},
        {"library:x:y", Screen::library},
        {"::library", Screen::library},
        {"recording", Screen::recording},
        {"voices:anything", Screen::voices},
        {"settings", Screen::settings},
        {"settings:about", LaunchRoute(LaunchRoute::SettingsPageCase{SettingsPage::about})},
        {"settings:About", std::nullopt},
        {"settings:a:b", std::nullopt},
        {"models", Screen::modelSettings},
        {"attributions", Screen::attributions},
        {"transcript", std::nullopt},
        {"transcript:abc", LaunchRoute(LaunchRoute::Transcript{"abc"})},
        {"transcript:a:b", std::nullopt},
        {"name:abc:Speaker 2", LaunchRoute(LaunchRoute::NameSpeaker{"abc", "Speaker 2"})},
        {"name:abc::x", LaunchRoute(LaunchRoute::NameSpeaker{"abc", ":x"})},
        {"name:a:b:c", LaunchRoute(LaunchRoute::NameSpeaker{"a", "b:c"})},
        {"name:abc", std::nullopt},
        {"name:abc:", std::nullopt},
        {"voice: v ", LaunchRoute(LaunchRoute::Voice{" v "})},
        {"chat:item", LaunchRoute(LaunchRoute::Chat{"item"})},
        {"shared", Screen::sharedWithMe},
        {"shared:3", LaunchRoute(LaunchRoute::SharedItem{3})},
        {"shared:+0", LaunchRoute(LaunchRoute::SharedItem{0})},
        {"shared:-1", std::nullopt},
        {"shared:x", std::nullopt},
        {"shared:99999999999999999999", std::nullopt},
        {"Library", std::nullopt},
        {"", std::nullopt},
        {":::", std::nullopt},
        // A colon that a combining mark joins is another character, no separator.
        {"transcript:\u0301x", std::nullopt},
        {"name:a:\u0301b:c", LaunchRoute(LaunchRoute::NameSpeaker{"a:\u0301b", "c"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(LaunchRoute::parse(c.text), c.route);
    }
}

// Both spellings show the same accented letter, once as one code point and once as "e" plus a
// combining mark. Their bytes differ, so a plain byte comparison would fail here. Equal text under
// another case is still another route.
TEST(LaunchRoute, EqualityIsByCaseAndPayload) {
    const LaunchRoute composed(LaunchRoute::Transcript{"caf\u00e9"});
    const LaunchRoute decomposed(LaunchRoute::Transcript{"cafe\u0301"});
    EXPECT_EQ(composed, decomposed);
    EXPECT_NE(composed, LaunchRoute(LaunchRoute::Chat{"caf\u00e9"}));
    EXPECT_NE(LaunchRoute(LaunchRoute::SharedItem{1}), LaunchRoute(LaunchRoute::SharedItem{2}));
    EXPECT_NE(LaunchRoute(Screen::library), LaunchRoute(Screen::voices));
}

}  // namespace
}  // namespace voxwell::core
