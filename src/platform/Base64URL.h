// The base64url alphabet (RFC 4648 §5) without padding, with a strict decoder for tokens and keys.
// Stateless functions: any thread may call them.
#pragma once

#include "platform/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace voxwell::platform {

std::string base64urlEncode(ByteView bytes);

/// The bytes of a canonical unpadded base64url text. Nothing for padding, a character outside
/// A-Z a-z 0-9 - _, a length of 1 mod 4, or set unused low bits in the last character (so that
/// each byte string has exactly one accepted text).
std::optional<Bytes> base64urlDecode(std::string_view text);

/// Whether the text is canonical unpadded base64url (what base64urlDecode accepts).
bool isCanonicalBase64URL(std::string_view text);

}  // namespace voxwell::platform
