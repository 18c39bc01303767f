#include "VoxwellMCP/helper/Base64URLText.h"

#include "platform/Base64URL.h"

#include <array>
#include <string>

namespace voxwell::mcp {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The 6-bit value of each alphabet byte; -1 for every other byte.
constexpr std::array<signed char, 256> sextets = [] {
    std::array<signed char, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    }
    return table;
}();

int sextet(char c) { return sextets[static_cast<unsigned char>(c)]; }

}  // namespace

bool isBase64URLAlphabet(std::string_view text) {
    for (char c : text) {
        if (sextet(c) < 0) return false;
    }
    return true;
}

std::optional<platform::Bytes> decodeBase64URLIgnoringSpareBits(std::string_view text) {
    if (!isBase64URLAlphabet(text)) return std::nullopt;
    const std::size_t tail = text.size() % 4;
    if (tail == 1) return std::nullopt;
    if (tail == 0) return platform::base64urlDecode(text);
    // Two trailing characters carry 4 spare bits, three carry 2; clearing them gives the canonical
    // text of the same bytes.
    const int spareMask = tail == 2 ? 0x0F : 0x03;
    std::string canonical(text);
    canonical.back() = alphabet[static_cast<std::size_t>(sextet(canonical.back()) & ~spareMask)];
    return platform::base64urlDecode(canonical);
}

}  // namespace voxwell::mcp
