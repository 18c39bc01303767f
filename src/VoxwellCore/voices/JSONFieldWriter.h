// Builds the JSON object of a stored record field by field, in the order written: absent optional
// fields are left out (never null), floats are written as their shortest text, and a non-finite
// number throws EncodingError naming the field instead of becoming an unreadable null.
// Short-lived, on the writing thread's stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VoxwellJSON/JSONValue.h"
#include "platform/Uuid.h"

namespace voxwell::core {

class JSONFieldWriter {
public:
    void string(std::string_view key, std::string_view value) { object_.set(std::string(key), mcp::JSONValue(value)); }
    void optionalString(std::string_view key, const std::optional<std::string>& value) {
        if (value) string(key, *value);
    }
    void integer(std::string_view key, std::int64_t value) { object_.set(std::string(key), mcp::JSONValue(value)); }
    void optionalInteger(std::string_view key, std::optional<std::int64_t> value) {
        if (value) integer(key, *value);
    }
    void boolean(std::string_view key, bool value) { object_.set(std::string(key), mcp::JSONValue(value)); }
    void number(std::string_view key, double value);
    void float32(std::string_view key, float value);
    void optionalFloat32(std::string_view key, std::optional<float> value) {
        if (value) float32(key, *value);
    }
    /// The upper-case 36-character text.
    void uuid(std::string_view key, const platform::Uuid& value) { string(key, value.text()); }
    void optionalUuid(std::string_view key, const std::optional<platform::Uuid>& value) {
        if (value) uuid(key, *value);
    }
    void put(std::string_view key, mcp::JSONValue value) { object_.set(std::string(key), std::move(value)); }

    mcp::JSONValue take() { return mcp::JSONValue(std::move(object_)); }

private:
    mcp::JSONValue::Object object_;
};

}  // namespace voxwell::core
