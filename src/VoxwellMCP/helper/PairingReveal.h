// The reveal body of the pairing exchange (POST /pair): the nonce the commit promised, and in a
// ticket reveal the proof made from the setup ticket. A plain value.
#pragma once

#include <optional>
#include <string>

namespace voxwell::mcp {

struct PairingReveal {
    std::string clientID;
    std::string publicKey;
    std::string clientNonce;
    /// Present only in a ticket reveal.
    std::optional<std::string> ticketProof;

    /// {"client_id","client_key","reveal",["ticket",]"v":2}, compact with sorted keys; no
    /// "ticket" member at all without a proof.
    std::string jsonBody() const;

    friend bool operator==(const PairingReveal&, const PairingReveal&) = default;
};

}  // namespace voxwell::mcp
