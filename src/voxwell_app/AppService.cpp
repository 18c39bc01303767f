/*
 * Builds the endpoint once with its shared state, then puts a loopback HTTP server in front of it.
 * Each request goes from the server to the endpoint, which holds the registry, the replay guard
 * and the MCP server. The constructor opens no port: start does that, and stop or the destructor
 * ends it.
 */
#include "voxwell_app/AppService.h"

#include "VoxwellMCP/protocol/MCPServer.h"
#include "platform/Instant.h"

#include <cstdio>

namespace voxwell::app {

AppService::AppService(std::shared_ptr<mcp::PairingRegistry> registry, std::shared_ptr<mcp::MCPLibrary> library,
                       std::string version, bool sharing, std::shared_ptr<mcp::EndpointLog> log,
                       Parameters parameters)
    : registry_(std::move(registry)),
      state_(std::make_shared<mcp::EndpointState>(false)),
      parameters_(parameters) {
    state_->setServing(sharing, platform::Instant::now());
    // The port is read through a callback because it is not known yet: it stays 0 until start has
    // bound one.
    endpoint_ = std::make_shared<mcp::MCPEndpoint>(
        [this] { return port_.load(); }, state_, registry_,
        std::make_shared<mcp::ReplayGuard>(parameters_.replayWindow, parameters_.replayCapacity),
        std::make_shared<mcp::MCPServer>(std::move(version), std::move(library)),
        [] { return platform::Instant::now(); }, std::move(log));
}

AppService::~AppService() { stop(); }

// Tries the ports in order, with a new server for each; one that fails to start is destroyed
// before the next is tried.
std::uint16_t AppService::start(const std::vector<std::uint16_t>& ports) {
    std::optional<mcp::LoopbackError> last;
    for (const std::uint16_t port : ports) {
        auto server = std::make_unique<mcp::LoopbackHTTPServer>(
            port, parameters_.headerDeadline, parameters_.requestDeadline, parameters_.maxConnections,
            [](const mcp::LoopbackError& error) {
                std::fputs(("voxwell-app: the service stopped listening: " + error.description() + "\n").c_str(), stderr);
            },
            [endpoint = endpoint_](const mcp::HTTPRequest& request) { return endpoint->handle(request); });
        try {
            const std::uint16_t bound = server->start();
            port_.store(bound);
            server_ = std::move(server);
            return bound;
        } catch (const mcp::LoopbackError& error) {
            last = error;
        }
    }
    // With an empty list nothing was tried and there is no error to pass on, so a general one is
    // thrown.
    throw last.value_or(mcp::LoopbackError::other("no port to listen on"));
}

void AppService::stop() {
    // Without a running server this does nothing, so a second call, or the destructor after stop,
    // is harmless.
    if (server_) server_->stop();
    server_.reset();
}

}  // namespace voxwell::app
