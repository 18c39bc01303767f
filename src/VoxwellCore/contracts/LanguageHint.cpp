#include "VoxwellCore/contracts/LanguageHint.h"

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
    const mcp::JSONValue::Object* object = value.objectValue();
    if (!object) throw DecodingError::typeMismatch(at, "Dictionary<String, Any>");
    const mcp::JSONValue* automaticCase = object->find("automatic");
    const mcp::JSONValue* languageCase = object->find("language");
    if ((automaticCase != nullptr) == (languageCase != nullptr)) {
        throw DecodingError(DecodingError::Kind::typeMismatch, at, "Invalid number of keys found, expected one.");
    }
    if (automaticCase) {
        if (!automaticCase->objectValue()) throw DecodingError::typeMismatch(at / "automatic", "Dictionary<String, Any>");
        return automatic();
    }
    const CodingPath languagePath = at / "language";
    const mcp::JSONValue::Object* payload = languageCase->objectValue();
    if (!payload) throw DecodingError::typeMismatch(languagePath, "Dictionary<String, Any>");
    const mcp::JSONValue* code = payload->find("_0");
    if (!code) throw DecodingError::keyNotFound(languagePath, "_0");
    if (code->isNull()) throw DecodingError::valueNotFound(languagePath / "_0", "String");
    const auto text = code->stringValue();
    if (!text) throw DecodingError::typeMismatch(languagePath / "_0", "String");
    return language(std::string(*text));
}

}  // namespace voxwell::core
