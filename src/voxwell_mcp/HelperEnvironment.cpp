/*
 * Reduces the process environment to two optional overrides and supplies the list of ports the
 * bridge is given. main calls processVariables, then parse, then ports. A rejected value leaves
 * its field empty, just as an unset variable does, so the normal setting applies.
 */
#include "voxwell_mcp/HelperEnvironment.h"

#include "VoxwellMCP/helper/ContainsNonDigit.h"
#include "VoxwellMCP/helper/StdioBridge.h"

#include "platform/ProcessInfo.h"

namespace voxwell::mcp {
namespace {

std::optional<std::uint16_t> portOverride(std::string_view text) {
    // Five characters at most keep the sum below far from overflow. Leading zeros pass: "00080"
    // gives 80.
    if (text.empty() || text.size() > 5 || containsNonDigit(text)) return std::nullopt;
    unsigned value = 0;
    for (const char digit : text) value = value * 10 + unsigned(digit - '0');  // at most 99999
    // Five digits can still exceed a port number: "65536" is refused here, as is "0", before the
    // cast could wrap it.
    if (value < 1 || value > 65535) return std::nullopt;
    return std::uint16_t(value);
}

}  // namespace

HelperEnvironment HelperEnvironment::parse(const std::map<std::string, std::string, std::less<>>& variables) {
    HelperEnvironment environment;
    if (const auto port = variables.find("VOXWELL_MCP_PORT"); port != variables.end()) {
        environment.port = portOverride(port->second);
    }
    if (const auto folder = variables.find("VOXWELL_MCP_STATE_DIR"); folder != variables.end()) {
        const std::string& path = folder->second;
        // A relative path is ignored, so the folder never depends on the directory the helper was
        // started in.
        if (path.starts_with('/') && path.find('\0') == std::string::npos) environment.stateDirectory = path;
    }
    return environment;
}

std::map<std::string, std::string, std::less<>> HelperEnvironment::processVariables() {
    // Raw: the state folder is a path, and a path that is not UTF-8 names its own folder.
    return platform::ProcessInfo::environment(platform::ProcessInfo::Bytes::raw);
}

std::vector<std::uint16_t> HelperEnvironment::ports() const {
    if (port) return {*port};
    return {WellKnownPorts::all.begin(), WellKnownPorts::all.end()};
}

}  // namespace voxwell::mcp
