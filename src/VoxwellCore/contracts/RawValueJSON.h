// Reading an enumeration stored as its raw text: the one reader the contracts' text-valued
// enumerations share, failing in the core's decoding error. Pure functions: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "VoxwellCore/contracts/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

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
