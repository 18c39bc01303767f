/*
 * Writes a language hint as a JSON object whose single key names the case, and reads it back.
 * Reading first settles which case is present and then checks that case's value, extending the
 * coding path so that an error points at the nested place.
 */
#include "VoxwellCore/contracts/LanguageHint.h"

#include "VoxwellCore/base/JSONObjectReader.h"

namespace voxwell::core {

mcp::JSONValue LanguageHint::toJSON() const {
    mcp::JSONValue::Object object;
    if (code_) {
        object.set("language", mcp::JSONValue(mcp::JSONValue::Object{{"_0", mcp::JSONValue(*code_)}}));
    } else {
        object.set("automatic", mcp::JSONValue(mcp::JSONValue::Object{}));
    }
    return mcp::JSONValue(std::move(object));
}

LanguageHint LanguageHint::fromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    const mcp::JSONValue::Object& object = objectAt(value, at);
    const mcp::JSONValue* automaticCase = object.find("automatic");
    const mcp::JSONValue* languageCase = object.find("language");
    // Equal results mean both keys are missing or both are present: {} compares false with false
    // and is refused.
    if ((automaticCase != nullptr) == (languageCase != nullptr)) {
        throw DecodingError(DecodingError::Kind::typeMismatch, at, "Invalid number of keys found, expected one.");
    }
    if (automaticCase) {
        // The result is dropped; the call is there to check that the value under the key is an
        // object.
        objectAt(*automaticCase, at / "automatic");
        return automatic();
    }
    const CodingPath languagePath = at / "language";
    return language(JSONObjectReader(*languageCase, languagePath).string("_0"));
}

}  // namespace voxwell::core
