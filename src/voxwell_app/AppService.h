// The stand-in app's Claude service: the pairing registry, the serving switch, the replay guard,
// the MCP server over the app's library and the endpoint behind the loopback HTTP server, built
// and started together. start and stop from the app's main thread; the rest from any thread.
#pragma once

#include "VoxwellMCP/helper/ReplayGuard.h"
#include "VoxwellMCP/protocol/MCPLibrary.h"
#include "VoxwellMCP/service/EndpointLog.h"
#include "VoxwellMCP/service/EndpointState.h"
#include "VoxwellMCP/service/LoopbackHTTPServer.h"
#include "VoxwellMCP/service/MCPEndpoint.h"
#include "VoxwellMCP/service/PairingRegistry.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace voxwell::app {

class AppService {
public:
    struct Parameters {
        /// Nonces are held more than twice the signature's allowed clock skew (60 s each way), so
        /// a captured request can never be admitted again while its time stamp still passes.
        double replayWindow = 121;
        std::int64_t replayCapacity = 100'000;
        std::chrono::milliseconds headerDeadline{10'000};
        std::chrono::milliseconds requestDeadline{30'000};
        int maxConnections = 64;
    };

    AppService(std::shared_ptr<mcp::PairingRegistry> registry, std::shared_ptr<mcp::MCPLibrary> library,
               std::string version, bool sharing, std::shared_ptr<mcp::EndpointLog> log, Parameters parameters);
    ~AppService();
    AppService(const AppService&) = delete;
    AppService& operator=(const AppService&) = delete;

    /// Listens on the first of `ports` that is free and gives it. Throws the LoopbackError of the
    /// last port tried.
    std::uint16_t start(const std::vector<std::uint16_t>& ports);
    void stop();

    mcp::PairingRegistry& registry() { return *registry_; }
    mcp::EndpointState& state() { return *state_; }
    std::uint16_t port() const { return port_.load(); }

private:
    const std::shared_ptr<mcp::PairingRegistry> registry_;
    const std::shared_ptr<mcp::EndpointState> state_;
    const Parameters parameters_;
    std::atomic<std::uint16_t> port_{0};
    std::shared_ptr<mcp::MCPEndpoint> endpoint_;
    std::unique_ptr<mcp::LoopbackHTTPServer> server_;
};

}  // namespace voxwell::app
