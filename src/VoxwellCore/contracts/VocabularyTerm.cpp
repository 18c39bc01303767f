#include "VoxwellCore/contracts/VocabularyTerm.h"

namespace voxwell::core {

namespace {

const mcp::JSONValue& required(const mcp::JSONValue::Object& object, const CodingPath& at, std::string_view key,
                               std::string_view type) {
    const mcp::JSONValue* value = object.find(key);
    if (!value) throw DecodingError::keyNotFound(at, key);
    if (value->isNull()) throw DecodingError::valueNotFound(at / key, type);
    return *value;
}

std::string stringAt(const mcp::JSONValue& value, const CodingPath& at) {
    const auto string = value.stringValue();
    if (!string) throw DecodingError::typeMismatch(at, "String");
    return std::string(*string);
}

}  // namespace

mcp::JSONValue VocabularyTerm::toJSON() const {
    mcp::JSONValue::Array written;
    written.reserve(aliases.size());
    for (const std::string& alias : aliases) written.emplace_back(alias);
    return mcp::JSONValue(mcp::JSONValue::Object{{"text", mcp::JSONValue(text)}, {"aliases", mcp::JSONValue(std::move(written))}});
}

VocabularyTerm VocabularyTerm::fromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    const mcp::JSONValue::Object* object = value.objectValue();
    if (!object) throw DecodingError::typeMismatch(at, "Dictionary<String, Any>");
    VocabularyTerm term;
    const CodingPath textPath = at / "text";
    term.text = stringAt(required(*object, at, "text", "String"), textPath);
    const CodingPath aliasesPath = at / "aliases";
    const mcp::JSONValue::Array* aliases = required(*object, at, "aliases", "Array<String>").arrayValue();
    if (!aliases) throw DecodingError::typeMismatch(aliasesPath, "Array<String>");
    term.aliases.reserve(aliases->size());
    for (std::size_t i = 0; i < aliases->size(); ++i) term.aliases.push_back(stringAt((*aliases)[i], aliasesPath[i]));
    return term;
}

}  // namespace voxwell::core
