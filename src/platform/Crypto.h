// Cryptographic primitives over OpenSSL libcrypto: SHA-256, HMAC-SHA256, HKDF-SHA256, X25519,
// secure random bytes and constant-time comparison. Stateless functions: any thread may call them.
#pragma once

#include "platform/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

namespace voxwell::platform {

using SHA256Digest = std::array<std::uint8_t, 32>;
using X25519Key = std::array<std::uint8_t, 32>;

SHA256Digest sha256(ByteView data);

/// HMAC-SHA256 of `data`; the 32-byte tag.
Bytes hmacSHA256(ByteView key, ByteView data);
/// HMAC-SHA256 of the concatenation of `parts`, without building it.
Bytes hmacSHA256(ByteView key, std::span<const ByteView> parts);
Bytes hmacSHA256(ByteView key, std::initializer_list<ByteView> parts);
/// Whether `tag` is the HMAC-SHA256 of the concatenated parts, compared in constant time.
bool isValidHMACSHA256(ByteView key, std::span<const ByteView> parts, ByteView tag);
bool isValidHMACSHA256(ByteView key, std::initializer_list<ByteView> parts, ByteView tag);

/// HKDF-SHA256 (RFC 5869) output of `length` bytes. A length above 8160 (255 blocks) is a
/// programming error and aborts, as no caller can recover from it.
Bytes hkdfSHA256(ByteView ikm, ByteView salt, ByteView info, std::size_t length);

/// An X25519 key pair in raw form; the private key is wiped when the value goes away.
struct X25519KeyPair {
    X25519Key privateKey;
    X25519Key publicKey;
    ~X25519KeyPair();
};
X25519KeyPair generateX25519();
/// The public key of a raw 32-byte private key; nothing for another length.
std::optional<X25519Key> x25519PublicKey(ByteView privateKey);
/// The shared secret (RFC 7748); nothing for wrong lengths and for the all-zero result
/// (a peer key of small order).
std::optional<Bytes> x25519SharedSecret(ByteView privateKey, ByteView peerPublicKey);

/// Bytes from the system's secure random source; aborts rather than return weak bytes.
Bytes randomBytes(std::size_t count);
void fillRandom(std::span<std::uint8_t> out);
std::uint32_t randomUInt32();
/// A uniform value in [0, upperBound) without modulo bias; 0 when upperBound is 0.
std::uint64_t randomBelow(std::uint64_t upperBound);

/// Equal lengths and equal contents; the contents are compared in constant time.
bool constantTimeEqual(ByteView a, ByteView b);

/// Overwrites secret bytes in a way the compiler may not remove.
void secureWipe(std::span<std::uint8_t> bytes);

}  // namespace voxwell::platform
