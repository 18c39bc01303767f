/*
 * Builds each reply as a JSON object, holding either a result or an error, and encodes it to text.
 */
#include "VoxwellMCP/protocol/RPCEncode.h"

namespace voxwell::mcp::RPCEncode {

std::string error(const std::optional<RPCID>& id, const RPCError& error) {
    return JSONValue::object({
                                 {"jsonrpc", "2.0"},
                                 {"id", id ? id->toJSON() : JSONValue()},
                                 {"error", JSONValue::object({{"code", error.code}, {"message", error.message}})},
                             })
        .encoded();
}

// Filled member by member because initializer list elements are const and would be copied.
std::string result(const RPCID& id, JSONValue result) {
    JSONValue::Object reply;
    reply.set("jsonrpc", "2.0");
    reply.set("id", id.toJSON());
    reply.set("result", std::move(result));
    return JSONValue(std::move(reply)).encoded();
}

}  // namespace voxwell::mcp::RPCEncode
