/*
 * Maps each provider kind to its raw text and back, as plain text and as JSON. Both readers go
 * through parseLanguageProviderKind, so they accept the same texts.
 */
#include "VoxwellCore/contracts/LanguageProviderKind.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(LanguageProviderKind kind) {
    switch (kind) {
        case LanguageProviderKind::apple: return "apple";
        case LanguageProviderKind::localServer: return "localServer";
        case LanguageProviderKind::remoteAPI: return "remoteAPI";
        case LanguageProviderKind::fake: return "fake";
    }
    return "fake";
}

std::optional<LanguageProviderKind> parseLanguageProviderKind(std::string_view text) {
    // The candidates come from the array in the header: a kind missing there could be written but
    // not read back.
    return caseWithRawValue(allLanguageProviderKinds, text);
}

mcp::JSONValue toJSON(LanguageProviderKind kind) { return mcp::JSONValue(rawValue(kind)); }

LanguageProviderKind languageProviderKindFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "LanguageProviderKind", &parseLanguageProviderKind);
}

}  // namespace voxwell::core
