// The stand-in app's command line and the defaults it falls back on. Pure function; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace voxwell::app {

struct AppOptions {
    static constexpr const char* usage =
        "usage: voxwell-app [--library DIR] [--state DIR] [--port N]\n"
        "Runs the Voxwell app's Claude service on 127.0.0.1 for the voxwell-mcp helper and reads\n"
        "commands on stdin: ticket, setup, bundle <path>, pending, allow <code>, deny <code>,\n"
        "clients, remove <client id>, sharing on|off, quit.\n"
        "Without --port it listens on the first free one of 41873, 44729, 47461 (or on\n"
        "VOXWELL_MCP_PORT when set). The library and state folders default to\n"
        "$XDG_DATA_HOME/voxwell-app/library and .../state ($HOME/.local/share without XDG_DATA_HOME).\n";

    enum class Mode { run, help, invalid };

    Mode mode = Mode::run;
    std::filesystem::path library;
    std::filesystem::path state;
    /// Tried in order; 0 lets the system choose.
    std::vector<std::uint16_t> ports;

    static AppOptions parse(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment);
    /// A decimal port of 1 to 5 digits in 0 ... 65535 (0 only when `allowZero`).
    static std::optional<std::uint16_t> parsePort(const std::string& text, bool allowZero);
};

}  // namespace voxwell::app
