// The app's HTTP/1.1 listener for the helper: 127.0.0.1 only, one request per connection, one reply,
// then close; deadlines and a connection cap keep slow or idle clients from holding it.
// start and stop may be called from any thread, but start not from onFailure (it would wait on the
// thread that must answer it), and the server is destroyed from neither its handler nor onFailure.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#include "VoxwellMCP/service/HTTPParse.h"
#include "VoxwellMCP/service/HTTPRequest.h"
#include "VoxwellMCP/service/HTTPResponse.h"
#include "VoxwellMCP/service/LoopbackError.h"
#include "VoxwellMCP/service/WorkerPool.h"
#include "platform/EventQueue.h"
#include "platform/TcpConnection.h"
#include "platform/TcpListener.h"

namespace voxwell::mcp {

class LoopbackHTTPServer {
public:
    /// Runs on a worker thread, several at once; it must not throw (an exception closes the connection unanswered).
    using Handler = std::function<HTTPResponse(const HTTPRequest& request)>;
    /// Runs on the server's event thread, once per listener that fails after start returned.
    using FailureHandler = std::function<void(const LoopbackError& error)>;
    /// Where the listener comes from; tests put a listener of their own in front of the real one.
    using ListenerFactory =
        std::function<std::shared_ptr<platform::TcpListener>(platform::EventQueue& queue, std::uint16_t port, std::error_code& error)>;

    /// port 0 lets the system choose. A connection still reading its header block at headerDeadline,
    /// or its request at requestDeadline, is dropped; at most maxConnections are held at once.
    LoopbackHTTPServer(std::uint16_t port, std::chrono::nanoseconds headerDeadline, std::chrono::nanoseconds requestDeadline,
                       int maxConnections, FailureHandler onFailure, Handler handler,
                       ListenerFactory makeListener = platform::makeLoopbackListener);
    /// Stops, waits for running handlers and joins every thread: nothing of the server runs afterwards.
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    /// (Re)starts listening; blocks until the listener is ready and gives its port.
    /// Throws LoopbackError (portInUse with the configured port when the port is taken).
    std::uint16_t start();
    /// Stops listening and drops every connection, whatever its phase. Safe when stopped.
    void stop();

private:
    /// In this order: a deadline names the last phase it still applies to.
    enum class Phase { headers, body, handling };

    struct Entry {
        std::shared_ptr<platform::TcpConnection> connection;
        std::chrono::steady_clock::time_point acceptedAt;
        Phase phase;
        std::shared_ptr<platform::EventQueue::Timer> headerTimer;
        std::shared_ptr<platform::EventQueue::Timer> requestTimer;
    };

    struct State {
        std::shared_ptr<platform::TcpListener> listener;
        std::unordered_map<std::uint64_t, Entry> connections;
    };

    /// One per connection, held only by its receive chain.
    struct Received {
        std::string buffer;
        std::optional<std::size_t> total;
    };

    class Pending;

    void startListener(const std::shared_ptr<platform::TcpListener>& listener, const std::shared_ptr<Pending>& pending);
    void listenerStateChanged(platform::TcpListener::State state, std::error_code error, std::uint16_t boundPort,
                              Pending& pending, const std::weak_ptr<platform::TcpListener>& weakListener);
    void accept(std::shared_ptr<platform::TcpConnection> connection);
    void receive(const std::shared_ptr<platform::TcpConnection>& connection, const std::shared_ptr<Received>& received);
    void received(const std::shared_ptr<platform::TcpConnection>& connection, const std::shared_ptr<Received>& received,
                  bool done);
    bool setPhase(std::uint64_t connectionID, Phase phase);
    /// Drops the connection when it is still in `latest` or an earlier phase.
    void expire(std::uint64_t connectionID, Phase latest);
    void forget(std::uint64_t connectionID);
    void respond(const std::shared_ptr<platform::TcpConnection>& connection, const HTTPRequest& request);
    static void release(Entry& entry);

    const std::uint16_t port_;
    const std::chrono::nanoseconds headerDeadline_;
    const std::chrono::nanoseconds requestDeadline_;
    const std::size_t maxConnections_;
    const FailureHandler onFailure_;
    const Handler handler_;
    const ListenerFactory makeListener_;

    // The serial queue of every listener, connection and timer event; declared first, so it outlives
    // the sockets and timers the other members hold.
    platform::EventQueue queue_;
    WorkerPool workers_;
    std::mutex mutex_;
    State state_;
};

}  // namespace voxwell::mcp
