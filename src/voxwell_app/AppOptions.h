// The stand-in app's command line and the defaults it falls back on. Pure function; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/config/LaunchConfig.h"
#include "platform/ProcessInfo.h"

namespace voxwell::app {

struct AppOptions {
    static constexpr const char* usage =
        "usage: voxwell-app [--library DIR] [--state DIR] [--port N] [-useFakeEngine] [-uiTesting]\n"
        "Runs the Voxwell app's Claude service on 127.0.0.1 for the voxwell-mcp helper and reads\n"
        "commands on stdin: ticket, setup, bundle <path>, pending, allow <code>, deny <code>,\n"
        "clients, remove <client id>, sharing on|off, quit.\n"
        "Without --port it listens on the first free one of 41873, 44729, 47461 (or on\n"
        "VOXWELL_MCP_PORT when set). The library and state folders default to\n"
        "$XDG_DATA_HOME/voxwell-app/library and .../state ($HOME/.local/share without XDG_DATA_HOME).\n"
        "-useFakeEngine and -uiTesting start a test mode, in which VOXWELL_MCP_TEST_PORT, VOXWELL_MCP=on\n"
        "(sharing starts on) and VOXWELL_MCP_AUTO_ALLOW=on (every Claude app is allowed unasked) count.\n";

    enum class Mode { run, help, invalid };

    Mode mode = Mode::run;
    std::filesystem::path library;
    std::filesystem::path state;
    /// Tried in order; 0 lets the system choose.
    std::vector<std::uint16_t> ports;
    /// The command line itself asks for a test mode. The launch settings' MCP switches count only
    /// then: the environment alone is inherited by every child, and must not let a Claude app in
    /// unasked.
    bool testMode = false;
    /// Sharing starts on, whatever was stored.
    bool sharingOn = false;
    /// Every Claude app that pairs is allowed without the user's approval.
    bool autoAllow = false;

    /// `arguments` without the program's path; `launch` is the process's launch settings.
    static AppOptions parse(const std::vector<std::string>& arguments,
                            const platform::ProcessInfo::Variables& environment,
                            const core::LaunchConfig& launch = {});
    /// A decimal port of 1 to 5 digits in 0 ... 65535 (0 only when `allowZero`).
    static std::optional<std::uint16_t> parsePort(const std::string& text, bool allowZero);
};

}  // namespace voxwell::app
