/*
 * Converts between bytes and unpadded base64url text. Both directions move 24 bits at a time, 3
 * bytes against 4 characters, and treat a shorter tail separately. The decoder's table is built
 * from the encoder's alphabet at compile time, so the two cannot disagree, and the canonical check
 * is simply a decode whose bytes are thrown away.
 */
#include "platform/Base64URL.h"

#include <array>
#include <cstdint>

namespace voxwell::platform {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<std::int8_t, 256> decodeTable = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    // The bound of 64 leaves out the literal's terminating NUL, so a zero byte in a text stays at
    // -1 and is refused.
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}();

}  // namespace

std::string base64urlEncode(ByteView bytes) {
    std::string out;
    // The extra 3 covers the longest tail: 2 leftover bytes make 3 characters.
    out.reserve((bytes.size() / 3) * 4 + 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // For example, the bytes 4D 61 6E give 4D616E, whose 6-bit groups 19, 22, 5, 46 are
        // "TWFu".
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
        out.push_back(alphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // The byte sits at the top of the 24 bits, so the second character's low 4 bits are zero,
        // as the decoder demands: FF gives 63 and 48, "_w".
        const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
    }
    return out;
}

std::optional<Bytes> base64urlDecode(std::string_view text) {
    const std::size_t rest = text.size() % 4;
    // A lone last character holds only 6 bits, too few for a byte.
    if (rest == 1) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t value = 0;
    std::size_t pending = 0;
    for (const char c : text) {
        // The cast keeps bytes above 127 from becoming negative indices.
        const std::int8_t digit = decodeTable[static_cast<unsigned char>(c)];
        if (digit < 0) return std::nullopt;
        value = (value << 6) | static_cast<std::uint32_t>(digit);
        if (++pending == 4) {
            out.push_back(static_cast<std::uint8_t>(value >> 16));
            out.push_back(static_cast<std::uint8_t>(value >> 8));
            out.push_back(static_cast<std::uint8_t>(value));
            value = 0;
            pending = 0;
        }
    }
    // The tail: 2 characters carry 1 byte and 4 spare bits, 3 characters 2 bytes and 2 spare bits.
    // Spare bits must be zero, or several texts would decode to the same bytes.
    if (pending == 2) {
        // "_w" leaves FF0 here and yields FF; "_x" leaves FF1 and is refused.
        if (value & 0x0F) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(value >> 4));
    } else if (pending == 3) {
        if (value & 0x03) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(value >> 10));
        out.push_back(static_cast<std::uint8_t>(value >> 2));
    }
    return out;
}

bool isCanonicalBase64URL(std::string_view text) { return base64urlDecode(text).has_value(); }

}  // namespace voxwell::platform
