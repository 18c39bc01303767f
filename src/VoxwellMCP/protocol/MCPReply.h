// The outcome of one MCP message: a reply to send, an error reply for a message that could not be
// read, or nothing to send. A plain value: any thread may use it.
#pragma once

#include <string>
#include <utility>

namespace voxwell::mcp {

class MCPReply {
public:
    enum class Kind {
        message,     // a JSON-RPC result or error reply
        badRequest,  // a JSON-RPC error reply with a null id (the HTTP endpoint answers 400)
        accepted,    // a notification or a response: nothing to send
    };

    static MCPReply message(std::string bytes) { return MCPReply(Kind::message, std::move(bytes)); }
    static MCPReply badRequest(std::string bytes) { return MCPReply(Kind::badRequest, std::move(bytes)); }
    static MCPReply accepted() { return MCPReply(Kind::accepted, {}); }

    Kind kind() const { return kind_; }
    /// The reply's JSON text; empty for `accepted`.
    const std::string& bytes() const { return bytes_; }

    friend bool operator==(const MCPReply&, const MCPReply&) = default;

private:
    MCPReply(Kind kind, std::string bytes) : kind_(kind), bytes_(std::move(bytes)) {}

    Kind kind_;
    std::string bytes_;
};

}  // namespace voxwell::mcp
