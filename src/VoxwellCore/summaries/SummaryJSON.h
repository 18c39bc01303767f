// Readers of the fields of the summaries' stored JSON records, throwing DecodingError with the
// field's coding path when a field is missing or of the wrong type. Pure functions: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VoxwellCore/contracts/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core::SummaryJSON {

/// The value as an object (`path` is where the value lies).
const mcp::JSONValue::Object& object(const mcp::JSONValue& value, const CodingPath& path);
/// The member `key`, which must be present and not null.
const mcp::JSONValue& required(const mcp::JSONValue::Object& object, std::string_view key, const CodingPath& path);

std::string text(const mcp::JSONValue& value, const CodingPath& path);
/// A JSON integer, or a number with an exact int64 value.
std::int64_t integer(const mcp::JSONValue& value, const CodingPath& path);

std::string requiredText(const mcp::JSONValue::Object& object, std::string_view key, const CodingPath& path);
std::int64_t requiredInteger(const mcp::JSONValue::Object& object, std::string_view key, const CodingPath& path);
/// Missing and null both read as absent.
std::optional<std::string> optionalText(const mcp::JSONValue::Object& object, std::string_view key,
                                        const CodingPath& path);

}  // namespace voxwell::core::SummaryJSON
