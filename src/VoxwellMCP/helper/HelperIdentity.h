// One Claude app's pairing identity: its client id, name and X25519 key pair, and once paired the
// app's key and the two nonces, with the flag that the app accepted the pairing. A plain value; any
// thread may use its own copy. It holds a private key: never log or print one.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::mcp {

struct HelperIdentity {
    std::string clientID;    // short token
    std::string name;        // the client name, in sanitised form
    std::string privateKey;  // X25519 private key text
    std::string publicKey;   // derived from privateKey, never stored
    std::optional<std::string> appPublicKey;
    std::optional<std::string> appNonce;
    std::optional<std::string> clientNonce;
    bool verified = false;

    /// The identity these values make, with publicKey derived, or nothing when they break a rule:
    /// a short-token client id, a sanitised name, a usable private key, a canonical app key and
    /// short-token nonces, all three pairing values or none, and no verified flag without them.
    static std::optional<HelperIdentity> make(std::string clientID, std::string name, std::string privateKey,
                                              std::optional<std::string> appPublicKey,
                                              std::optional<std::string> appNonce,
                                              std::optional<std::string> clientNonce, bool verified);

    /// The app's key and both nonces are present.
    bool isPaired() const { return appPublicKey && appNonce && clientNonce; }

    friend bool operator==(const HelperIdentity&, const HelperIdentity&) = default;
};

/// The client id, name and pairing state, for diagnostics and test output; never the private key.
std::ostream& operator<<(std::ostream& out, const HelperIdentity& identity);

}  // namespace voxwell::mcp
