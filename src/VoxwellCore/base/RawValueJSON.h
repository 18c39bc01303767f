// Reading an enumeration from its raw value: the one lookup every enumeration of the core shares, and
// the one JSON reader of those stored as text, failing in the core's decoding error. Pure
// functions: any thread.
#pragma once

#include <optional>
#include <ranges>
#include <string>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

/// The case among `cases` whose `rawValue` is `raw`; none when no case has it. Exact: texts
/// compare byte for byte, case-sensitive and untrimmed.
template <std::ranges::input_range Cases, class Raw>
std::optional<std::ranges::range_value_t<Cases>> caseWithRawValue(const Cases& cases, const Raw& raw) {
    for (const auto value : cases) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

/// The case whose raw text `value` holds; a value that is not a string is a type mismatch, an
/// unknown text is corrupt data.
template <class E>
E enumFromJSON(const mcp::JSONValue& value, const CodingPath& at, std::string_view typeName,
               std::optional<E> (*parse)(std::string_view)) {
    const auto text = value.stringValue();
    if (!text) throw DecodingError::typeMismatch(at, "String");
    if (const auto parsed = parse(*text)) return *parsed;
    throw DecodingError::dataCorrupted(
        at, "Cannot initialize " + std::string(typeName) + " from invalid String value " + std::string(*text));
}

}  // namespace voxwell::core
