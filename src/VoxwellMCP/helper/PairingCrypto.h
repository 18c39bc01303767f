// Every cryptographic and token-format rule of the pairing between a Claude app's helper and the
// desktop app: key texts, token checks, commitment, pairing id, session key, confirmation code,
// ticket proofs. Both ends call the same functions; they keep no state and may run on any thread.
#pragma once

#include "platform/Crypto.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::mcp {

/// The 32-byte HMAC-SHA256 key of one pairing.
using SessionKey = std::array<std::uint8_t, 32>;

namespace PairingCrypto {

/// An X25519 private key in raw form; its bytes are wiped when the value goes away.
struct PrivateKey {
    platform::X25519Key raw{};

    PrivateKey() = default;
    explicit PrivateKey(const platform::X25519Key& bytes) : raw(bytes) {}
    PrivateKey(const PrivateKey&) = default;
    PrivateKey& operator=(const PrivateKey&) = default;
    ~PrivateKey();
};

/// An X25519 public key: its 32-byte u-coordinate.
struct PublicKey {
    platform::X25519Key raw{};
    friend bool operator==(const PublicKey&, const PublicKey&) = default;
};

/// The key text of a fresh X25519 private key (43 base64url characters).
std::string newPrivateKey();
/// A new setup ticket: 32 random bytes as a long token.
std::string newTicket();

/// The private key of a key text: 43 alphabet characters decoding to 32 bytes; the spare bits of
/// the last character are not tested. Nothing otherwise.
std::optional<PrivateKey> privateKey(std::string_view text);
/// The public key of a key text in canonical long-token form; nothing otherwise.
std::optional<PublicKey> publicKey(std::string_view text);
bool isValidPublicKey(std::string_view text);
/// The key text of the public key that belongs to a private key text; nothing when that is no key.
std::optional<std::string> derivedPublicKey(std::string_view privateKeyText);

/// Exactly 22 base64url characters (16 bytes' worth); the spare bits are not tested.
bool isValidShortToken(std::string_view text);
/// Exactly 43 base64url characters that are the canonical text of 32 bytes.
bool isValidLongToken(std::string_view text);

/// SHA-256 of the text's bytes as a long token.
std::string digest(std::string_view text);
/// What the helper commits to before it sees the app's key. Arguments are not validated.
std::string commitment(std::string_view clientID, std::string_view clientPublicKey, std::string_view clientNonce);
/// The pairing id over both keys and both nonces. Arguments are not validated.
std::string pairingID(std::string_view clientID, std::string_view clientPublicKey, std::string_view appPublicKey,
                      std::string_view appNonce, std::string_view clientNonce);

/// The pairing's HMAC key: HKDF-SHA256 over the X25519 agreement of `privateKey` and
/// `peerPublicKey`. `clientPublicKey` is always the Claude app's key and `appPublicKey` the app's,
/// whichever end calls. Nothing for any malformed text or an all-zero shared secret.
std::optional<SessionKey> sessionKey(std::string_view privateKey, std::string_view peerPublicKey,
                                     std::string_view clientID, std::string_view clientPublicKey,
                                     std::string_view appPublicKey, std::string_view pairing);

/// The six digits the user compares on both ends, as "123 456".
std::string confirmationCode(std::string_view pairing);

/// HMAC-SHA256 under the ticket's 32 bytes that binds `purpose` to the pairing, as a long token;
/// nothing when the ticket or the pairing id is not a long token.
std::optional<std::string> ticketProof(std::string_view purpose, std::string_view ticket, std::string_view pairing);
/// ticketProof with the purpose of the proof that the helper sends with its reveal.
std::optional<std::string> helperTicketProof(std::string_view ticket, std::string_view pairing);
/// ticketProof with the purpose of the proof with which the app answers.
std::optional<std::string> appTicketProof(std::string_view ticket, std::string_view pairing);

/// Equal bytes; texts of equal length are compared over every byte, so the time spent does not
/// tell where they first differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace PairingCrypto
}  // namespace voxwell::mcp
