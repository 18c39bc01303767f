#include "VoxwellMCP/helper/OneLineReply.h"

#include "VoxwellJSON/JSONValue.h"

namespace voxwell::mcp {

std::optional<std::string> oneLineReply(std::string_view reply) {
    // An empty or blank reply would be a line without any JSON text on it.
    if (reply.find_first_not_of(" \t\r") == std::string_view::npos) return std::nullopt;
    if (reply.find('\n') == std::string_view::npos) return std::string(reply);
    JSONValue value;
    try {
        value = JSONValue::parse(reply);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    if (value.kind() != JSONValue::Kind::object && value.kind() != JSONValue::Kind::array) {
        return std::nullopt;
    }
    // The writer answers "null" for what it cannot write; an object or array never reads so.
    std::string line = value.encoded();
    if (line == "null" || line.find('\n') != std::string::npos) return std::nullopt;
    return line;
}

}  // namespace voxwell::mcp
