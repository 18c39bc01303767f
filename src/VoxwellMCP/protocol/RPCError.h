// A JSON-RPC 2.0 error: its code and the message sent to the peer. A plain value that can be
// returned or thrown; any thread may use it.
#pragma once

#include <cstdint>
#include <string>

namespace voxwell::mcp {

struct RPCError {
    std::int64_t code;
    std::string message;

    // The five standard errors. Other errors use one of these codes with a message of their own.
    static RPCError parseError() { return {-32700, "Parse error"}; }
    static RPCError invalidRequest() { return {-32600, "Invalid Request"}; }
    static RPCError methodNotFound() { return {-32601, "Method not found"}; }
    static RPCError invalidParams() { return {-32602, "Invalid params"}; }
    static RPCError internalError() { return {-32603, "Internal error"}; }

    friend bool operator==(const RPCError&, const RPCError&) = default;
};

}  // namespace voxwell::mcp
