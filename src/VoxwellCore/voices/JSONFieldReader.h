// Reads the fields of one JSON object of a stored record, throwing the core's DecodingError that
// names the key: keyNotFound for a missing required key, typeMismatch for a value of another type
// (null included), dataCorrupted for a number out of its field's range or a malformed UUID. A
// missing or null optional key reads as absent. Short-lived, on the reading thread's stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Uuid.h"

namespace voxwell::core {

class JSONFieldReader {
public:
    /// Throws typeMismatch at `path` when `value` is not an object. Both must outlive the reader.
    JSONFieldReader(const mcp::JSONValue& value, const CodingPath& path);

    /// The value of a required key, null included: the typed readers refuse null as a type mismatch.
    const mcp::JSONValue& required(std::string_view key) const;
    /// The value of an optional key; nullptr when missing or null.
    const mcp::JSONValue* optional(std::string_view key) const;
    CodingPath pathOf(std::string_view key) const { return path_ / key; }

    std::string string(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    bool boolean(std::string_view key) const;
    /// An integral number within the int64 range.
    std::int64_t integer(std::string_view key) const;
    std::optional<std::int64_t> optionalInteger(std::string_view key) const;
    double number(std::string_view key) const;
    /// A number that rounds to a finite float.
    float float32(std::string_view key) const;
    std::optional<float> optionalFloat32(std::string_view key) const;
    /// The 36-character text in either case.
    platform::Uuid uuid(std::string_view key) const;
    std::optional<platform::Uuid> optionalUuid(std::string_view key) const;
    const mcp::JSONValue::Array& array(std::string_view key) const;

    // The same conversions of a value found elsewhere (an array element), at `path`.
    static std::string stringAt(const mcp::JSONValue& value, const CodingPath& path);
    static bool booleanAt(const mcp::JSONValue& value, const CodingPath& path);
    static std::int64_t integerAt(const mcp::JSONValue& value, const CodingPath& path);
    static double numberAt(const mcp::JSONValue& value, const CodingPath& path);
    static float float32At(const mcp::JSONValue& value, const CodingPath& path);
    static platform::Uuid uuidAt(const mcp::JSONValue& value, const CodingPath& path);

private:
    const mcp::JSONValue::Object& object_;
    const CodingPath& path_;
};

}  // namespace voxwell::core
