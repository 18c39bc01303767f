/*
 * Reads one message and sorts it by the members it has: a method with an id is a request, a method
 * alone is a notification, and an id with a result or an error is a response. The checks run in
 * order and the first failure decides the answer. Text that is not JSON gives a parse error, and
 * JSON of the wrong shape an invalid request.
 */
#include "VoxwellMCP/protocol/RPCMessage.h"

namespace voxwell::mcp {

namespace {

// Moves the member's value out of the parsed message rather than copying it: params and results
// can be megabytes long.
std::optional<JSONValue> takeMember(JSONValue::Object& object, std::string_view key) {
    JSONValue* value = object.find(key);
    if (!value) return std::nullopt;
    // The key stays in the object with a moved-from value, so take each member once.
    return std::move(*value);
}

std::variant<RPCMessage, RPCError> validate(JSONValue::Object& object) {
    const JSONValue* version = object.find("jsonrpc");
    if (!version || version->stringValue() != std::optional<std::string_view>("2.0")) {
        return RPCError::invalidRequest();
    }
    const JSONValue* id = object.find("id");
    if (const JSONValue* method = object.find("method")) {
        const auto name = method->stringValue();
        if (!name) return RPCError::invalidRequest();
        if (id) {
            auto requestID = RPCID::fromJSON(*id);
            // An id that is present but unusable, null included, makes the message invalid; it is
            // not read as a notification.
            if (!requestID) return RPCError::invalidRequest();
            // `name` still refers into the object here, which holds because only the params member
            // is moved out.
            return RPCMessage(RPCMessage::Request{std::move(*requestID), std::string(*name), takeMember(object, "params")});
        }
        return RPCMessage(RPCMessage::Notification{std::string(*name), takeMember(object, "params")});
    }
    if (!id) return RPCError::invalidRequest();
    auto responseID = RPCID::fromJSON(*id);
    if (!responseID) return RPCError::invalidRequest();
    if (!object.contains("result") && !object.contains("error")) return RPCError::invalidRequest();
    return RPCMessage(RPCMessage::Response{std::move(*responseID)});
}

}  // namespace

std::variant<RPCMessage, RPCError> RPCMessage::parse(std::string_view bytes) {
    try {
        JSONValue value;
        try {
            value = JSONValue::parse(bytes);
        } catch (const JSONParseError&) {
            return RPCError::parseError();
        }
        JSONValue::Object* object = value.mutableObject();
        if (!object) return RPCError::invalidRequest();
        return validate(*object);
    } catch (const std::bad_alloc&) {
        // Out of memory while reading one message: it could not be read, and the process goes on.
        return RPCError::parseError();
    }
}

// The view refers into this message and must not outlive it.
std::optional<std::string_view> RPCMessage::method() const noexcept {
    if (const auto* request = this->request()) return std::string_view(request->method);
    if (const auto* notification = this->notification()) return std::string_view(notification->method);
    return std::nullopt;
}

std::optional<RPCID> RPCMessage::id() const {
    if (const auto* request = this->request()) return request->id;
    if (const auto* response = this->response()) return response->id;
    return std::nullopt;
}

}  // namespace voxwell::mcp
