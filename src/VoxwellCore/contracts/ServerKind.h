// The kind of local model server a language model runs on, with its text form (the case name)
// and its JSON coding as that text. A plain value: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class ServerKind { ollama, lmstudio, llamacpp, mlx, other };

/// Every kind, in the order the app lists them.
inline constexpr std::array<ServerKind, 5> allServerKinds{ServerKind::ollama, ServerKind::lmstudio,
                                                          ServerKind::llamacpp, ServerKind::mlx, ServerKind::other};

std::string_view rawValue(ServerKind kind);
/// Exactly one of the five texts (case-sensitive, untrimmed); none for any other.
std::optional<ServerKind> parseServerKind(std::string_view text);

mcp::JSONValue toJSON(ServerKind kind);
/// A JSON string holding one of the five texts; throws DecodingError otherwise.
ServerKind serverKindFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
