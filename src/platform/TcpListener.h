// A TCP listener on 127.0.0.1 (Asio underneath), shaped as a small state machine: started, it
// reports ready (with its port) or failed, then every accepted connection; cancelled, it reports
// cancelled once. Every call may come from any thread; handlers run on the EventQueue given at creation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/EventQueue.h"
#include "platform/TcpConnection.h"

namespace voxwell::platform {

class TcpListener {
public:
    enum class State { ready, failed, cancelled };
    /// error is set for failed; port is the bound port for ready.
    using StateHandler = std::function<void(State state, std::error_code error, std::uint16_t port)>;
    using ConnectionHandler = std::function<void(std::shared_ptr<TcpConnection> connection)>;

    virtual ~TcpListener() = default;

    /// Both handlers are set before start and kept until cancelled is reported.
    virtual void setStateHandler(StateHandler handler) = 0;
    virtual void setConnectionHandler(ConnectionHandler handler) = 0;
    virtual void start() = 0;
    /// Safe to call more than once and before start.
    virtual void cancel() = 0;
    /// The bound port once ready was reported.
    virtual std::optional<std::uint16_t> port() const = 0;
};

/// Creates a listener for 127.0.0.1:port (0: the system chooses). It binds with SO_REUSEADDR, which on
/// Linux lets a restarted app bind over connections of its previous run still in TIME_WAIT but never
/// over a socket that listens on the port (that still fails with EADDRINUSE), and never SO_REUSEPORT.
/// Accept errors that concern one connection, or a passing lack of descriptors or memory, are retried;
/// any other accept error reports failed. Gives nothing, with `error` set, when no socket can be made.
std::shared_ptr<TcpListener> makeLoopbackListener(EventQueue& queue, std::uint16_t port, std::error_code& error);

}  // namespace voxwell::platform
