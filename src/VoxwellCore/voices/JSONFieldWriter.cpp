/*
 * Adds number fields to the record's object, refusing NaN and the infinities before the object is
 * touched, so a failed write leaves the fields set so far as they were.
 */
#include "VoxwellCore/voices/JSONFieldWriter.h"

#include <cmath>

#include "VoxwellCore/voices/EncodingError.h"
#include "VoxwellJSON/FloatNumber.h"

namespace voxwell::core {

void JSONFieldWriter::number(std::string_view key, double value) {
    if (!std::isfinite(value)) throw EncodingError(std::string(key), "Unable to encode a non-finite number.");
    object_.set(std::string(key), mcp::JSONValue::number(value));
}

void JSONFieldWriter::float32(std::string_view key, float value) {
    if (!std::isfinite(value)) throw EncodingError(std::string(key), "Unable to encode a non-finite number.");
    // Widening to double instead would write 0.1f as 0.10000000149011612.
    object_.set(std::string(key), mcp::floatNumber(value));
}

}  // namespace voxwell::core
