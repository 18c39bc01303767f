/*
 * Reads typed fields out of parsed JSON and turns a mismatch into a DecodingError that says where
 * it lies. object, text and integer check a value already in hand, and their path is that of the
 * value. The readers that take a key expect the path of the enclosing object and append the key
 * themselves before they check the type.
 */
#include "VoxwellCore/summaries/SummaryJSON.h"

namespace voxwell::core::SummaryJSON {

using mcp::JSONValue;

const JSONValue::Object& object(const JSONValue& value, const CodingPath& path) {
    const JSONValue::Object* members = value.objectValue();
    if (!members) throw DecodingError::typeMismatch(path, "an object");
    return *members;
}

const JSONValue& required(const JSONValue::Object& object, std::string_view key, const CodingPath& path) {
    const JSONValue* value = object.find(key);
    if (!value) throw DecodingError::keyNotFound(path, key);
    // A null is reported at the field's own path, while a missing key is reported at the object's
    // path with the key beside it.
    if (value->isNull()) throw DecodingError::valueNotFound(path / key, "a value");
    return *value;
}

std::string text(const JSONValue& value, const CodingPath& path) {
    const auto string = value.stringValue();
    if (!string) throw DecodingError::typeMismatch(path, "a string");
    return std::string(*string);
}

std::int64_t integer(const JSONValue& value, const CodingPath& path) {
    const auto number = value.exactIntValue();
    if (!number) throw DecodingError::typeMismatch(path, "an integer");
    return *number;
}

std::string requiredText(const JSONValue::Object& object, std::string_view key, const CodingPath& path) {
    return text(required(object, key, path), path / key);
}

std::int64_t requiredInteger(const JSONValue::Object& object, std::string_view key, const CodingPath& path) {
    return integer(required(object, key, path), path / key);
}

std::optional<std::string> optionalText(const JSONValue::Object& object, std::string_view key,
                                        const CodingPath& path) {
    const JSONValue* value = object.find(key);
    // Only a missing key or a null reads as absent; a value of another type, such as a number,
    // still throws through text.
    if (!value || value->isNull()) return std::nullopt;
    return text(*value, path / key);
}

}  // namespace voxwell::core::SummaryJSON
