// A JSON-RPC 2.0 message id: an integer or a text. A plain value, usable as a hash-map key; any
// thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "VoxwellJSON/JSONValue.h"

namespace voxwell::mcp {

class RPCID {
public:
    enum class Kind { integer, string };

    // Any integer type but bool and the character types (so that 0 is not taken for a pointer).
    template <typename I,
              std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char> &&
                                   !std::is_same_v<I, char8_t> && !std::is_same_v<I, char16_t> &&
                                   !std::is_same_v<I, char32_t> && !std::is_same_v<I, wchar_t> &&
                                   (std::is_signed_v<I> || sizeof(I) < sizeof(std::int64_t)),
                               int> = 0>
    RPCID(I value) noexcept : value_(static_cast<std::int64_t>(value)) {}
    RPCID(std::string value) noexcept : value_(std::move(value)) {}
    RPCID(std::string_view value) : value_(std::string(value)) {}
    RPCID(const char* value) : value_(std::string(value)) {}

    /// An `integer` value gives an integer id, a `string` a text id; every other kind gives nothing
    /// (a number such as 1.0 or 2^63 is not an integer id).
    static std::optional<RPCID> fromJSON(const JSONValue& value);
    JSONValue toJSON() const;

    Kind kind() const noexcept { return static_cast<Kind>(value_.index()); }
    std::optional<std::int64_t> intValue() const noexcept;
    std::optional<std::string_view> stringValue() const noexcept;

    /// Same kind and same payload: integer 7 and text "7" differ.
    friend bool operator==(const RPCID&, const RPCID&) = default;

private:
    friend struct std::hash<RPCID>;
    std::variant<std::int64_t, std::string> value_;
};

}  // namespace voxwell::mcp

template <>
struct std::hash<voxwell::mcp::RPCID> {
    std::size_t operator()(const voxwell::mcp::RPCID& id) const noexcept {
        // std::hash of a variant covers both the case and the payload.
        return std::hash<std::variant<std::int64_t, std::string>>{}(id.value_);
    }
};
