#include "VoxwellCore/base/JSONObjectReader.h"

namespace voxwell::core {

std::int64_t int64At(const mcp::JSONValue& value, const CodingPath& at) {
    if (const auto number = value.exactIntValue()) return *number;
    if (value.kind() == mcp::JSONValue::Kind::number) {
        throw DecodingError::dataCorrupted(at, "Number does not fit in Int64.");
    }
    throw DecodingError::typeMismatch(at, "Int64");
}

bool boolAt(const mcp::JSONValue& value, const CodingPath& at) {
    if (const auto flag = value.boolValue()) return *flag;
    throw DecodingError::typeMismatch(at, "Bool");
}

std::string stringAt(const mcp::JSONValue& value, const CodingPath& at) {
    if (const auto text = value.stringValue()) return std::string(*text);
    throw DecodingError::typeMismatch(at, "String");
}

platform::Uuid uuidAt(const mcp::JSONValue& value, const CodingPath& at) {
    const auto text = value.stringValue();
    if (!text) throw DecodingError::typeMismatch(at, "String");
    if (const auto uuid = platform::Uuid::parse(*text)) return *uuid;
    throw DecodingError::dataCorrupted(at, "Attempted to decode UUID from invalid UUID string.");
}

const mcp::JSONValue::Object& objectAt(const mcp::JSONValue& value, const CodingPath& at) {
    if (const auto* object = value.objectValue()) return *object;
    throw DecodingError::typeMismatch(at, "Dictionary<String, Any>");
}

const mcp::JSONValue::Array& arrayAt(const mcp::JSONValue& value, const CodingPath& at) {
    if (const auto* array = value.arrayValue()) return *array;
    throw DecodingError::typeMismatch(at, "Array<Any>");
}

JSONObjectReader::JSONObjectReader(const mcp::JSONValue& value, const CodingPath& at, InexactInteger inexact)
    : object_(objectAt(value, at)), at_(at), inexact_(inexact) {}

const mcp::JSONValue* JSONObjectReader::present(std::string_view key) const noexcept {
    const mcp::JSONValue* value = object_.find(key);
    return value && !value->isNull() ? value : nullptr;
}

const mcp::JSONValue& JSONObjectReader::required(std::string_view key, std::string_view expected) const {
    const mcp::JSONValue* value = object_.find(key);
    if (!value) throw DecodingError::keyNotFound(at_, key);
    if (value->isNull()) throw DecodingError::valueNotFound(path(key), expected);
    return *value;
}

std::int64_t JSONObjectReader::int64Of(const mcp::JSONValue& value, std::string_view key) const {
    if (inexact_ == InexactInteger::mismatched && !value.exactIntValue()) {
        throw DecodingError::typeMismatch(path(key), "Int64");
    }
    return int64At(value, path(key));
}

std::int64_t JSONObjectReader::int64(std::string_view key) const { return int64Of(required(key, "Int64"), key); }

bool JSONObjectReader::boolean(std::string_view key) const { return boolAt(required(key, "Bool"), path(key)); }

std::string JSONObjectReader::string(std::string_view key) const {
    return stringAt(required(key, "String"), path(key));
}

platform::Uuid JSONObjectReader::uuid(std::string_view key) const { return uuidAt(required(key, "UUID"), path(key)); }

std::optional<std::int64_t> JSONObjectReader::optionalInt64(std::string_view key) const {
    if (const auto* value = present(key)) return int64Of(*value, key);
    return std::nullopt;
}

std::optional<bool> JSONObjectReader::optionalBoolean(std::string_view key) const {
    if (const auto* value = present(key)) return boolAt(*value, path(key));
    return std::nullopt;
}

std::optional<std::string> JSONObjectReader::optionalString(std::string_view key) const {
    if (const auto* value = present(key)) return stringAt(*value, path(key));
    return std::nullopt;
}

}  // namespace voxwell::core
