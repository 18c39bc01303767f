// Reads the members of one JSON object into a record's fields, the way every synced record reads:
// a missing member and null are alike for optional fields, integers are exact int64 values,
// booleans only true and false, UUIDs in either case; failures throw DecodingError at the member's
// coding path. Lives on the reader's stack for one object; any thread.
//
// A number that is no exact int64 (1.5, 2^63) is corrupt data for most records; the summaries'
// records have always counted it a value of the wrong type, so each reader is told which rule holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Uuid.h"

namespace voxwell::core {

/// What a number that is no exact int64 counts as in an integer member: corrupt data, or a value of
/// the wrong type.
enum class InexactInteger { corrupted, mismatched };

// Single values, for array elements and members alike; to int64At a number that is no exact
// int64 is corrupt data.
std::int64_t int64At(const mcp::JSONValue& value, const CodingPath& at);
bool boolAt(const mcp::JSONValue& value, const CodingPath& at);
std::string stringAt(const mcp::JSONValue& value, const CodingPath& at);
platform::Uuid uuidAt(const mcp::JSONValue& value, const CodingPath& at);
const mcp::JSONValue::Object& objectAt(const mcp::JSONValue& value, const CodingPath& at);
const mcp::JSONValue::Array& arrayAt(const mcp::JSONValue& value, const CodingPath& at);

/// The elements of a JSON array, each read by `read(element, path)`.
template <typename Read>
auto elementsAt(const mcp::JSONValue& value, const CodingPath& at, Read read) {
    const auto& array = arrayAt(value, at);
    std::vector<std::invoke_result_t<Read, const mcp::JSONValue&, const CodingPath&>> elements;
    elements.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) elements.push_back(read(array[i], at[i]));
    return elements;
}

class JSONObjectReader {
public:
    /// Throws a type mismatch when `value` is not an object. `at` must outlive the reader.
    JSONObjectReader(const mcp::JSONValue& value, const CodingPath& at,
                     InexactInteger inexact = InexactInteger::corrupted);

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

    /// A required member read by `read(value, path)`; `expected` names its type for the error.
    template <typename Read>
    auto member(std::string_view key, std::string_view expected, Read read) const {
        return read(required(key, expected), path(key));
    }
    /// An optional member read by `read(value, path)`; missing and null alike are none.
    template <typename Read>
    auto optionalMember(std::string_view key, Read read) const
        -> std::optional<std::invoke_result_t<Read, const mcp::JSONValue&, const CodingPath&>> {
        if (const auto* value = present(key)) return read(*value, path(key));
        return std::nullopt;
    }

    /// A required array member, each element read by `read(element, path)`.
    template <typename Read>
    auto elements(std::string_view key, Read read) const {
        return elementsAt(required(key, "Array<Any>"), path(key), read);
    }
    /// An optional array member, each element read by `read(element, path)`.
    template <typename Read>
    auto optionalElements(std::string_view key, Read read) const {
        return optionalMember(key, [&read](const mcp::JSONValue& value, const CodingPath& at) {
            return elementsAt(value, at, read);
        });
    }

private:
    std::int64_t int64Of(const mcp::JSONValue& value, std::string_view key) const;

    const mcp::JSONValue::Object& object_;
    const CodingPath& at_;
    InexactInteger inexact_;
};

}  // namespace voxwell::core
