/*
 * Converts message ids between JSON and the variant that stores them, keeping the kind, so that 7
 * is echoed as 7 and "7" as "7".
 */
#include "VoxwellMCP/protocol/RPCID.h"

namespace voxwell::mcp {

// Each dereference relies on the kind just matched. A null id takes the default branch and gives
// nothing.
std::optional<RPCID> RPCID::fromJSON(const JSONValue& value) {
    switch (value.kind()) {
        case JSONValue::Kind::integer: return RPCID(*value.intValue());
        case JSONValue::Kind::string: return RPCID(*value.stringValue());
        default: return std::nullopt;
    }
}

JSONValue RPCID::toJSON() const {
    if (const auto* number = std::get_if<std::int64_t>(&value_)) return JSONValue(*number);
    return JSONValue(std::get<std::string>(value_));
}

std::optional<std::int64_t> RPCID::intValue() const noexcept {
    if (const auto* number = std::get_if<std::int64_t>(&value_)) return *number;
    return std::nullopt;
}

std::optional<std::string_view> RPCID::stringValue() const noexcept {
    if (const auto* text = std::get_if<std::string>(&value_)) return std::string_view(*text);
    return std::nullopt;
}

}  // namespace voxwell::mcp
