/*
 * Turns key and token texts into bytes, and derives from them the values both ends of a pairing
 * must agree on. Each text is decoded and length-checked before it is used as a key. The
 * commitment covers the helper's values, the pairing id adds the app's key and nonce, and that id
 * then feeds the session key, the confirmation code and the ticket proofs. Labels, part order and
 * separators are therefore protocol: changing one at a single end makes the results differ.
 */
#include "VoxwellMCP/helper/PairingCrypto.h"

#include "VoxwellMCP/helper/Base64URLText.h"
#include "VoxwellMCP/helper/ProtocolLabels.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "platform/Base64URL.h"
#include "platform/Bytes.h"

#include <algorithm>
#include <cstdio>

namespace voxwell::mcp::PairingCrypto {

namespace {

// 16 bytes are 128 bits, so 22 characters of 6 bits, with 4 bits spare.
constexpr std::size_t shortTokenLength = 22;
constexpr std::size_t longTokenLength = 43;
constexpr std::size_t keyLength = 32;

using platform::asBytes;

/// Steps 1 to 4 of reading a long token: 43 alphabet characters that decode to 32 bytes.
std::optional<platform::Bytes> decodeLongTokenBits(std::string_view text) {
    // Differs from `decodeLongToken` only in letting the 2 spare bits of the last character be
    // anything.
    if (text.size() != longTokenLength) return std::nullopt;
    auto bytes = decodeBase64URLIgnoringSpareBits(text);
    if (!bytes || bytes->size() != keyLength) return std::nullopt;
    return bytes;
}

/// Steps 1 to 4 and the canonical test: the strict decoder accepts exactly the canonical texts.
std::optional<platform::Bytes> decodeLongToken(std::string_view text) {
    // For 32 zero bytes the canonical text ends in A; the same text ending in B sets a spare bit
    // and is refused.
    if (text.size() != longTokenLength) return std::nullopt;
    auto bytes = platform::base64urlDecode(text);
    if (!bytes || bytes->size() != keyLength) return std::nullopt;
    return bytes;
}

// Needs at least 32 bytes, which both decoders above guarantee.
platform::X25519Key toKey(const platform::Bytes& bytes) {
    platform::X25519Key key{};
    std::copy_n(bytes.begin(), key.size(), key.begin());
    return key;
}

std::string digestOf(platform::ByteView bytes) { return platform::base64urlEncode(platform::sha256(bytes)); }

// Line feeds go between parts only; the first part follows the label directly, so any separator
// there has to be in the label itself.
std::string joined(std::string_view label, std::initializer_list<std::string_view> parts) {
    std::string text(label);
    bool first = true;
    for (std::string_view part : parts) {
        if (!first) text += '\n';
        text += part;
        first = false;
    }
    return text;
}

}  // namespace

// Runs for every copy, so each copy of a key wipes its own bytes.
PrivateKey::~PrivateKey() { platform::secureWipe(raw); }

std::string newPrivateKey() {
    const platform::X25519KeyPair pair = platform::generateX25519();
    return platform::base64urlEncode(pair.privateKey);
}

std::string newTicket() { return randomToken(keyLength); }

std::optional<PrivateKey> privateKey(std::string_view text) {
    auto bytes = decodeLongTokenBits(text);
    if (!bytes) return std::nullopt;
    PrivateKey key(toKey(*bytes));
    // The decoded buffer is a second copy of the secret that no destructor wipes, so it is cleared
    // once the key holds the bytes.
    platform::secureWipe(*bytes);
    return key;
}

// Strict because the text itself, not the decoded key, is hashed into the ids and the session key:
// two spellings of one key would give different results.
std::optional<PublicKey> publicKey(std::string_view text) {
    auto bytes = decodeLongToken(text);
    if (!bytes) return std::nullopt;
    return PublicKey{toKey(*bytes)};
}

bool isValidPublicKey(std::string_view text) { return publicKey(text).has_value(); }

std::optional<std::string> derivedPublicKey(std::string_view privateKeyText) {
    const auto key = privateKey(privateKeyText);
    if (!key) return std::nullopt;
    const auto derived = platform::x25519PublicKey(key->raw);
    if (!derived) return std::nullopt;
    return platform::base64urlEncode(*derived);
}

bool isValidShortToken(std::string_view text) {
    return text.size() == shortTokenLength && isBase64URLAlphabet(text);
}

bool isValidLongToken(std::string_view text) { return decodeLongToken(text).has_value(); }

std::string digest(std::string_view text) { return digestOf(asBytes(text)); }

// Uses only the helper's own values, so it can be made before the app's key and nonce are known.
std::string commitment(std::string_view clientID, std::string_view clientPublicKey, std::string_view clientNonce) {
    return digest(joined(pairCommitLabel, {clientID, clientPublicKey, clientNonce}));
}

// All arguments have the same type, so swapping two compiles and silently gives another id.
std::string pairingID(std::string_view clientID, std::string_view clientPublicKey, std::string_view appPublicKey,
                      std::string_view appNonce, std::string_view clientNonce) {
    return digest(joined(pairTranscriptLabel, {clientID, clientPublicKey, appPublicKey, appNonce, clientNonce}));
}

// Both ends reach the same key because the agreement is symmetric and the info text names the keys
// by role, not by caller. The helper passes the app's key as `peerPublicKey`; the app passes the
// helper's.
std::optional<SessionKey> sessionKey(std::string_view privateKeyText, std::string_view peerPublicKey,
                                     std::string_view clientID, std::string_view clientPublicKey,
                                     std::string_view appPublicKey, std::string_view pairing) {
    const auto own = privateKey(privateKeyText);
    if (!own) return std::nullopt;
    const auto peer = publicKey(peerPublicKey);
    if (!peer) return std::nullopt;
    // Valid tokens hold no line feed, so the parts joined into the info text below cannot shift
    // into one another.
    if (!isValidShortToken(clientID) || !isValidPublicKey(clientPublicKey) || !isValidPublicKey(appPublicKey) ||
        !isValidLongToken(pairing)) {
        return std::nullopt;
    }
    // The platform refuses a refused agreement and an all-zero secret (a small-order peer key) alike.
    auto shared = platform::x25519SharedSecret(own->raw, peer->raw);
    if (!shared) return std::nullopt;
    const std::string info = joined(pairKeyLabel, {clientID, clientPublicKey, appPublicKey, pairing});
    platform::Bytes derived = platform::hkdfSHA256(*shared, asBytes(pairSaltLabel), asBytes(info), keyLength);
    // The secret is wiped as soon as the derivation has used it, and `derived` once it is copied
    // into the key.
    platform::secureWipe(*shared);
    SessionKey key{};
    std::copy_n(derived.begin(), key.size(), key.begin());
    platform::secureWipe(derived);
    return key;
}

std::string confirmationCode(std::string_view pairing) {
    const platform::SHA256Digest hash = platform::sha256(asBytes(joined(pairCodeLabel, {pairing})));
    std::uint64_t number = 0;
    // Reads the first 8 hash bytes most significant first, so the code does not depend on the
    // machine's byte order.
    for (std::size_t i = 0; i < 8; ++i) number = (number << 8) | hash[i];
    const auto value = static_cast<unsigned>(number % 1'000'000);
    // Seven characters and the terminating zero fill this exactly. Leading zeros are kept: a value
    // of 7042 reads 007 042.
    char code[8];
    std::snprintf(code, sizeof code, "%03u %03u", value / 1000, value % 1000);
    return code;
}

std::optional<std::string> ticketProof(std::string_view purpose, std::string_view ticket, std::string_view pairing) {
    // Checked before the ticket is decoded, so this exit leaves no key bytes to wipe.
    if (!isValidLongToken(pairing)) return std::nullopt;
    auto key = decodeLongToken(ticket);
    if (!key) return std::nullopt;
    const std::string_view newline = "\n";
    const platform::Bytes mac = platform::hmacSHA256(
        *key, {asBytes(pairTicketLabel), asBytes(purpose), asBytes(newline), asBytes(pairing)});
    platform::secureWipe(*key);
    return platform::base64urlEncode(mac);
}

std::optional<std::string> helperTicketProof(std::string_view ticket, std::string_view pairing) {
    return ticketProof(helperProofPurpose, ticket, pairing);
}

std::optional<std::string> appTicketProof(std::string_view ticket, std::string_view pairing) {
    return ticketProof(appProofPurpose, ticket, pairing);
}

// Compares the texts, not what they decode to, so two spellings of the same bytes are unequal.
bool constantTimeEquals(std::string_view a, std::string_view b) {
    return platform::constantTimeEqual(asBytes(a), asBytes(b));
}

}  // namespace voxwell::mcp::PairingCrypto
