// What one pairing gives the end that signs or checks a message: the Claude app's ids and the
// derived key. A plain value, built whole and never revalidated; any thread may use a copy.
#pragma once

#include "VoxwellMCP/helper/PairingCrypto.h"

#include <ostream>
#include <string>

namespace voxwell::mcp {

struct ClientCredentials {
    std::string clientID;   // short token
    std::string publicKey;  // the Claude app's public key text
    std::string pairing;    // pairing id, a long token
    SessionKey key{};       // the pairing's session key

    friend bool operator==(const ClientCredentials&, const ClientCredentials&) = default;
};

/// The ids, for diagnostics and test output; never the key.
inline std::ostream& operator<<(std::ostream& out, const ClientCredentials& credentials) {
    return out << "ClientCredentials(client " << credentials.clientID << ", pairing " << credentials.pairing << ")";
}

}  // namespace voxwell::mcp
