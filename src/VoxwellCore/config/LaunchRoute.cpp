/*
 * Turns a route text into one case of a variant and compares two such values. The text is first
 * cut into at most three views; the first piece, matched exactly and with its case, then picks the
 * route, for several words together with the number of pieces. Item, speaker and voice texts are
 * copied into strings, so the result does not depend on the text that was read. Equality runs a
 * visitor over both variants.
 */
#include "VoxwellCore/config/LaunchRoute.h"

#include <vector>

#include "VoxwellCore/config/LaunchText.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

namespace {

// At most three pieces at ":" characters, empty ones dropped; the third is the rest after the
// colon that ends the second, colons and all.
std::vector<std::string_view> routePieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // A leading or doubled colon only moves the start on, so ":settings::about" gives "settings"
    // and "about".
    while (start < text.size() && pieces.size() < 2) {
        std::size_t end = LaunchText::find(text, ':', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // "name:a:b:c" gives "name", "a" and "b:c", so a speaker text may hold colons. Nothing is
    // added when the text ends here, so "settings:about:" still counts two pieces.
    if (pieces.size() == 2 && start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

struct SameRoute {
    bool operator()(const LaunchRoute::SettingsPageCase& a, const LaunchRoute::SettingsPageCase& b) const {
        return a.page == b.page;
    }
    bool operator()(const LaunchRoute::Transcript& a, const LaunchRoute::Transcript& b) const {
        return sameText(a.item, b.item);
    }
    bool operator()(const LaunchRoute::NameSpeaker& a, const LaunchRoute::NameSpeaker& b) const {
        return sameText(a.item, b.item) && sameText(a.speaker, b.speaker);
    }
    bool operator()(const LaunchRoute::Voice& a, const LaunchRoute::Voice& b) const {
        return sameText(a.voice, b.voice);
    }
    bool operator()(const LaunchRoute::Chat& a, const LaunchRoute::Chat& b) const { return sameText(a.item, b.item); }
    bool operator()(const LaunchRoute::SharedItem& a, const LaunchRoute::SharedItem& b) const {
        return a.number == b.number;
    }
    bool operator()(LaunchRoute::Screen a, LaunchRoute::Screen b) const { return a == b; }
    // std::visit needs an answer for each pair of alternatives. For equal types the exact
    // overloads above win over this template, which leaves it the mixed pairs. A new alternative
    // without its own overload would land here and never equal itself.
    template <class A, class B>
    bool operator()(const A&, const B&) const {
        return false;
    }
};

}  // namespace

std::optional<LaunchRoute> LaunchRoute::parse(std::string_view text) {
    using enum Screen;
    const std::vector<std::string_view> pieces = routePieces(text);
    if (pieces.empty()) return std::nullopt;
    const std::string_view first = pieces[0];
    const std::size_t count = pieces.size();
    if (first == "library") return LaunchRoute(library);
    if (first == "recording") return LaunchRoute(recording);
    if (first == "voices") return LaunchRoute(voices);
    if (first == "settings" && count == 2) {
        const auto page = parseSettingsPage(pieces[1]);
        // An unknown page ends the parse here; it does not fall back to the plain settings screen.
        if (!page) return std::nullopt;
        return LaunchRoute(SettingsPageCase{*page});
    }
    if (first == "settings" && count == 1) return LaunchRoute(settings);
    if (first == "models") return LaunchRoute(modelSettings);
    if (first == "attributions") return LaunchRoute(attributions);
    if (first == "transcript" && count == 2) return LaunchRoute(Transcript{std::string(pieces[1])});
    if (first == "name" && count == 3) return LaunchRoute(NameSpeaker{std::string(pieces[1]), std::string(pieces[2])});
    if (first == "voice" && count == 2) return LaunchRoute(Voice{std::string(pieces[1])});
    if (first == "chat" && count == 2) return LaunchRoute(Chat{std::string(pieces[1])});
    if (first == "shared" && count == 1) return LaunchRoute(sharedWithMe);
    if (first == "shared" && count == 2) {
        const auto number = LaunchText::integer(pieces[1]);
        // "shared:7" passes with 7, while "shared:-1" and "shared:x" name no route.
        if (!number || *number < 0) return std::nullopt;
        return LaunchRoute(SharedItem{*number});
    }
    return std::nullopt;
}

bool operator==(const LaunchRoute& a, const LaunchRoute& b) { return std::visit(SameRoute{}, a.case_, b.case_); }

}  // namespace voxwell::core
