// A 16-byte UUID: random (version 4) creation, upper-case canonical text, parsing of either case.
// A plain value: any thread may use it.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::platform {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    /// A version 4 (random) UUID from the secure random source.
    static Uuid random();
    /// The 8-4-4-4-12 hexadecimal form, hexadecimal digits in either case; nothing else (no
    /// braces, no surrounding space).
    static std::optional<Uuid> parse(std::string_view text);
    /// The 36-character canonical form in upper case, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    std::string text() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

}  // namespace voxwell::platform

template <>
struct std::hash<voxwell::platform::Uuid> {
    std::size_t operator()(const voxwell::platform::Uuid& uuid) const noexcept;
};
