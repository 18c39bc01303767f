// Why no language model can be used; shown to the user and stored as its raw text.
// Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class LanguageUnavailableReason {
    deviceNotEligible,
    appleIntelligenceOff,
    modelNotReady,
    notSetUp,
    serverNotRunning,
    modelNotDownloaded,
    notLoaded,
    notOnThisMac,
    addressRefused,
    unsupportedLanguage,
};

inline constexpr std::array<LanguageUnavailableReason, 10> allLanguageUnavailableReasons = {
    LanguageUnavailableReason::deviceNotEligible,  LanguageUnavailableReason::appleIntelligenceOff,
    LanguageUnavailableReason::modelNotReady,      LanguageUnavailableReason::notSetUp,
    LanguageUnavailableReason::serverNotRunning,   LanguageUnavailableReason::modelNotDownloaded,
    LanguageUnavailableReason::notLoaded,          LanguageUnavailableReason::notOnThisMac,
    LanguageUnavailableReason::addressRefused,     LanguageUnavailableReason::unsupportedLanguage};

std::string_view rawValue(LanguageUnavailableReason reason);
/// Exact, case-sensitive; any other text gives no value.
std::optional<LanguageUnavailableReason> parseLanguageUnavailableReason(std::string_view text);

mcp::JSONValue toJSON(LanguageUnavailableReason reason);
/// Throws DecodingError unless the value is a string holding a raw text.
LanguageUnavailableReason languageUnavailableReasonFromJSON(const mcp::JSONValue& value,
                                                            const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
