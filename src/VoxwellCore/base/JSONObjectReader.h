// Reads the members of one JSON object into a stored or synced record's fields: a missing member
// and null are alike for optional fields, integers are exact int64 values, booleans only true and
// false, Float fields numbers within the float range, UUIDs in either case; failures throw
// DecodingError at the member's coding path. Lives on the reader's stack for one object; any thread.
//
// Records differ in how they name a member that is there but unfit, so each reader is given its
// record's rules (JSONReadRules). Reading a good value builds no path text and copies no key.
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

/// What null in a required member counts as: a missing value (valueNotFound), or a value of the
/// wrong type (typeMismatch).
enum class NullRequired { valueNotFound, typeMismatch };

/// What a number that is no exact int64 (1.5, 2^63, 1e30) counts as in an integer member: corrupt
/// data (dataCorrupted), or a value of the wrong type (typeMismatch).
enum class InexactInteger { corrupted, mismatched };

/// One record's rules for unfit members; the defaults are those of the synced records. A number
/// beyond the float range in a Float member is a value of the wrong type under every rule.
struct JSONReadRules {
    NullRequired nullRequired = NullRequired::valueNotFound;
    InexactInteger inexactInteger = InexactInteger::corrupted;
};

// Single values, for array elements and members alike.
std::int64_t int64At(const mcp::JSONValue& value, const CodingPath& at,
                     InexactInteger inexact = InexactInteger::corrupted);
double doubleAt(const mcp::JSONValue& value, const CodingPath& at);
float floatAt(const mcp::JSONValue& value, const CodingPath& at);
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
    JSONObjectReader(const mcp::JSONValue& value, const CodingPath& at, JSONReadRules rules = {});

    const mcp::JSONValue::Object& object() const noexcept { return object_; }
    CodingPath path(std::string_view key) const { return at_ / key; }

    /// The member when it is present and not null.
    const mcp::JSONValue* present(std::string_view key) const noexcept;
    /// The member, which must be present and not null; `expected` names its type for the error.
    const mcp::JSONValue& required(std::string_view key, std::string_view expected) const;

    std::int64_t int64(std::string_view key) const;
    double number(std::string_view key) const;
    float float32(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::string string(std::string_view key) const;
    platform::Uuid uuid(std::string_view key) const;

    std::optional<std::int64_t> optionalInt64(std::string_view key) const;
    std::optional<float> optionalFloat32(std::string_view key) const;
    std::optional<bool> optionalBoolean(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    std::optional<platform::Uuid> optionalUuid(std::string_view key) const;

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
    std::int64_t int64Of(const mcp::JSONValue& value, std::string_view key) const {
        return int64At(value, path(key), rules_.inexactInteger);
    }

    const mcp::JSONValue::Object& object_;
    const CodingPath& at_;
    JSONReadRules rules_;
};

}  // namespace voxwell::core
