// The road of a tools/call through the app's recording library: arguments, library, result text.
#include "VoxwellMCP/protocol/MCPServer.h"

namespace voxwell::mcp {

MCPServer::Outcome MCPServer::callLibraryTool(std::string_view /*name*/, const JSONValue* /*arguments*/) const {
    // The library tools are not wired in yet; an unexpected failure is what the peer must see.
    return RPCError::internalError();
}

}  // namespace voxwell::mcp
