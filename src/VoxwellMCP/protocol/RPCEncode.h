// The writers of JSON-RPC 2.0 replies: compact JSON with sorted keys and no line break (framing
// belongs to the transport). Pure functions: any thread may call them.
#pragma once

#include <optional>
#include <string>

#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/protocol/RPCError.h"
#include "VoxwellMCP/protocol/RPCID.h"

namespace voxwell::mcp::RPCEncode {

/// {"error":{"code":…,"message":…},"id":…,"jsonrpc":"2.0"}; an absent id is written as null.
std::string error(const std::optional<RPCID>& id, const RPCError& error);

/// {"id":…,"jsonrpc":"2.0","result":…}. Pass the result by move: it can be large.
std::string result(const RPCID& id, JSONValue result);

}  // namespace voxwell::mcp::RPCEncode
