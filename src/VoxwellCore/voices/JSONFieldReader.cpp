/*
 * Turns the members of one JSON object into typed values. Each scalar reader looks its key up
 * through required or optional, then hands the value and the path extended by that key to the
 * static converter of the type, which does the checking. A field and an array element therefore
 * fail with the same kinds of error. A reader holds references to the object and the path and no
 * other state, so fields can be read in any order and more than once.
 */
#include "VoxwellCore/voices/JSONFieldReader.h"

#include "VoxwellJSON/FloatNumber.h"

namespace voxwell::core {

using mcp::JSONValue;

namespace {

// Runs in the constructor's initialiser list, so a value of another type throws before a reader
// exists. The reference returned points into value itself; nothing is copied.
const JSONValue::Object& objectOf(const JSONValue& value, const CodingPath& path) {
    const auto* object = value.objectValue();
    if (!object) throw DecodingError::typeMismatch(path, "a dictionary");
    return *object;
}

// The text of a number for an error message, as the writer writes it.
std::string numberText(const JSONValue& value) { return value.encoded(); }

}  // namespace

JSONFieldReader::JSONFieldReader(const JSONValue& value, const CodingPath& path)
    : object_(objectOf(value, path)), path_(path) {}

const JSONValue& JSONFieldReader::required(std::string_view key) const {
    const JSONValue* value = object_.find(key);
    // The path passed here is the object's own, with the key given separately; the converters'
    // errors carry the path with the key already appended.
    if (!value) throw DecodingError::keyNotFound(path_, key);
    return *value;
}

const JSONValue* JSONFieldReader::optional(std::string_view key) const {
    const JSONValue* value = object_.find(key);
    // Folds null into absent. A present value of the wrong type is still returned, so the
    // converter throws on it instead of the field silently reading as absent.
    return value && !value->isNull() ? value : nullptr;
}

std::string JSONFieldReader::string(std::string_view key) const { return stringAt(required(key), pathOf(key)); }

std::optional<std::string> JSONFieldReader::optionalString(std::string_view key) const {
    const JSONValue* value = optional(key);
    if (!value) return std::nullopt;
    return stringAt(*value, pathOf(key));
}

bool JSONFieldReader::boolean(std::string_view key) const { return booleanAt(required(key), pathOf(key)); }

std::int64_t JSONFieldReader::integer(std::string_view key) const { return integerAt(required(key), pathOf(key)); }

std::optional<std::int64_t> JSONFieldReader::optionalInteger(std::string_view key) const {
    const JSONValue* value = optional(key);
    if (!value) return std::nullopt;
    return integerAt(*value, pathOf(key));
}

double JSONFieldReader::number(std::string_view key) const { return numberAt(required(key), pathOf(key)); }

float JSONFieldReader::float32(std::string_view key) const { return float32At(required(key), pathOf(key)); }

std::optional<float> JSONFieldReader::optionalFloat32(std::string_view key) const {
    const JSONValue* value = optional(key);
    if (!value) return std::nullopt;
    return float32At(*value, pathOf(key));
}

platform::Uuid JSONFieldReader::uuid(std::string_view key) const { return uuidAt(required(key), pathOf(key)); }

std::optional<platform::Uuid> JSONFieldReader::optionalUuid(std::string_view key) const {
    const JSONValue* value = optional(key);
    if (!value) return std::nullopt;
    return uuidAt(*value, pathOf(key));
}

const JSONValue::Array& JSONFieldReader::array(std::string_view key) const {
    // Checks only that the value is an array. The elements are handed out unchecked, by reference
    // into the JSON value, for the caller to convert one by one.
    const auto* array = required(key).arrayValue();
    if (!array) throw DecodingError::typeMismatch(pathOf(key), "an array");
    return *array;
}

std::string JSONFieldReader::stringAt(const JSONValue& value, const CodingPath& path) {
    const auto text = value.stringValue();
    if (!text) throw DecodingError::typeMismatch(path, "a string");
    return std::string(*text);
}

bool JSONFieldReader::booleanAt(const JSONValue& value, const CodingPath& path) {
    const auto flag = value.boolValue();
    if (!flag) throw DecodingError::typeMismatch(path, "a boolean");
    return *flag;
}

std::int64_t JSONFieldReader::integerAt(const JSONValue& value, const CodingPath& path) {
    // Separates the two failures: the text "5" is not a number and stops here as a type mismatch,
    // while 1.5 passes and is refused below as corrupted data.
    if (!value.doubleValue()) throw DecodingError::typeMismatch(path, "an integer");
    const auto integer = value.exactIntValue();
    if (!integer) {
        throw DecodingError::dataCorrupted(path, "Parsed JSON number <" + numberText(value) + "> does not fit in Int.");
    }
    return *integer;
}

double JSONFieldReader::numberAt(const JSONValue& value, const CodingPath& path) {
    // Has no range step, unlike float32At: the double is returned as read.
    const auto number = value.doubleValue();
    if (!number) throw DecodingError::typeMismatch(path, "a number");
    return *number;
}

float JSONFieldReader::float32At(const JSONValue& value, const CodingPath& path) {
    // The double serves only as the type check; the float is made from the JSON value itself. For
    // example 1e39 is a number, but lies above the largest float, about 3.4e38, so it gets past
    // this line and is then reported as corrupted data.
    if (!value.doubleValue()) throw DecodingError::typeMismatch(path, "a number");
    const auto number = mcp::floatValue(value);
    if (!number) {
        throw DecodingError::dataCorrupted(path, "Parsed JSON number <" + numberText(value) + "> does not fit in Float.");
    }
    return *number;
}

platform::Uuid JSONFieldReader::uuidAt(const JSONValue& value, const CodingPath& path) {
    const auto text = value.stringValue();
    if (!text) throw DecodingError::typeMismatch(path, "a UUID string");
    // Reached only with a string, so a failure from here on means malformed text, not a wrong
    // type.
    const auto uuid = platform::Uuid::parse(*text);
    if (!uuid) throw DecodingError::dataCorrupted(path, "Attempted to decode UUID from invalid UUID string.");
    return *uuid;
}

}  // namespace voxwell::core
