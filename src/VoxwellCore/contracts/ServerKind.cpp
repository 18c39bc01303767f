#include "VoxwellCore/contracts/ServerKind.h"

#include <string>

namespace voxwell::core {

std::string_view rawValue(ServerKind kind) {
    switch (kind) {
        case ServerKind::ollama: return "ollama";
        case ServerKind::lmstudio: return "lmstudio";
        case ServerKind::llamacpp: return "llamacpp";
        case ServerKind::mlx: return "mlx";
        case ServerKind::other: return "other";
    }
    return "other";
}

std::optional<ServerKind> parseServerKind(std::string_view text) {
    for (ServerKind kind : allServerKinds) {
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

mcp::JSONValue toJSON(ServerKind kind) { return mcp::JSONValue(rawValue(kind)); }

ServerKind serverKindFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    const auto text = value.stringValue();
    if (!text) throw DecodingError::typeMismatch(at, "String");
    const auto kind = parseServerKind(*text);
    if (!kind) {
        throw DecodingError::dataCorrupted(at, "Cannot initialize ServerKind from invalid String value " +
                                                   std::string(*text));
    }
    return *kind;
}

}  // namespace voxwell::core
