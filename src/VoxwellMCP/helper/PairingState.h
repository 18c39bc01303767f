// The pairing state that a signed 403 from the app names, and the verdict of a pairing exchange.
// Plain enumerations with their wire texts: any thread may use them.
#pragma once

#include <optional>
#include <string_view>

namespace voxwell::mcp {

enum class PairingState { pending, denied, unknown };

std::string_view rawValue(PairingState state);
/// Exact and case-sensitive; nothing for any other text.
std::optional<PairingState> parsePairingState(std::string_view text);

enum class PairStatus { pending, allowed, denied };

std::string_view rawValue(PairStatus status);
/// Exact and case-sensitive; nothing for any other text.
std::optional<PairStatus> parsePairStatus(std::string_view text);

}  // namespace voxwell::mcp
