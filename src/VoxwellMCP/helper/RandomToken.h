// Fresh random tokens (client ids, nonces, tickets) as unpadded base64url text.
// Draws from the system's secure random source, which is safe from any thread.
#pragma once

#include <cstddef>
#include <string>

namespace voxwell::mcp {

/// `byteCount` fresh random bytes as base64url: 16 bytes give 22 characters, 32 give 43, 0 the
/// empty text.
std::string randomToken(std::size_t byteCount);

}  // namespace voxwell::mcp
