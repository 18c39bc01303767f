// The commit body of the pairing exchange (POST /pair): who this Claude app is and its commitment
// to the nonce the reveal will disclose. A plain value.
#pragma once

#include <string>

namespace voxwell::mcp {

struct PairingRequest {
    std::string clientID;
    std::string clientName;
    std::string publicKey;
    std::string commitment;

    /// {"client_id","client_key","client_name","commit","v":2}, compact with sorted keys.
    std::string jsonBody() const;

    friend bool operator==(const PairingRequest&, const PairingRequest&) = default;
};

}  // namespace voxwell::mcp
