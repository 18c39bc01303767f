// The app-side MCP log: error lines under the app's bundle identifier and the category "mcp",
// written to standard error (the platform's log on this system). Lines carry kinds of failures,
// never messages or user data. Made once on first use; any thread may write.
#pragma once

#include <string_view>

namespace voxwell::mcp::MCPLog {

/// One error-level line.
void error(std::string_view message);

}  // namespace voxwell::mcp::MCPLog
