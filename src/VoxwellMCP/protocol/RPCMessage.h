// One JSON-RPC 2.0 message as read from the peer: a request, a notification or a response, and the
// validator that reads it from the bytes of one message. Plain values and a pure function: any
// thread may use them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/protocol/RPCError.h"
#include "VoxwellMCP/protocol/RPCID.h"

namespace voxwell::mcp {

class RPCMessage {
public:
    struct Request {
        RPCID id;
        std::string method;
        /// Exactly as received, of any kind; nothing when the member is absent.
        std::optional<JSONValue> params;

        friend bool operator==(const Request&, const Request&) = default;
    };
    struct Notification {
        std::string method;
        std::optional<JSONValue> params;

        friend bool operator==(const Notification&, const Notification&) = default;
    };
    /// A reply from the peer; its "result" or "error" is not kept.
    struct Response {
        RPCID id;

        friend bool operator==(const Response&, const Response&) = default;
    };
    using Case = std::variant<Request, Notification, Response>;

    RPCMessage(Request request) : value_(std::move(request)) {}
    RPCMessage(Notification notification) : value_(std::move(notification)) {}
    RPCMessage(Response response) : value_(std::move(response)) {}

    /// The message, or RPCError::parseError() for bytes that are not JSON and
    /// RPCError::invalidRequest() for JSON that is not one valid message (batches included).
    /// Never throws.
    static std::variant<RPCMessage, RPCError> parse(std::string_view bytes);

    const Case& value() const noexcept { return value_; }
    const Request* request() const noexcept { return std::get_if<Request>(&value_); }
    const Notification* notification() const noexcept { return std::get_if<Notification>(&value_); }
    const Response* response() const noexcept { return std::get_if<Response>(&value_); }
    /// The method of a request or notification.
    std::optional<std::string_view> method() const noexcept;
    /// The id of a request or response.
    std::optional<RPCID> id() const;

    friend bool operator==(const RPCMessage&, const RPCMessage&) = default;

private:
    Case value_;
};

}  // namespace voxwell::mcp
