// Signatures of the /mcp exchange: the helper signs each request into its Authorization header and
// checks the MAC on the app's reply; the app side parses and verifies the header and signs replies.
// Pure functions of their arguments (the time is passed in); any thread may call them.
#pragma once

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/ClientCredentials.h"
#include "platform/Instant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace voxwell::mcp::MessageAuth {

inline constexpr std::string_view scheme = "VoxwellHMAC";
inline constexpr std::string_view macHeader = "X-Voxwell-MAC";
/// Header of an unsigned 401; the value "unknown" says the app does not know the client.
inline constexpr std::string_view pairingHeader = "X-Voxwell-Pairing";
/// The largest accepted distance, in seconds, between a request's time stamp and the checker's clock.
inline constexpr double maxSkew = 60;

/// The six parts of a parsed Authorization value, as texts.
struct Fields {
    std::string client;
    std::string publicKey;  // written under the key "pub"
    std::string pairing;
    std::string ts;
    std::string nonce;
    std::string mac;

    friend bool operator==(const Fields&, const Fields&) = default;
};

/// Why a request check failed; the raw values are what the app side logs.
enum class Failure { format, time, mac };
std::string_view rawValue(Failure failure);
std::optional<Failure> parseFailure(std::string_view text);

/// A request that passed: its nonce, for the replay guard.
struct Verified {
    std::string nonce;
    friend bool operator==(const Verified&, const Verified&) = default;
};
using Verification = std::variant<Verified, Failure>;

/// A new request nonce: 16 random bytes as 22 base64url characters.
std::string makeNonce();
/// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

/// The Authorization value that binds the exact body to the pairing, the port, the time (whole
/// seconds, rounded down) and the nonce.
std::string sign(std::string_view body, const ClientCredentials& credentials, std::uint16_t port,
                 platform::Instant time, std::string_view nonce);

/// The fields of a well-formed Authorization value; nothing for an absent or malformed one.
std::optional<Fields> parseAuthorization(std::optional<std::string_view> value);

/// Checks the fields' time stamp against `now` (and against `since`, when the service was switched
/// on) and their MAC over the body and port under `key`. Does not look at who the client is: the
/// caller found the key for the fields' client and pairing.
Verification verify(const Fields& fields, std::string_view body, std::uint16_t port, const SessionKey& key,
                    platform::Instant now, std::optional<platform::Instant> since);
/// parseAuthorization, then verify; a value that does not parse fails with `format`.
Verification check(std::optional<std::string_view> value, std::string_view body, std::uint16_t port,
                   const SessionKey& key, platform::Instant now, std::optional<platform::Instant> since);

/// The bytes a reply's MAC covers: the request's nonce, the status and the reply body's digest.
std::string responseMACInput(int status, std::string_view body, std::string_view requestNonce);
/// The reply MAC as 43 base64url characters.
std::string responseMAC(int status, std::string_view body, std::string_view requestNonce, const SessionKey& key);
/// Whether `mac` is the right reply MAC; compared in constant time.
bool verifyResponse(std::optional<std::string_view> mac, int status, std::string_view body,
                    std::string_view requestNonce, const SessionKey& key);

}  // namespace voxwell::mcp::MessageAuth
