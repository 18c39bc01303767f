/*
 * Accepts loopback connections, reads one request from each, runs the handler on a worker and
 * closes the connection after the reply. accept() enters a connection in the table, receive() and
 * received() alternate until the parser decides, and respond() sends the answer. The table entry
 * decides who may still act: stop(), expire(), an eviction or forget() removes it under mutex_,
 * and only the remover releases it. Connections, timers and listeners are cancelled after the lock
 * is dropped, since their callbacks may come back for the same mutex.
 */
#include "VoxwellMCP/service/LoopbackHTTPServer.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <variant>
#include <vector>

namespace voxwell::mcp {

namespace {

using platform::TcpConnection;
using platform::TcpListener;

constexpr std::array<std::uint8_t, 4> loopbackAddress{127, 0, 0, 1};

// Reads ask for little while the header block arrives (most requests fit in one such read), then
// for up to what the declared body still needs.
constexpr std::size_t firstReadBytes = 4096;
constexpr std::size_t largestReadBytes = 65536;

// Joins several lambdas into one visitor, so std::visit picks the case by type and a variant
// alternative without a case does not compile.
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace

/// The one completion of a waiting start: the first of ready, failed or cancelled wins.
class LoopbackHTTPServer::Pending {
public:
    using Result = std::variant<std::uint16_t, LoopbackError>;

    /// True when this call completed the start.
    bool resume(Result result) {
        {
            std::lock_guard lock(mutex_);
            // A later outcome must not replace the first; the false tells the caller that start()
            // already has its result.
            if (result_) return false;
            result_ = std::move(result);
        }
        done_.notify_all();
        return true;
    }

    Result wait() {
        std::unique_lock lock(mutex_);
        // The predicate also covers a result that arrived before wait() was called, when the
        // notification has already passed.
        done_.wait(lock, [this] { return result_.has_value(); });
        return *result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<Result> result_;
};

LoopbackHTTPServer::LoopbackHTTPServer(std::uint16_t port, std::chrono::nanoseconds headerDeadline,
                                       std::chrono::nanoseconds requestDeadline, int maxConnections,
                                       FailureHandler onFailure, Handler handler, ListenerFactory makeListener)
    : port_(port),
      headerDeadline_(headerDeadline),
      requestDeadline_(requestDeadline),
      maxConnections_(static_cast<std::size_t>(std::max(maxConnections, 0))),
      onFailure_(std::move(onFailure)),
      handler_(std::move(handler)),
      makeListener_(std::move(makeListener)),
      // Every request in handling holds a connection, so this many workers never keep one waiting.
      workers_(maxConnections_) {}

// stop() comes first: it empties the table, so a late callback finds no entry and setPhase() keeps
// it from submitting work. The workers end before the queue because a running handler still uses
// its connection.
LoopbackHTTPServer::~LoopbackHTTPServer() {
    stop();
    workers_.shutdown();
    queue_.shutdown();
}

// Blocks until the listener reports ready, failed or cancelled, then returns the bound port or
// throws. A restart drops the earlier listener and its connections first, as the old listener
// could still hold the port.
std::uint16_t LoopbackHTTPServer::start() {
    stop();
    std::error_code error;
    auto listener = makeListener_(queue_, port_, error);
    if (!listener) throw LoopbackError::from(error, port_);
    auto pending = std::make_shared<Pending>();
    startListener(listener, pending);
    auto result = pending->wait();
    if (auto* port = std::get_if<std::uint16_t>(&result)) return *port;
    {
        // A listener that never got ready is not kept (unless a later start has replaced it already).
        std::lock_guard lock(mutex_);
        if (state_.listener == listener) state_.listener = nullptr;
    }
    throw std::get<LoopbackError>(std::move(result));
}

void LoopbackHTTPServer::startListener(const std::shared_ptr<TcpListener>& listener, const std::shared_ptr<Pending>& pending) {
    // The listener stores this handler, so a shared pointer to itself in the capture would keep it
    // alive for good. The captured pending outlives start() and later shows whether the start had
    // already been completed.
    std::weak_ptr<TcpListener> weakListener = listener;
    listener->setStateHandler([this, pending, weakListener](TcpListener::State state, std::error_code error, std::uint16_t port) {
        listenerStateChanged(state, error, port, *pending, weakListener);
    });
    listener->setConnectionHandler([this](std::shared_ptr<TcpConnection> connection) { accept(std::move(connection)); });
    std::shared_ptr<TcpListener> displaced;  // a listener a concurrent start stored meanwhile
    {
        std::lock_guard lock(mutex_);
        displaced = std::exchange(state_.listener, listener);
    }
    // Cancelled without the lock, as its state handler may need mutex_. If its own start() is
    // still waiting, that call ends with ECANCELED.
    if (displaced) displaced->cancel();
    // Started last: the handlers must be in place, and accept() turns connections away while
    // state_.listener is null.
    listener->start();
}

void LoopbackHTTPServer::listenerStateChanged(TcpListener::State state, std::error_code error, std::uint16_t boundPort,
                                              Pending& pending, const std::weak_ptr<TcpListener>& weakListener) {
    switch (state) {
    case TcpListener::State::ready: {
        std::uint16_t port = boundPort;
        // A reported port of 0 says nothing useful to the caller, so the listener is asked, and
        // the configured port is the last resort.
        if (port == 0) {
            const auto listener = weakListener.lock();
            port = (listener && listener->port()) ? *listener->port() : port_;
        }
        pending.resume(port);
        return;
    }
    case TcpListener::State::failed: {
        const LoopbackError mapped = LoopbackError::from(error, port_);
        const auto listener = weakListener.lock();
        if (listener) listener->cancel();
        // If resume() succeeds, start() is still waiting and throws the error itself. If not, the
        // server was already up, and the failure goes to onFailure_ below.
        if (pending.resume(mapped) || !listener) return;
        bool current = false;
        {
            std::lock_guard lock(mutex_);
            current = state_.listener == listener;
        }
        if (!current) return;  // an old listener's failure concerns nobody
        // The server is emptied before the callback runs, and no lock is held, so the callback may
        // call start() again.
        stop();
        if (onFailure_) onFailure_(mapped);
        return;
    }
    case TcpListener::State::cancelled:
        // Ends a start that is still waiting; after ready or failed it has no effect.
        pending.resume(LoopbackError::other("ECANCELED"));
        return;
    }
}

// Takes the listener and all entries in one locked step, so a second or concurrent call finds
// nothing to release twice. Handlers already running are not waited for; their connections are
// cancelled under them.
void LoopbackHTTPServer::stop() {
    std::shared_ptr<TcpListener> listener;
    std::vector<Entry> taken;
    {
        std::lock_guard lock(mutex_);
        listener = std::move(state_.listener);
        state_.listener = nullptr;
        taken.reserve(state_.connections.size());
        for (auto& [id, entry] : state_.connections) taken.push_back(std::move(entry));
        state_.connections.clear();
    }
    if (listener) listener->cancel();
    for (auto& entry : taken) release(entry);
}

// The entry must be out of the table, or never have been in it, and mutex_ must be free:
// cancelling a connection leads to forget(), which locks it.
void LoopbackHTTPServer::release(Entry& entry) {
    entry.connection->cancel();
    if (entry.headerTimer) entry.headerTimer->cancel();
    if (entry.requestTimer) entry.requestTimer->cancel();
}

void LoopbackHTTPServer::accept(std::shared_ptr<TcpConnection> connection) {
    // Another 127.x.y.z address is another local sender, not the helper's loopback socket.
    const auto remote = connection->remoteIPv4();
    if (!remote || remote->address != loopbackAddress) {
        connection->cancel();
        return;
    }
    const auto acceptedAt = std::chrono::steady_clock::now();
    const std::uint64_t id = connection->id();
    // However the connection ends, forget() removes its entry and frees its place. The handler
    // captures the id, not the connection, which would otherwise hold itself alive.
    connection->setCancelledHandler([this, id] { forget(id); });

    // Both timers are armed here on the queue thread, so neither can fire before the entry exists.
    Entry entry{connection, acceptedAt, Phase::headers,
                queue_.schedule(headerDeadline_, [this, id] { expire(id, Phase::headers); }),
                queue_.schedule(requestDeadline_, [this, id] { expire(id, Phase::body); })};
    std::optional<Entry> evicted;
    bool admitted = false;
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock that stop() takes, so a connection arriving after a stop
        // cannot slip into the emptied table.
        if (state_.listener) {
            auto& table = state_.connections;
            // With a limit of 2 and one entry in headers, that entry goes and the new connection
            // takes its place. If both are in body or handling, the newcomer is refused. A limit
            // of 0 refuses everyone.
            if (table.size() >= maxConnections_) {
                // Only a connection still sending its header block may make room: the one accepted first.
                auto oldest = table.end();
                for (auto it = table.begin(); it != table.end(); ++it) {
                    if (it->second.phase != Phase::headers) continue;
                    // Equal times are settled by the lower id, so the choice does not depend on
                    // the order of the table.
                    if (oldest == table.end() || it->second.acceptedAt < oldest->second.acceptedAt ||
                        (it->second.acceptedAt == oldest->second.acceptedAt && it->first < oldest->first)) {
                        oldest = it;
                    }
                }
                if (oldest != table.end()) {
                    evicted = std::move(oldest->second);
                    table.erase(oldest);
                }
            }
            if (table.size() < maxConnections_) {
                // Stores a copy; the local entry must stay intact for the release below when
                // nothing was admitted.
                table.emplace(id, entry);
                admitted = true;
            }
        }
    }
    if (evicted) release(*evicted);
    if (!admitted) {
        release(entry);
        return;
    }
    receive(connection, std::make_shared<Received>());
}

void LoopbackHTTPServer::receive(const std::shared_ptr<TcpConnection>& connection, const std::shared_ptr<Received>& received) {
    const std::size_t have = received->buffer.size();
    // The subtraction cannot wrap, because a read with a known total is only started while the
    // buffer is shorter. Without a total, full reads ask for 4096, 4096 and then 8192 bytes, which
    // reaches the 16384-byte header window in three steps.
    const std::size_t wanted = received->total ? std::min(largestReadBytes, *received->total - have)
                                               : std::clamp(have, firstReadBytes, largestReadBytes);
    connection->receive(received->buffer, wanted,
                        [this, connection, received](std::size_t, bool finished, std::error_code error) {
                            // The captured buffer has the same name as the method, hence this->.
                            // End of stream and errors are treated alike: no further read follows.
                            this->received(connection, received, finished || static_cast<bool>(error));
                        });
}

void LoopbackHTTPServer::received(const std::shared_ptr<TcpConnection>& connection, const std::shared_ptr<Received>& received,
                                  bool done) {
    // Once the total is known, parsing waits for the last byte, so a large body does not cause the
    // header block to be parsed again after every read.
    if (received->total && received->buffer.size() < *received->total) {
        if (done) {
            connection->cancel();
        } else {
            receive(connection, received);
        }
        return;
    }

    auto parsed = HTTPParse::parse(received->buffer, HTTPParse::headerWindow, HTTPParse::largestBody);
    std::visit(Overloaded{
                   [&](HTTPParse::Reject& reject) {
                       // The phase stays as it was, so the header deadline also limits how long
                       // sending a refusal may take.
                       connection->send(reject.response.serialize(), [connection](std::error_code) { connection->cancel(); });
                   },
                   [&](HTTPParse::NeedMore&) {
                       if (done) {
                           connection->cancel();
                       } else {
                           receive(connection, received);
                       }
                   },
                   [&](HTTPParse::HeadersComplete& complete) {
                       received->total = complete.total;
                       received->buffer.reserve(complete.total);
                       // From here on the header deadline no longer applies and the connection
                       // cannot be evicted; the request deadline still runs.
                       setPhase(connection->id(), Phase::body);
                       if (done) {
                           connection->cancel();
                       } else {
                           receive(connection, received);
                       }
                   },
                   [&](HTTPParse::Request& request) {
                       // One request per connection: nothing more is read.
                       if (!setPhase(connection->id(), Phase::handling)) {
                           // Without an entry the connection was already given up by a stop, a
                           // deadline, an eviction or its own end, so the handler is not run.
                           connection->cancel();
                           return;
                       }
                       // Runs on a worker so that a slow handler does not hold up reads and
                       // timers. This happens even when done is set: a client that closed its
                       // sending side after a whole request still gets its reply.
                       workers_.submit([this, connection, request = std::move(request.request)] { respond(connection, request); });
                   },
               },
               parsed.answer);
}

bool LoopbackHTTPServer::setPhase(std::uint64_t connectionID, Phase phase) {
    std::lock_guard lock(mutex_);
    const auto found = state_.connections.find(connectionID);
    if (found == state_.connections.end()) return false;
    found->second.phase = phase;
    return true;
}

void LoopbackHTTPServer::expire(std::uint64_t connectionID, Phase latest) {
    std::optional<Entry> expired;
    {
        std::lock_guard lock(mutex_);
        const auto found = state_.connections.find(connectionID);
        // Needs Phase ordered as headers, body, handling. The header timer then ends only
        // connections in headers, the request timer those in headers or body, and neither one a
        // request in handling.
        if (found == state_.connections.end() || found->second.phase > latest) return;
        expired = std::move(found->second);
        state_.connections.erase(found);
    }
    release(*expired);
}

void LoopbackHTTPServer::forget(std::uint64_t connectionID) {
    std::optional<Entry> gone;
    {
        std::lock_guard lock(mutex_);
        const auto found = state_.connections.find(connectionID);
        // The usual case after stop(), expire() or an eviction, which removed the entry before
        // cancelling the connection.
        if (found == state_.connections.end()) return;
        gone = std::move(found->second);
        state_.connections.erase(found);
    }
    release(*gone);  // the connection is closed already; this stops its timers
}

void LoopbackHTTPServer::respond(const std::shared_ptr<TcpConnection>& connection, const HTTPRequest& request) {
    std::string reply;
    try {
        reply = handler_(request).serialize();
    } catch (...) {
        // An exception must not leave the worker's task; the client sees a closed connection
        // without a reply.
        connection->cancel();
        return;
    }
    // Cancelling waits for the send to finish, as an earlier cancel could cut the reply short.
    // Until then the connection keeps its place in the table.
    connection->send(std::move(reply), [connection](std::error_code) { connection->cancel(); });
}

}  // namespace voxwell::mcp
