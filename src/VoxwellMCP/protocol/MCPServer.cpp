/*
 * Takes one message from bytes to reply in three steps: parse it, choose an outcome by method
 * name, and encode that outcome. Errors found while parsing go out without an id, whereas errors
 * found later carry the id of the request they answer. A tools/call passes two more gates, the
 * tool name and then the presence of a library, before callLibraryTool does the work. The steps
 * below handle hand back values, and handle alone turns them into JSON text.
 */
#include "VoxwellMCP/protocol/MCPServer.h"

#include "VoxwellMCP/protocol/MCPVersion.h"
#include "VoxwellMCP/protocol/RPCEncode.h"
#include "VoxwellMCP/protocol/RPCMessage.h"
#include "VoxwellMCP/protocol/ToolCatalog.h"
#include "platform/UserDateSettings.h"

#include <utility>

namespace voxwell::mcp {

// Calling an empty std::function throws, so a missing source is replaced here by one that reads
// the system setting at each call.
MCPServer::MCPServer(std::string version, std::shared_ptr<MCPLibrary> library, TimeZoneSource timeZone)
    : version_(std::move(version)),
      library_(std::move(library)),
      timeZone_(timeZone ? std::move(timeZone) : TimeZoneSource([] { return platform::currentDateSettings().timeZoneID; })) {}

MCPReply MCPServer::handle(std::string_view bytes) const {
    auto parsed = RPCMessage::parse(bytes);
    if (const auto* error = std::get_if<RPCError>(&parsed)) {
        // The parser hands back no id with its error, so {"jsonrpc":"1.0","id":7,"method":"ping"}
        // is answered with a null id, not 7.
        return MCPReply::badRequest(RPCEncode::error(std::nullopt, *error));
    }
    // Notifications (notifications/initialized among them) and responses get no reply.
    const auto* request = std::get<RPCMessage>(parsed).request();
    if (request == nullptr) return MCPReply::accepted();

    // The params pointer refers into `parsed`, so nothing below may keep it after handle returns.
    Outcome outcome = dispatch(request->method, request->params ? &*request->params : nullptr);
    if (auto* result = std::get_if<JSONValue>(&outcome)) {
        return MCPReply::message(RPCEncode::result(request->id, std::move(*result)));
    }
    return MCPReply::message(RPCEncode::error(request->id, std::get<RPCError>(outcome)));
}

// No session state is consulted: tools/call is answered even when no initialize came before it.
MCPServer::Outcome MCPServer::dispatch(std::string_view method, const JSONValue* params) const {
    if (method == "initialize") {
        const JSONValue* requested = params != nullptr ? params->member("protocolVersion") : nullptr;
        return initializeResult(requested != nullptr ? requested->stringValue() : std::nullopt);
    }
    if (method == "ping") return JSONValue(JSONValue::Object{});
    if (method == "tools/list") {
        // One copy of the cached array (an initializer list would copy it twice).
        JSONValue::Object result;
        result.set("tools", ToolCatalog::tools());
        return JSONValue(std::move(result));
    }
    if (method == "tools/call") {
        const JSONValue* name = params != nullptr ? params->member("name") : nullptr;
        const auto toolName = name != nullptr ? name->stringValue() : std::nullopt;
        // Covers absent params, an absent name and a name that is not text. Past this line params
        // cannot be null, because the name was found in it.
        if (!toolName) return RPCError::invalidParams();
        return callTool(*toolName, params->member("arguments"));
    }
    return RPCError::methodNotFound();
}

JSONValue MCPServer::initializeResult(std::optional<std::string_view> requestedVersion) const {
    return JSONValue::object({
        {"protocolVersion", MCPVersion::negotiate(requestedVersion)},
        // Tools only: no resources, prompts or logging are offered, and the tool list never changes.
        {"capabilities", JSONValue::object({{"tools", JSONValue::object({{"listChanged", false}})}})},
        {"serverInfo", JSONValue::object({{"name", "voxwell"}, {"title", "Voxwell"}, {"version", version_}})},
        {"instructions", instructions},
    });
}

MCPServer::Outcome MCPServer::callTool(std::string_view name, const JSONValue* arguments) const {
    // Checked before the library, so an unknown tool is a JSON-RPC error on either kind of server.
    // callLibraryTool treats every name but listRecordings as getTranscript, so a new tool has to
    // be added in both places.
    if (name != ToolCatalog::listRecordings && name != ToolCatalog::getTranscript) {
        return RPCError{RPCError::invalidParams().code, "Unknown tool: " + std::string(name)};
    }
    if (!library_) return toolResult(notSetUpText, true);
    return callLibraryTool(name, arguments);
}

JSONValue MCPServer::toolResult(std::string_view text, bool isError) { return textResult(std::string(text), isError); }

// Built with set and emplace_back so that the text is moved at each step; an initializer list
// would copy it.
JSONValue MCPServer::textResult(std::string text, bool isError) {
    JSONValue::Object item;
    item.set("type", "text");
    item.set("text", std::move(text));
    JSONValue::Array content;
    content.emplace_back(std::move(item));
    JSONValue::Object result;
    result.set("content", std::move(content));
    if (isError) result.set("isError", true);
    return result;
}

}  // namespace voxwell::mcp
