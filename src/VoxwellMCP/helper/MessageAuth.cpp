/*
 * Builds and checks the MACs that tie a request and its reply to one pairing. A request goes from
 * `sign` into the header text, then through `parseAuthorization`, which judges form only, and
 * `verify`, which judges time and then the MAC; `check` runs those two in order. Signer and
 * checker share `requestMACInput`, and the reply pair shares `responseMACInput`, so both ends must
 * be given identical texts, port and body bytes. Nothing is remembered between calls: a repeated
 * nonce is for the caller to notice, from the `Verified` result.
 */
#include "VoxwellMCP/helper/MessageAuth.h"

#include "VoxwellMCP/helper/Base64URLText.h"
#include "VoxwellMCP/helper/ProtocolLabels.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "platform/Base64URL.h"
#include "platform/Crypto.h"
#include "platform/DecimalInteger.h"
#include "platform/Unicode.h"

#include <array>
#include <cmath>
#include <limits>

namespace voxwell::mcp::MessageAuth {

namespace {

using platform::asBytes;

// The longest value `sign` makes from well-formed tokens and a 12-digit time is 239 bytes; the
// rest leaves room for extra spaces and tabs between pieces.
constexpr std::size_t maxAuthorizationBytes = 512;
// A 32-byte tag is 256 bits; at 6 bits a character that takes 43 characters, which leaves 2 spare
// bits.
constexpr std::size_t macLength = 43;
// Twelve digits stay below 10^12, which fits std::int64_t and converts to double exactly in
// `verify`.
constexpr std::size_t maxTimestampDigits = 12;

/// The whole seconds of a time, rounded down; out-of-range and NaN times get a defined value.
std::int64_t floorSeconds(double seconds) {
    // NaN has to leave first: both range tests below are false for it, and casting it to an
    // integer is undefined.
    if (std::isnan(seconds)) return 0;
    // A bare cast would round toward zero: -0.5 has to become -1, not 0.
    const double floored = std::floor(seconds);
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (floored >= limit) return std::numeric_limits<std::int64_t>::max();
    // The test is strict because -2^63 itself fits the integer type, while +2^63 does not.
    if (floored < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(floored);
}

// True for empty text, so the caller tests for that itself. A sign is no digit, so a time before
// 1970 is refused.
bool isDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The signed text is the label, POST, /mcp, port, client, public key, pairing, ts, nonce and body
// digest, separated by line feeds. Both ends must keep this exact order. Fields that passed
// `parseAuthorization` hold no line feed, so one field cannot run into the next.
std::string requestMACInput(std::uint16_t port, std::string_view client, std::string_view publicKey,
                            std::string_view pairing, std::string_view ts, std::string_view nonce,
                            std::string_view body) {
    std::string input;
    input.reserve(256);
    input += mcpRequestLabel;
    input += "\nPOST\n/mcp\n";
    input += std::to_string(port);
    for (std::string_view part : {client, publicKey, pairing, ts, nonce}) {
        input += '\n';
        input += part;
    }
    input += '\n';
    input += sha256Hex(body);
    return input;
}

}  // namespace

std::string_view rawValue(Failure failure) {
    switch (failure) {
        case Failure::format: return "format";
        case Failure::time: return "time";
        case Failure::mac: return "mac";
    }
    // Reached only by a value outside the enumerators.
    return "format";
}

// Compares with `rawValue`, so the two stay inverse; a new enumerator must be added to this list
// as well. The match is exact, including case.
std::optional<Failure> parseFailure(std::string_view text) {
    for (Failure failure : {Failure::format, Failure::time, Failure::mac}) {
        if (rawValue(failure) == text) return failure;
    }
    return std::nullopt;
}

std::string makeNonce() { return randomToken(16); }

std::string sha256Hex(std::string_view bytes) {
    const platform::SHA256Digest hash = platform::sha256(asBytes(bytes));
    return platform::lowerHex(hash);
}

// Nothing is validated here: malformed credentials or a malformed nonce still give a value, which
// `parseAuthorization` then refuses.
std::string sign(std::string_view body, const ClientCredentials& credentials, std::uint16_t port,
                 platform::Instant time, std::string_view nonce) {
    // This one text goes into both the MAC and the header; a time of 1700000000.9 is signed and
    // sent as 1700000000.
    const std::string ts = std::to_string(floorSeconds(time.secondsSince1970));
    const std::string input =
        requestMACInput(port, credentials.clientID, credentials.publicKey, credentials.pairing, ts, nonce, body);
    const std::string mac = platform::base64urlEncode(platform::hmacSHA256(credentials.key, asBytes(input)));
    std::string value(scheme);
    value += " client=" + credentials.clientID;
    value += ", pub=" + credentials.publicKey;
    value += ", pairing=" + credentials.pairing;
    value += ", ts=" + ts;
    value += ", nonce=";
    value += nonce;
    value += ", mac=" + mac;
    return value;
}

// Accepts the six key=value pieces in any order, each exactly once, with spaces and tabs around a
// piece ignored. The pieces are views into the caller's text until the final copy into `Fields`.
std::optional<Fields> parseAuthorization(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string_view text = *value;
    // The size test against the scheme must come before the index, which reads the character right
    // after the scheme.
    if (text.size() > maxAuthorizationBytes || text.size() <= scheme.size() || !text.starts_with(scheme) ||
        text[scheme.size()] != ' ') {
        return std::nullopt;
    }
    text.remove_prefix(scheme.size() + 1);

    // The positions here are the indexes used to read `values` after the loop; change both
    // together.
    static constexpr std::array<std::string_view, 6> keys = {"client", "pub", "pairing", "ts", "nonce", "mac"};
    std::array<std::optional<std::string_view>, keys.size()> values;
    std::size_t pieces = 0;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is npos, so the piece runs to the end. After a
        // trailing comma the piece is empty and fails for want of an equals sign.
        const std::string_view piece = platform::trimmedSpacesAndTabs(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        if (++pieces > keys.size()) return std::nullopt;
        const std::string_view key = piece.substr(0, equals);
        std::size_t index = 0;
        while (index < keys.size() && keys[index] != key) ++index;
        // An unknown key can never make six known ones; a repeated key is refused outright.
        if (index == keys.size() || values[index]) return std::nullopt;
        // Splits at the first equals sign only. An empty value still fills its slot, so a repeat
        // is caught and the checks below refuse the empty text.
        values[index] = piece.substr(equals + 1);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (pieces != keys.size()) return std::nullopt;

    // Six pieces without a repeated key hold every key; value() throws rather than read an empty
    // optional should that ever stop being so.
    const std::string_view client = values[0].value(), pub = values[1].value(), pairing = values[2].value(),
                           ts = values[3].value(), nonce = values[4].value(), mac = values[5].value();
    if (!PairingCrypto::isValidShortToken(client)) return std::nullopt;
    if (!PairingCrypto::isValidPublicKey(pub)) return std::nullopt;
    if (!PairingCrypto::isValidLongToken(pairing)) return std::nullopt;
    if (ts.empty() || ts.size() > maxTimestampDigits || !isDigits(ts)) return std::nullopt;
    if (!PairingCrypto::isValidShortToken(nonce)) return std::nullopt;
    if (mac.size() != macLength || !isBase64URLAlphabet(mac)) return std::nullopt;
    return Fields{std::string(client), std::string(pub), std::string(pairing),
                  std::string(ts),     std::string(nonce), std::string(mac)};
}

// Time is judged before the MAC, so a stale request with a wrong MAC reports `time`.
Verification verify(const Fields& fields, std::string_view body, std::uint16_t port, const SessionKey& key,
                    platform::Instant now, std::optional<platform::Instant> since) {
    const std::optional<std::int64_t> ts = platform::parseDecimalInteger(fields.ts);
    if (!ts) return Failure::format;
    const std::optional<platform::Bytes> mac = decodeBase64URLIgnoringSpareBits(fields.mac);
    if (!mac) return Failure::format;
    // A NaN clock fails the comparison and so the check.
    const double skew = std::fabs(now.secondsSince1970 - static_cast<double>(*ts));
    // Exactly 60 seconds still passes. With a time stamp of 1000, a clock at 1060 is accepted and
    // one at 1060.5 is not.
    if (!(skew <= maxSkew)) return Failure::time;
    // Allows one second before the switch-on: for 1000.7 the bound is 999, so 999 passes and 998
    // fails.
    if (since && static_cast<double>(*ts) < std::floor(since->secondsSince1970) - 1) return Failure::time;
    const std::string input =
        requestMACInput(port, fields.client, fields.publicKey, fields.pairing, fields.ts, fields.nonce, body);
    // The MAC is taken over the received texts, not over re-encoded values, so ts counts digit for
    // digit, leading zeros included.
    if (!platform::isValidHMACSHA256(key, {asBytes(input)}, *mac)) return Failure::mac;
    return Verified{fields.nonce};
}

Verification check(std::optional<std::string_view> value, std::string_view body, std::uint16_t port,
                   const SessionKey& key, platform::Instant now, std::optional<platform::Instant> since) {
    const std::optional<Fields> fields = parseAuthorization(value);
    if (!fields) return Failure::format;
    return verify(*fields, body, port, key, now, since);
}

// The request's nonce is part of the input, so a reply MAC does not fit a request with another
// nonce.
std::string responseMACInput(int status, std::string_view body, std::string_view requestNonce) {
    std::string input(mcpResponseLabel);
    input += '\n';
    input += requestNonce;
    input += '\n';
    input += std::to_string(status);
    input += '\n';
    input += sha256Hex(body);
    return input;
}

std::string responseMAC(int status, std::string_view body, std::string_view requestNonce, const SessionKey& key) {
    const std::string input = responseMACInput(status, body, requestNonce);
    return platform::base64urlEncode(platform::hmacSHA256(key, asBytes(input)));
}

// `status` and `body` must be exactly what was received, before any rewriting. An absent, wrongly
// sized or undecodable MAC counts as a failed check.
bool verifyResponse(std::optional<std::string_view> mac, int status, std::string_view body,
                    std::string_view requestNonce, const SessionKey& key) {
    if (!mac || mac->size() != macLength) return false;
    const std::optional<platform::Bytes> tag = decodeBase64URLIgnoringSpareBits(*mac);
    if (!tag) return false;
    const std::string input = responseMACInput(status, body, requestNonce);
    return platform::isValidHMACSHA256(key, {asBytes(input)}, *tag);
}

}  // namespace voxwell::mcp::MessageAuth
