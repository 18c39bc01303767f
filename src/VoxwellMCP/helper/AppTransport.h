// The helper's only way of talking to the desktop app: a signed POST /mcp and the two unsigned
// POST /pair steps, each turned into a small reply value so that callers never see HTTP.
// Implementations are safe for concurrent calls from any thread; every call may block.
#pragma once

#include "VoxwellMCP/helper/AppReply.h"
#include "VoxwellMCP/helper/ClientCredentials.h"
#include "VoxwellMCP/helper/PairReply.h"
#include "VoxwellMCP/helper/PairingRequest.h"
#include "VoxwellMCP/helper/PairingReveal.h"

#include <cstdint>
#include <stop_token>
#include <string_view>

namespace voxwell::mcp {

class AppTransport {
public:
    virtual ~AppTransport() = default;

    /// POSTs one MCP request line, unchanged, to /mcp, signed with the credentials. A stop request
    /// ends the exchange early (as a transport failure). Never fails: every outcome is a reply.
    virtual AppReply send(std::string_view body, std::string_view protocolVersion,
                          std::uint16_t port, const ClientCredentials& credentials,
                          std::stop_token stop = {}) const = 0;
    /// The commit step of pairing.
    virtual PairReply pairCommit(const PairingRequest& request, std::uint16_t port,
                                 std::stop_token stop = {}) const = 0;
    /// The reveal step; a reveal with a ticket proof is answered (and read) differently.
    virtual PairReply pairReveal(const PairingReveal& reveal, std::uint16_t port,
                                 std::stop_token stop = {}) const = 0;
};

}  // namespace voxwell::mcp
