// Where a language model runs: the platform's on-device model, a model server on this computer, a
// remote service or the simulated model of tests. Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class LanguageProviderKind { apple, localServer, remoteAPI, fake };

inline constexpr std::array<LanguageProviderKind, 4> allLanguageProviderKinds = {
    LanguageProviderKind::apple, LanguageProviderKind::localServer, LanguageProviderKind::remoteAPI,
    LanguageProviderKind::fake};

std::string_view rawValue(LanguageProviderKind kind);
/// Exact, case-sensitive; any other text gives no value.
std::optional<LanguageProviderKind> parseLanguageProviderKind(std::string_view text);

mcp::JSONValue toJSON(LanguageProviderKind kind);
/// Throws DecodingError unless the value is a string holding a raw text.
LanguageProviderKind languageProviderKindFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
