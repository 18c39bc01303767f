/*
 * Writes a server kind as its text and reads it back, in plain form and in JSON. Both readers
 * share parseServerKind, so they accept the same texts.
 */
#include "VoxwellCore/contracts/ServerKind.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(ServerKind kind) {
    switch (kind) {
        case ServerKind::ollama: return "ollama";
        case ServerKind::lmstudio: return "lmstudio";
        case ServerKind::llamacpp: return "llamacpp";
        case ServerKind::mlx: return "mlx";
        case ServerKind::other: return "other";
    }
    // Only a value that is none of the enumerators gets here; it is written as other.
    return "other";
}

std::optional<ServerKind> parseServerKind(std::string_view text) {
    return caseWithRawValue(allServerKinds, text);
}

mcp::JSONValue toJSON(ServerKind kind) { return mcp::JSONValue(rawValue(kind)); }

ServerKind serverKindFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON<ServerKind>(value, at, "ServerKind", parseServerKind);
}

}  // namespace voxwell::core
