/*
 * Maps each unavailable reason to its raw text and back. rawValue is the one place that spells the
 * texts; writing JSON uses it directly, and reading JSON goes through the text parser, so a
 * changed spelling also changes what stored values are accepted.
 */
#include "VoxwellCore/contracts/LanguageUnavailableReason.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(LanguageUnavailableReason reason) {
    switch (reason) {
        case LanguageUnavailableReason::deviceNotEligible: return "deviceNotEligible";
        case LanguageUnavailableReason::appleIntelligenceOff: return "appleIntelligenceOff";
        case LanguageUnavailableReason::modelNotReady: return "modelNotReady";
        case LanguageUnavailableReason::notSetUp: return "notSetUp";
        case LanguageUnavailableReason::serverNotRunning: return "serverNotRunning";
        case LanguageUnavailableReason::modelNotDownloaded: return "modelNotDownloaded";
        case LanguageUnavailableReason::notLoaded: return "notLoaded";
        case LanguageUnavailableReason::notOnThisMac: return "notOnThisMac";
        case LanguageUnavailableReason::addressRefused: return "addressRefused";
        case LanguageUnavailableReason::unsupportedLanguage: return "unsupportedLanguage";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "notSetUp";
}

std::optional<LanguageUnavailableReason> parseLanguageUnavailableReason(std::string_view text) {
    // Searches the header's array, so a new reason has to be added there as well as to the enum
    // and the switch above.
    return caseWithRawValue(allLanguageUnavailableReasons, text);
}

mcp::JSONValue toJSON(LanguageUnavailableReason reason) { return mcp::JSONValue(rawValue(reason)); }

LanguageUnavailableReason languageUnavailableReasonFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "LanguageUnavailableReason", &parseLanguageUnavailableReason);
}

}  // namespace voxwell::core
