// The handler the app gives its loopback server: routes POST /mcp and POST /pair, checks Host,
// Origin and the serving switch, authenticates signed MCP requests against the pairing registry and
// the replay guard, hands them to the app's MCP server and signs the replies. Its members never
// change after construction, so the server may call `handle` from any number of threads at once.
#pragma once

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/ReplayGuard.h"
#include "VoxwellMCP/protocol/MCPServer.h"
#include "VoxwellMCP/service/EndpointLog.h"
#include "VoxwellMCP/service/EndpointState.h"
#include "VoxwellMCP/service/HTTPRequest.h"
#include "VoxwellMCP/service/HTTPResponse.h"
#include "VoxwellMCP/service/PairingRegistry.h"
#include "platform/Instant.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace voxwell::mcp {

class MCPEndpoint {
public:
    /// The port the server listens on now; read once per request.
    using PortSource = std::function<std::uint16_t()>;
    using Clock = std::function<platform::Instant()>;

    /// The largest /pair body, in bytes.
    static constexpr std::size_t maxPairBody = 1024;
    /// Method and tool names the request log line names as they are; any other is "other".
    static const std::set<std::string, std::less<>>& knownMethods();
    static const std::set<std::string, std::less<>>& knownTools();

    MCPEndpoint(PortSource port, std::shared_ptr<EndpointState> state, std::shared_ptr<PairingRegistry> pairing,
                std::shared_ptr<ReplayGuard> replay, std::shared_ptr<const MCPServer> server, Clock now,
                std::shared_ptr<EndpointLog> log);

    /// The reply to one request; never throws.
    HTTPResponse handle(const HTTPRequest& request) const;

    /// The /mcp road, after routing; `port` is the one the request was checked against.
    HTTPResponse handleMCP(const HTTPRequest& request, std::uint16_t port) const;
    /// The /pair road, after routing. Its replies are never signed.
    HTTPResponse handlePair(const HTTPRequest& request) const;

    /// The media type before any parameter is application/json, whatever its case and blanks.
    static bool isJSONContent(const HTTPRequest& request);
    /// The reply with its Content-Type (200, or 403 with a body) and its MAC as the last header.
    static HTTPResponse sign(int status, std::string body, std::string_view nonce, const SessionKey& key);

private:
    HTTPResponse rejectPair() const;
    HTTPResponse pairCommit(const JSONValue& body, std::string_view clientID, std::string_view clientKey) const;
    HTTPResponse pairReveal(const JSONValue& body, std::string_view clientID, std::string_view clientKey) const;
    HTTPResponse pairTicket(const JSONValue& body, std::string_view clientID, std::string_view clientKey) const;
    void logRequest(std::string_view body, int status, std::chrono::steady_clock::time_point start) const;
    void info(std::string_view line) const { log_->write(LogLevel::info, line); }

    PortSource port_;
    std::shared_ptr<EndpointState> state_;
    std::shared_ptr<PairingRegistry> pairing_;
    std::shared_ptr<ReplayGuard> replay_;
    std::shared_ptr<const MCPServer> server_;
    Clock now_;
    std::shared_ptr<EndpointLog> log_;
};

}  // namespace voxwell::mcp
