/*
 * Reads typed values out of parsed JSON and reports failures as DecodingError with the path of the
 * value. The free functions each convert one value; the reader's methods look a key up first, then
 * pass the value on for conversion. Lookup comes in two forms: required throws for a missing or
 * null member, while present treats both as absent. The rules given at construction decide how a
 * null in a required member is reported.
 */
#include "VoxwellCore/base/JSONObjectReader.h"

#include "VoxwellJSON/FloatNumber.h"

namespace voxwell::core {

using mcp::JSONValue;

// Without an exact integer the error depends on the caller: under InexactInteger::corrupted a JSON
// number is reported as corrupt data and quoted in the message. Under any other setting, and for
// values that are no number, it is a type mismatch.
std::int64_t int64At(const JSONValue& value, const CodingPath& at, InexactInteger inexact) {
    if (const auto number = value.exactIntValue()) return *number;
    if (value.kind() == JSONValue::Kind::number && inexact == InexactInteger::corrupted) {
        throw DecodingError::dataCorrupted(at, "Parsed JSON number <" + value.encoded() + "> does not fit in Int64.");
    }
    throw DecodingError::typeMismatch(at, "Int64");
}

double doubleAt(const JSONValue& value, const CodingPath& at) {
    if (const auto number = value.doubleValue()) return *number;
    throw DecodingError::typeMismatch(at, "Double");
}

// Asks for a float directly instead of narrowing the result of doubleAt.
float floatAt(const JSONValue& value, const CodingPath& at) {
    if (const auto number = mcp::floatValue(value)) return *number;
    throw DecodingError::typeMismatch(at, "Float");
}

bool boolAt(const JSONValue& value, const CodingPath& at) {
    if (const auto flag = value.boolValue()) return *flag;
    throw DecodingError::typeMismatch(at, "Bool");
}

std::string stringAt(const JSONValue& value, const CodingPath& at) {
    if (const auto text = value.stringValue()) return std::string(*text);
    throw DecodingError::typeMismatch(at, "String");
}

// Two failures are kept apart: a value that is no string is a type mismatch, a string that does
// not parse is corrupt data.
platform::Uuid uuidAt(const JSONValue& value, const CodingPath& at) {
    const auto text = value.stringValue();
    if (!text) throw DecodingError::typeMismatch(at, "String");
    if (const auto uuid = platform::Uuid::parse(*text)) return *uuid;
    throw DecodingError::dataCorrupted(at, "Attempted to decode UUID from invalid UUID string.");
}

// Returns a reference rather than a copy, so the JSON value must outlive its use; arrayAt does the
// same.
const JSONValue::Object& objectAt(const JSONValue& value, const CodingPath& at) {
    if (const auto* object = value.objectValue()) return *object;
    throw DecodingError::typeMismatch(at, "Dictionary<String, Any>");
}

const JSONValue::Array& arrayAt(const JSONValue& value, const CodingPath& at) {
    if (const auto* array = value.arrayValue()) return *array;
    throw DecodingError::typeMismatch(at, "Array<Any>");
}

// objectAt runs in the initialiser list, so a value that is no object throws before a reader
// exists.
JSONObjectReader::JSONObjectReader(const JSONValue& value, const CodingPath& at, JSONReadRules rules)
    : object_(objectAt(value, at)), at_(at), rules_(rules) {}

const JSONValue* JSONObjectReader::present(std::string_view key) const noexcept {
    const JSONValue* value = object_.find(key);
    return value && !value->isNull() ? value : nullptr;
}

const JSONValue& JSONObjectReader::required(std::string_view key, std::string_view expected) const {
    // A missing key is reported from at_, because keyNotFound appends the key itself; the null
    // errors below need path(key) instead.
    const JSONValue* value = object_.find(key);
    if (!value) throw DecodingError::keyNotFound(at_, key);
    if (value->isNull()) {
        // A null is either a type mismatch or a value not found, as the rules say; expected only
        // words these two errors.
        if (rules_.nullRequired == NullRequired::typeMismatch) throw DecodingError::typeMismatch(path(key), expected);
        throw DecodingError::valueNotFound(path(key), expected);
    }
    return *value;
}

std::int64_t JSONObjectReader::int64(std::string_view key) const { return int64Of(required(key, "Int64"), key); }

double JSONObjectReader::number(std::string_view key) const { return doubleAt(required(key, "Double"), path(key)); }

float JSONObjectReader::float32(std::string_view key) const { return floatAt(required(key, "Float"), path(key)); }

bool JSONObjectReader::boolean(std::string_view key) const { return boolAt(required(key, "Bool"), path(key)); }

std::string JSONObjectReader::string(std::string_view key) const {
    return stringAt(required(key, "String"), path(key));
}

// The expected name differs by failure: a null is reported as wanting "UUID", a number as wanting
// "String", since uuidAt first needs text.
platform::Uuid JSONObjectReader::uuid(std::string_view key) const { return uuidAt(required(key, "UUID"), path(key)); }

// Uses the same int64Of as int64, so a member that is there is converted alike whether optional or
// required.
std::optional<std::int64_t> JSONObjectReader::optionalInt64(std::string_view key) const {
    if (const auto* value = present(key)) return int64Of(*value, key);
    return std::nullopt;
}

// Passes on floatAt, the converter float32 uses; the optional readers below likewise share theirs
// with their required counterparts.
std::optional<float> JSONObjectReader::optionalFloat32(std::string_view key) const {
    return optionalMember(key, floatAt);
}

std::optional<bool> JSONObjectReader::optionalBoolean(std::string_view key) const {
    return optionalMember(key, boolAt);
}

std::optional<std::string> JSONObjectReader::optionalString(std::string_view key) const {
    return optionalMember(key, stringAt);
}

std::optional<platform::Uuid> JSONObjectReader::optionalUuid(std::string_view key) const {
    return optionalMember(key, uuidAt);
}

}  // namespace voxwell::core
