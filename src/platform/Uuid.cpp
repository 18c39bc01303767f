/*
 * Turns 16 raw bytes into the dashed 36-character text and back, two hexadecimal digits a byte,
 * high half first, so printing a parsed text gives it back in upper case. New values are random
 * bytes with the version and variant bits set over them.
 */
#include "platform/Uuid.h"

#include "platform/Crypto.h"

namespace voxwell::platform {
namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Uuid Uuid::random() {
    Uuid uuid;
    fillRandom(uuid.bytes);
    // Only the high half changes: 0xAB becomes 0x4B, so the third group of the text starts with 4.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);  // version 4
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return uuid;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid uuid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int high = hexValue(text[i]);
        // The groups have even lengths, so a pair starting at i ends inside its group and ++i
        // stops at 35; the 32 digits fill exactly 16 bytes.
        const int low = hexValue(text[++i]);
        if (high < 0 || low < 0 || isDashPosition(i)) return std::nullopt;
        uuid.bytes[byte++] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return uuid;
}

std::string Uuid::text() const {
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hexDigits[bytes[i] >> 4]);
        out.push_back(hexDigits[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace voxwell::platform

std::size_t std::hash<voxwell::platform::Uuid>::operator()(const voxwell::platform::Uuid& uuid) const noexcept {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(uuid.bytes.data()), uuid.bytes.size()));
}
