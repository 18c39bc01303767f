/*
 * Keeps the accepted protocol versions in one set and answers by exact lookup.
 */
#include "VoxwellMCP/protocol/MCPVersion.h"

namespace voxwell::mcp::MCPVersion {

const std::set<std::string, std::less<>>& supported() {
    static const std::set<std::string, std::less<>> versions{std::string(latest), "2025-06-18"};
    return versions;
}

// Never refuses: an unknown version such as "1.0" is answered with "2025-11-25".
std::string negotiate(std::optional<std::string_view> requested) {
    if (requested && supported().contains(*requested)) return std::string(*requested);
    return std::string(latest);
}

bool isSupported(std::optional<std::string_view> version) {
    return !version || supported().contains(*version);
}

}  // namespace voxwell::mcp::MCPVersion
