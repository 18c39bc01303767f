// The environment variables the helper reads, for tests only: one port instead of the well-known
// ones, and another state folder. Read once at start-up; a plain value any thread may use.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace voxwell::mcp {

struct HelperEnvironment {
    std::optional<std::uint16_t> port;
    /// An absolute path.
    std::optional<std::string> stateDirectory;

    /// VOXWELL_MCP_PORT when it is 1 to 5 ASCII digits worth 1 to 65535; VOXWELL_MCP_STATE_DIR
    /// when it begins with "/" and holds no NUL. Other values are ignored without a word.
    static HelperEnvironment parse(const std::map<std::string, std::string, std::less<>>& variables);
    /// The process's own environment, byte for byte.
    static std::map<std::string, std::string, std::less<>> processVariables();

    /// The override port alone, else the well-known ports.
    std::vector<std::uint16_t> ports() const;

    friend bool operator==(const HelperEnvironment&, const HelperEnvironment&) = default;
};

}  // namespace voxwell::mcp
