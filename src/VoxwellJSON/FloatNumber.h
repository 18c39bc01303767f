// Single-precision fields of stored records as JSON numbers: written as the float's own shortest
// text (0.55f as 0.55, not the 0.550000011920929 of its widened double), read back to the same
// float. Free functions on values: any thread.
#pragma once

#include <optional>

#include "VoxwellJSON/JSONValue.h"

namespace voxwell::mcp {

/// A number whose written text is the shortest that reads back as `value` in single precision;
/// a non-finite value is written as null, like any non-finite number.
JSONValue floatNumber(float value) noexcept;

/// A JSON number (integer or not) as the nearest float; nothing for another kind or for a number
/// beyond the float range, which no float field was written as.
std::optional<float> floatValue(const JSONValue& value) noexcept;

}  // namespace voxwell::mcp
