/*
 * Wraps OpenSSL's digest, MAC, key derivation, X25519 and random functions in calls on byte views.
 * A failure of the library ends the process through cryptoFailure, while key lengths or peer keys
 * that cannot be used come back as an empty optional. OpenSSL objects made for one call are held
 * by owning pointers and freed on return; the fetched HMAC and HKDF algorithms are kept for the
 * life of the process. Random values all come through fillRandom.
 */
#include "platform/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace voxwell::platform {
namespace {

/// A failure of the library itself (out of memory, missing algorithm): nothing sensible remains.
[[noreturn]] void cryptoFailure(const char* what) {
    std::fprintf(stderr, "voxwell: cryptography failure: %s\n", what);
    std::abort();
}

struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PKeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
struct KdfCtxFree {
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, PKeyCtxFree>;
using MacCtx = std::unique_ptr<EVP_MAC_CTX, MacCtxFree>;
using KdfCtx = std::unique_ptr<EVP_KDF_CTX, KdfCtxFree>;

/// OpenSSL reads "no pointer" as "no value" in places where an empty value is meant.
const unsigned char* nonNull(ByteView bytes) {
    // The address of a static byte stands in for an empty view's data, which may be null. It goes
    // with a length of 0, so the byte is never part of the input.
    static const unsigned char none = 0;
    return bytes.empty() ? &none : bytes.data();
}

// Not const, because the OSSL_PARAM constructors take a plain char pointer. The 0 passed with it
// makes them measure the string themselves.
char digestName[] = "SHA256";

EVP_MAC* hmacAlgorithm() {
    // Fetched once, under the language's thread-safe static initialisation, then shared by every
    // context.
    static EVP_MAC* mac = [] {
        EVP_MAC* fetched = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (fetched == nullptr) cryptoFailure("HMAC unavailable");
        return fetched;
    }();
    return mac;
}

EVP_KDF* hkdfAlgorithm() {
    static EVP_KDF* kdf = [] {
        EVP_KDF* fetched = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
        if (fetched == nullptr) cryptoFailure("HKDF unavailable");
        return fetched;
    }();
    return kdf;
}

PKey x25519PrivateKey(ByteView privateKey) {
    // Null means a wrong length as well as a library failure, so callers check the length first
    // and may then treat null as fatal.
    if (privateKey.size() != 32) return nullptr;
    return PKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(), 32));
}

}  // namespace

SHA256Digest sha256(ByteView data) {
    SHA256Digest digest;
    unsigned int length = 0;
    if (EVP_Digest(nonNull(data), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        cryptoFailure("SHA-256");
    }
    return digest;
}

Bytes hmacSHA256(ByteView key, std::span<const ByteView> parts) {
    MacCtx ctx(EVP_MAC_CTX_new(hmacAlgorithm()));
    if (!ctx) cryptoFailure("HMAC context");
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    // An empty key is a legal HMAC key, but a null pointer would tell OpenSSL that no key is being
    // set.
    if (EVP_MAC_init(ctx.get(), nonNull(key), key.size(), params) != 1) cryptoFailure("HMAC key");
    for (const ByteView part : parts) {
        // Empty parts add nothing to the tag. Nor do the boundaries between parts: "ab", "c" and
        // "a", "bc" give the same tag, so a caller to whom the split matters must encode it in the
        // data.
        if (!part.empty() && EVP_MAC_update(ctx.get(), part.data(), part.size()) != 1) {
            cryptoFailure("HMAC update");
        }
    }
    Bytes tag(32);
    std::size_t length = 0;
    if (EVP_MAC_final(ctx.get(), tag.data(), &length, tag.size()) != 1 || length != 32) {
        cryptoFailure("HMAC final");
    }
    return tag;
}

Bytes hmacSHA256(ByteView key, ByteView data) { return hmacSHA256(key, std::span<const ByteView>(&data, 1)); }

Bytes hmacSHA256(ByteView key, std::initializer_list<ByteView> parts) {
    return hmacSHA256(key, std::span<const ByteView>(parts.begin(), parts.size()));
}

bool isValidHMACSHA256(ByteView key, std::span<const ByteView> parts, ByteView tag) {
    // A tag of another length, a truncated one included, is refused by the length test in
    // constantTimeEqual.
    return constantTimeEqual(hmacSHA256(key, parts), tag);
}

bool isValidHMACSHA256(ByteView key, std::initializer_list<ByteView> parts, ByteView tag) {
    return isValidHMACSHA256(key, std::span<const ByteView>(parts.begin(), parts.size()), tag);
}

Bytes hkdfSHA256(ByteView ikm, ByteView salt, ByteView info, std::size_t length) {
    // RFC 5869 numbers its 32-byte output blocks with one byte, from 1 to 255.
    constexpr std::size_t longest = 255 * 32;
    if (length > longest) cryptoFailure("HKDF output longer than 8160 bytes");
    if (length == 0) return {};
    KdfCtx ctx(EVP_KDF_CTX_new(hkdfAlgorithm()));
    if (!ctx) cryptoFailure("HKDF context");
    // The parameter API takes non-const pointers but only reads through them.
    auto octets = [](const char* name, ByteView bytes) {
        return OSSL_PARAM_construct_octet_string(name, const_cast<unsigned char*>(nonNull(bytes)), bytes.size());
    };
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestName, 0),
        octets(OSSL_KDF_PARAM_KEY, ikm),
        octets(OSSL_KDF_PARAM_SALT, salt),
        octets(OSSL_KDF_PARAM_INFO, info),
        OSSL_PARAM_construct_end(),
    };
    Bytes out(length);
    if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) cryptoFailure("HKDF derive");
    return out;
}

// Copies of a pair each wipe their own private key.
X25519KeyPair::~X25519KeyPair() { secureWipe(privateKey); }

X25519KeyPair generateX25519() {
    X25519KeyPair pair{};
    // Any 32 bytes will do as a private key, since X25519 fixes the bits it needs when it uses the
    // scalar.
    fillRandom(pair.privateKey);
    const std::optional<X25519Key> publicKey = x25519PublicKey(pair.privateKey);
    if (!publicKey) cryptoFailure("X25519 key generation");
    pair.publicKey = *publicKey;
    return pair;
}

std::optional<X25519Key> x25519PublicKey(ByteView privateKey) {
    if (privateKey.size() != 32) return std::nullopt;
    const PKey key = x25519PrivateKey(privateKey);
    if (!key) cryptoFailure("X25519 private key");
    X25519Key publicKey;
    // Goes in as the room available and comes back as the bytes written.
    std::size_t length = publicKey.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &length) != 1 || length != 32) {
        cryptoFailure("X25519 public key");
    }
    return publicKey;
}

std::optional<Bytes> x25519SharedSecret(ByteView privateKey, ByteView peerPublicKey) {
    if (privateKey.size() != 32 || peerPublicKey.size() != 32) return std::nullopt;
    const PKey key = x25519PrivateKey(privateKey);
    const PKey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(), 32));
    // The lengths were checked above, so a null key here is a failure of the library and not of
    // the input.
    if (!key || !peer) cryptoFailure("X25519 keys");
    const PKeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1) cryptoFailure("X25519 context");
    // From here on a failure can be due to the peer's key, so the caller gets nothing and the
    // process goes on.
    if (EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1) return std::nullopt;
    Bytes secret(32);
    std::size_t length = secret.size();
    // The library refuses an all-zero result (a small-order peer key); check again regardless.
    if (EVP_PKEY_derive(ctx.get(), secret.data(), &length) != 1 || length != 32 ||
        std::all_of(secret.begin(), secret.end(), [](std::uint8_t b) { return b == 0; })) {
        // The buffer may hold part of a result, so it is wiped before it is freed.
        secureWipe(secret);
        return std::nullopt;
    }
    return secret;
}

void fillRandom(std::span<std::uint8_t> out) {
    while (!out.empty()) {
        // RAND_bytes takes its count as an int, so larger buffers are filled in pieces.
        const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
        if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1) cryptoFailure("secure random source");
        out = out.subspan(chunk);
    }
}

Bytes randomBytes(std::size_t count) {
    Bytes out(count);
    fillRandom(out);
    return out;
}

std::uint32_t randomUInt32() {
    std::array<std::uint8_t, 4> b;
    fillRandom(b);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint64_t randomBelow(std::uint64_t upperBound) {
    // Also keeps the remainders below from dividing by zero.
    if (upperBound == 0) return 0;
    // Reject the top sliver that would make small values more likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % upperBound + 1) % upperBound;
    for (;;) {
        std::array<std::uint8_t, 8> b;
        fillRandom(b);
        std::uint64_t value = 0;
        for (const std::uint8_t byte : b) value = (value << 8) | byte;
        // For upperBound 10, 2^64 leaves a remainder of 6, so the top 6 values are drawn again and
        // each last digit is equally likely. For a power of two the remainder is 0 and no value is
        // refused. Fewer than half of all values are ever refused, so the loop ends quickly.
        if (value <= limit) return value % upperBound;
    }
}

bool constantTimeEqual(ByteView a, ByteView b) {
    // CRYPTO_memcmp takes one length for both buffers. Only the contents are compared in constant
    // time; a difference in length shows at once.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(nonNull(a), nonNull(b), a.size()) == 0;
}

void secureWipe(std::span<std::uint8_t> bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

}  // namespace voxwell::platform
