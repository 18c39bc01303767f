// Byte strings for keys, nonces, MACs and digests, and the casts between them and text.
// Plain values and free functions: any thread may use them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::platform {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

/// The bytes of a text, unchanged (no encoding step: a std::string is already UTF-8 bytes).
inline Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

/// The bytes as a text, unchanged; the result need not be valid UTF-8.
inline std::string toString(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }

/// A view of a text's bytes without a copy; valid as long as the text is.
inline ByteView asBytes(std::string_view text) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

/// The bytes of a byte buffer as a byte list of their own, in order (one copy).
inline Bytes bytesOfData(ByteView data) { return Bytes(data.begin(), data.end()); }

/// The bytes as lower-case hexadecimal digits, two a byte.
inline std::string lowerHex(ByteView bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

}  // namespace voxwell::platform
