// The readers of the structured launch values: sync scenario, version, always-on switches,
// simulated servers and server apps.
#include "VoxwellCore/config/LaunchConfig.h"
#include "VoxwellCore/config/LaunchText.h"

namespace voxwell::core {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Trims and lower-cases before the lookup, so callers can hand over raw pieces with spaces around
// them.
std::optional<ServerKind> serverKindNamed(std::string_view text) {
    return parseServerKind(LaunchText::loweredTrimmed(text));
}

// "<name>" is ready; "<name>=<status>" splits at the last "=". None for an empty name or a status
// the table does not hold.
std::optional<FakeLocalServer::Model> modelOf(std::string_view piece) {
    const std::string_view trimmed = LaunchText::trimmed(piece);
    FakeLocalServer::Model model;
    // Splitting at the last sign lets a name hold "=" itself: "a=b=ready" is the model "a=b" with
    // status ready.
    if (const std::size_t equals = LaunchText::findLast(trimmed, '='); equals != std::string_view::npos) {
        const auto& names = LaunchConfig::rowStatusNames();
        const auto status = names.find(LaunchText::trimmed(trimmed.substr(equals + 1)));
        // An unknown status drops the whole piece, so "m=1" does not become a model named "m=1".
        // The status is trimmed but not lower-cased: "notrunning" is unknown too.
        if (status == names.end()) return std::nullopt;
        model.name = std::string(LaunchText::trimmed(trimmed.substr(0, equals)));
        model.status = status->second;
    } else {
        model.name = std::string(trimmed);
    }
    // Reached by a blank piece and by one such as "=ready".
    if (model.name.empty()) return std::nullopt;
    return model;
}

}  // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// The std::less<> comparator lets modelOf look up a string_view without building a string.
const std::map<std::string, RowStatus, std::less<>>& LaunchConfig::rowStatusNames() {
    static const std::map<std::string, RowStatus, std::less<>> names{
        {"ready", RowStatus::ready},         {"notRunning", RowStatus::notRunning},
        {"notDownloaded", RowStatus::notDownloaded}, {"notLoaded", RowStatus::notLoaded},
        {"preparing", RowStatus::preparing}, {"unavailable", RowStatus::unavailable},
    };
    return names;
}

std::optional<FakeSyncScenario> LaunchConfig::parseSyncScenario(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    constexpr std::string_view prefix = "fake:";
    const std::string_view trimmed = LaunchText::trimmed(*text);
    if (!trimmed.starts_with(prefix)) return std::nullopt;
    // What follows the prefix is not trimmed again and must match a case name exactly: "
    // fake:fresh " is read, "fake: fresh" is not.
    return parseFakeSyncScenario(trimmed.substr(prefix.size()));
}

std::optional<std::string> LaunchConfig::parseVersion(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    const std::string_view trimmed = LaunchText::trimmed(*text);
    // The empty test must come first, since front and back of an empty view are undefined. "7" and
    // "1.2.3" pass; "v1.2", "1." and ".5" fail here.
    if (trimmed.empty() || !isDigit(trimmed.front()) || !isDigit(trimmed.back())) return std::nullopt;
    for (const char c : trimmed) {
        if (!isDigit(c) && c != '.') return std::nullopt;
    }
    return std::string(trimmed);
}

LaunchConfig::AlwaysOnSwitches LaunchConfig::parseAlwaysOn(std::optional<std::string_view> text) {
    AlwaysOnSwitches switches;
    if (!text) return switches;
    constexpr std::string_view bufferPrefix = "buffer:";
    // Pieces may come in any order and in any letter case; unknown ones are skipped without
    // affecting the rest.
    for (const std::string_view piece : LaunchText::split(*text, ',')) {
        const std::string item = LaunchText::loweredTrimmed(piece);
        if (item == "on") {
            switches.on = true;
        } else if (item == "consent") {
            switches.consent = true;
        } else if (item.starts_with(bufferPrefix)) {
            const auto buffer = LaunchText::integer(std::string_view(item).substr(bufferPrefix.size()));
            // A number outside 1 to the limit, or text that is no integer, leaves an earlier
            // accepted buffer in place; of several accepted ones the last wins. "buffer: 1" is
            // skipped because the integer reader takes no spaces.
            if (buffer && *buffer >= 1 && *buffer <= alwaysOnBufferLimit) switches.buffer = buffer;
        }
    }
    return switches;
}

// Reads entries of the form "<kind>:<model>,<model>=<status>", parted by ";". A bad entry or model
// is skipped on its own and the good ones keep their order; a kind given twice makes two servers.
std::optional<std::vector<FakeLocalServer>> LaunchConfig::parseLocalServers(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::vector<FakeLocalServer> servers;
    for (const std::string_view piece : LaunchText::split(*text, ';')) {
        const std::string_view entry = LaunchText::trimmed(piece);
        // The first colon ends the kind, so model names may hold more of them: "<kind>:m:7b" gives
        // the model "m:7b".
        const std::size_t colon = LaunchText::find(entry, ':');
        if (colon == std::string_view::npos) continue;
        const auto kind = serverKindNamed(entry.substr(0, colon));
        if (!kind) continue;
        FakeLocalServer server{*kind, {}};
        for (const std::string_view modelText : LaunchText::split(entry.substr(colon + 1), ',')) {
            if (auto model = modelOf(modelText)) server.models.push_back(std::move(*model));
        }
        if (!server.models.empty()) servers.push_back(std::move(server));
    }
    // A present text with no usable entry reads the same as an absent one, so callers never get an
    // empty list.
    if (servers.empty()) return std::nullopt;
    return servers;
}

// The set merges repeated kinds, and unknown names are skipped. As with the servers, none is
// returned in place of an empty set.
std::optional<std::set<ServerKind>> LaunchConfig::parseServerApps(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::set<ServerKind> kinds;
    for (const std::string_view piece : LaunchText::split(*text, ',')) {
        if (const auto kind = serverKindNamed(piece)) kinds.insert(*kind);
    }
    if (kinds.empty()) return std::nullopt;
    return kinds;
}

}  // namespace voxwell::core
