/*
 * Builds identities through one checked path and prints them without their key. Whoever uses make,
 * whether for a fresh identity, one read from disk or a changed copy, passes the same rules, and
 * the public key is worked out anew each time.
 */
#include "VoxwellMCP/helper/HelperIdentity.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/protocol/ClientName.h"
#include "platform/Unicode.h"

#include <ostream>
#include <utility>

namespace voxwell::mcp {

namespace {

// Sanitising a clean name must give the same name back. Canonical equality lets a composed and a
// decomposed "é" count as the same.
bool isSanitised(std::string_view name) {
    const std::optional<std::string> clean = ClientName::sanitize(name);
    return clean && platform::canonicallyEqual(*clean, name);
}

bool isAbsentOrShortToken(const std::optional<std::string>& token) {
    return !token || PairingCrypto::isValidShortToken(*token);
}

}  // namespace

std::optional<HelperIdentity> HelperIdentity::make(std::string clientID, std::string name, std::string privateKey,
                                                   std::optional<std::string> appPublicKey,
                                                   std::optional<std::string> appNonce,
                                                   std::optional<std::string> clientNonce, bool verified) {
    if (!PairingCrypto::isValidShortToken(clientID)) return std::nullopt;
    if (!isSanitised(name)) return std::nullopt;
    // Deriving the public key is also the test of the private key: without a result the identity
    // is refused.
    std::optional<std::string> publicKey = PairingCrypto::derivedPublicKey(privateKey);
    if (!publicKey) return std::nullopt;
    if (appPublicKey && !PairingCrypto::isValidPublicKey(*appPublicKey)) return std::nullopt;
    if (!isAbsentOrShortToken(appNonce) || !isAbsentOrShortToken(clientNonce)) return std::nullopt;
    // A partial set, such as an app key and one nonce, makes both flags false and is refused
    // below.
    const bool paired = appPublicKey && appNonce && clientNonce;
    const bool unpaired = !appPublicKey && !appNonce && !clientNonce;
    if (!paired && !unpaired) return std::nullopt;
    if (unpaired && verified) return std::nullopt;
    // The values are matched to members by position, and neighbours share a type, so a swapped
    // pair would still compile.
    return HelperIdentity{std::move(clientID),     std::move(name),     std::move(privateKey),
                          std::move(*publicKey),   std::move(appPublicKey), std::move(appNonce),
                          std::move(clientNonce),  verified};
}

std::ostream& operator<<(std::ostream& out, const HelperIdentity& identity) {
    out << "HelperIdentity(client " << identity.clientID << ", name \"" << identity.name << "\", "
        << (identity.isPaired() ? "paired" : "unpaired") << (identity.verified ? ", verified" : "") << ")";
    return out;
}

}  // namespace voxwell::mcp
