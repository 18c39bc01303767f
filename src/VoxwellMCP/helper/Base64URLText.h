// The two readings of base64url text that the protocol's token rules build on: the alphabet test,
// and a decode that, like standard base64 decoding, ignores the spare bits of the last character.
// Stateless functions: any thread may call them.
#pragma once

#include "platform/Bytes.h"

#include <optional>
#include <string_view>

namespace voxwell::mcp {

/// Every byte is one of A-Z, a-z, 0-9, "-", "_" (the empty text passes).
bool isBase64URLAlphabet(std::string_view text);

/// The bytes of unpadded base64url text, decoded as standard base64 after "=" padding: nothing
/// for a byte outside the alphabet or a length of 1 modulo 4. Unlike the canonical decoder, a last
/// character with spare bits set is accepted and decodes as if they were clear.
std::optional<platform::Bytes> decodeBase64URLIgnoringSpareBits(std::string_view text);

}  // namespace voxwell::mcp
