// Reads the members of one JSON object into a record's fields, the way every synced record reads:
// a missing member and null are alike for optional fields, integers are exact int64 values,
// booleans only true and false, UUIDs in either case; failures throw DecodingError at the member's
// coding path. Lives on the reader's stack for one object; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VoxwellCore/contracts/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Uuid.h"

namespace voxwell::core {

// Single values, for array elements and members alike.
std::int64_t int64At(const mcp::JSONValue& value, const CodingPath& at);
bool boolAt(const mcp::JSONValue& value, const CodingPath& at);
std::string stringAt(const mcp::JSONValue& value, const CodingPath& at);
platform::Uuid uuidAt(const mcp::JSONValue& value, const CodingPath& at);
const mcp::JSONValue::Object& objectAt(const mcp::JSONValue& value, const CodingPath& at);
const mcp::JSONValue::Array& arrayAt(const mcp::JSONValue& value, const CodingPath& at);

class JSONObjectReader {
public:
    /// Throws a type mismatch when `value` is not an object. `at` must outlive the reader.
    JSONObjectReader(const mcp::JSONValue& value, const CodingPath& at);

    const mcp::JSONValue::Object& object() const noexcept { return object_; }
    CodingPath path(std::string_view key) const { return at_ / key; }

    /// The member when it is present and not null.
    const mcp::JSONValue* present(std::string_view key) const noexcept;
    /// The member, which must be present and not null; `expected` names its type for the error.
    const mcp::JSONValue& required(std::string_view key, std::string_view expected) const;

    std::int64_t int64(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::string string(std::string_view key) const;
    platform::Uuid uuid(std::string_view key) const;

    std::optional<std::int64_t> optionalInt64(std::string_view key) const;
    std::optional<bool> optionalBoolean(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;

private:
    const mcp::JSONValue::Object& object_;
    const CodingPath& at_;
};

}  // namespace voxwell::core
