/*
 * Turns the command line, environment and launch settings into one set of options. The words are
 * read first and the defaults filled in afterwards, so the order of different options doesn't
 * matter, except that --help or a faulty word ends the reading at once.
 */
#include "voxwell_app/AppOptions.h"

namespace voxwell::app {
namespace {

const std::vector<std::uint16_t> wellKnownPorts = {41873, 44729, 47461};

std::optional<std::string> variable(const platform::ProcessInfo::Variables& environment, const char* name) {
    const auto found = environment.find(name);
    if (found == environment.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

}  // namespace

std::optional<std::uint16_t> AppOptions::parsePort(const std::string& text, bool allowZero) {
    // Checking for digits first keeps std::stoul from throwing or accepting a sign or leading
    // blank; five digits always fit. "70000" passes here and fails the range check below.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(text);
    if (value > 65535 || (value == 0 && !allowZero)) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

AppOptions AppOptions::parse(const std::vector<std::string>& arguments,
                             const platform::ProcessInfo::Variables& environment, const core::LaunchConfig& launch) {
    AppOptions options;
    std::optional<std::filesystem::path> library, state;
    std::optional<std::uint16_t> port;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--help") return AppOptions{Mode::help, {}, {}, {}};
        if (word == core::LaunchConfig::useFakeEngineArgument || word == core::LaunchConfig::uiTestingArgument) {
            options.testMode = true;
            continue;
        }
        // Every word but the flags above needs a value, so a lone last word is invalid, known or
        // not. The value is taken as it stands: "--library --port" names a library folder
        // "--port".
        if (i + 1 >= arguments.size()) return AppOptions{Mode::invalid, {}, {}, {}};
        const std::string& value = arguments[++i];
        if (word == "--library" && !value.empty()) {
            library = value;
        } else if (word == "--state" && !value.empty()) {
            state = value;
        } else if (word == "--port") {
            port = parsePort(value, true);
            if (!port) return AppOptions{Mode::invalid, {}, {}, {}};
        } else {
            return AppOptions{Mode::invalid, {}, {}, {}};
        }
    }

    std::filesystem::path data;
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
    if (const auto xdg = variable(environment, "XDG_DATA_HOME"); xdg && xdg->starts_with("/")) {
        data = *xdg;
    } else {
        data = std::filesystem::path(variable(environment, "HOME").value_or("/")) / ".local" / "share";
    }
    options.library = library.value_or(data / "voxwell-app" / "library");
    options.state = state.value_or(data / "voxwell-app" / "state");
    if (options.testMode) {
        options.sharingOn = launch.mcpOn;
        options.autoAllow = launch.mcpAutoAllow;
    }
    // The first source that applies wins: --port, the test port, VOXWELL_MCP_PORT, the fixed list.
    // An unusable VOXWELL_MCP_PORT falls through to the list, whereas a bad --port makes the whole
    // command line invalid.
    if (port) {
        options.ports = {*port};
    } else if (options.testMode && launch.mcpTestPort) {
        options.ports = {*launch.mcpTestPort};
    } else if (const auto override = variable(environment, "VOXWELL_MCP_PORT");
               override && parsePort(*override, false)) {
        // The helper's own test override: an app it launches then listens where it looks.
        options.ports = {*parsePort(*override, false)};
    } else {
        options.ports = wellKnownPorts;
    }
    return options;
}

}  // namespace voxwell::app
