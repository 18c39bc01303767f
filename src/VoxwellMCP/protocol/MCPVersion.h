// The MCP protocol versions this system speaks, and the choice of one for a client's request.
// Constants and pure functions: any thread may use them.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace voxwell::mcp::MCPVersion {

inline constexpr std::string_view latest = "2025-11-25";

/// "2025-11-25" and "2025-06-18". Versions compare as exact texts: there is no ordering and no
/// fallback to an older one.
const std::set<std::string, std::less<>>& supported();

/// The requested version when it is supported, otherwise the latest.
std::string negotiate(std::optional<std::string_view> requested);

/// True for an absent version, otherwise whether it is supported.
bool isSupported(std::optional<std::string_view> version);

}  // namespace voxwell::mcp::MCPVersion
