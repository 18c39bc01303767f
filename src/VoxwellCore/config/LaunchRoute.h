// The screen the app opens at start in a test launch, read from a route text such as
// "settings:about" or "name:<item>:<speaker>". Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "VoxwellCore/config/ScenarioNames.h"

namespace voxwell::core {

class LaunchRoute {
public:
    struct SettingsPageCase {
        SettingsPage page;
    };
    struct Transcript {
        std::string item;
    };
    struct NameSpeaker {
        std::string item;
        std::string speaker;
    };
    struct Voice {
        std::string voice;
    };
    struct Chat {
        std::string item;
    };
    struct SharedItem {
        std::int64_t number;  // 0 or more
    };
    enum class Screen { library, recording, voices, settings, modelSettings, attributions, sharedWithMe };
    using Case = std::variant<SettingsPageCase, Transcript, NameSpeaker, Voice, Chat, SharedItem, Screen>;

    explicit LaunchRoute(Case value) : case_(std::move(value)) {}
    LaunchRoute(Screen screen) : case_(screen) {}

    /// The route of a text; none when it names no route (unknown word, wrong number of pieces,
    /// unknown settings page, a shared item number that is negative or not integer text).
    static std::optional<LaunchRoute> parse(std::string_view text);

    const Case& value() const noexcept { return case_; }

    /// Same case; texts canonically equivalent, numbers equal.
    friend bool operator==(const LaunchRoute& a, const LaunchRoute& b);

private:
    Case case_;
};

}  // namespace voxwell::core
