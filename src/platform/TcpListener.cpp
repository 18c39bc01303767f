#include "platform/TcpListener.h"

#include <asio/dispatch.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/EventQueueImpl.h"
#include "platform/TcpConnectionAsio.h"

namespace voxwell::platform {

namespace {

// errno constants have their meaning in these two categories; in another one, such as Asio's own
// misc category, the same number names a different error.
bool isSystemError(const std::error_code& error) {
    return error.category() == std::system_category() || error.category() == std::generic_category();
}

/// Errors that belong to the one connection being accepted (accept(2) passes pending network errors on).
bool concernsOneConnection(const std::error_code& error) {
    if (!isSystemError(error)) return false;
    switch (error.value()) {
    case ECONNABORTED: case EINTR: case EAGAIN: case EPROTO: case EPERM: case ENETDOWN: case ENOPROTOOPT:
    case EHOSTDOWN: case ENONET: case EHOSTUNREACH: case EOPNOTSUPP: case ENETUNREACH: case ETIMEDOUT:
    case ECONNRESET:
        return true;
    default:
        return false;
    }
}

/// Running out of descriptors or memory passes; retrying at once would only spin on the waiting connection.
bool isExhaustion(const std::error_code& error) {
    if (!isSystemError(error)) return false;
    const int code = error.value();
    return code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
}

// Limits retries to about 20 a second while the shortage lasts.
constexpr auto exhaustionBackoff = std::chrono::milliseconds(50);

class AsioTcpListener final : public TcpListener, public std::enable_shared_from_this<AsioTcpListener> {
public:
    AsioTcpListener(asio::io_context& io, std::uint16_t port) : io_(io), acceptor_(io), backoff_(io), configuredPort_(port) {}

    // Address reuse must be set before begin binds, or it has no effect on that bind.
    bool open(std::error_code& error) {
        acceptor_.open(asio::ip::tcp::v4(), error);
        if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
        return !error;
    }

    void setStateHandler(StateHandler handler) override { stateHandler_ = std::move(handler); }
    void setConnectionHandler(ConnectionHandler handler) override { connectionHandler_ = std::move(handler); }

    void start() override {
        asio::post(io_, [self = shared_from_this()] { self->begin(); });
    }

    void cancel() override {
        // On the queue thread dispatch runs this inside the call, so the acceptor is closed before
        // cancel returns.
        asio::dispatch(io_, [self = shared_from_this()] {
            if (self->cancelled_) return;
            self->cancelled_ = true;
            std::error_code ignored;
            self->acceptor_.close(ignored);
            self->backoff_.cancel();
            // Posted, not called, so that a cancel made inside a handler does not destroy that
            // handler while it is still running.
            asio::post(self->io_, [self] {
                self->report(State::cancelled, {}, 0);
                self->stateHandler_ = nullptr;
                self->connectionHandler_ = nullptr;
            });
        });
    }

    std::optional<std::uint16_t> port() const override {
        const std::uint16_t bound = boundPort_.load();
        if (bound == 0) return std::nullopt;
        return bound;
    }

private:
    void begin() {
        if (cancelled_) return;
        std::error_code error;
        acceptor_.bind(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), configuredPort_), error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        std::uint16_t bound = 0;
        if (!error) bound = acceptor_.local_endpoint(error).port();
        if (error) {
            report(State::failed, error, 0);
            return;
        }
        // Stored before the report, so that port() already answers inside the ready handler.
        boundPort_.store(bound);
        report(State::ready, {}, bound);
        acceptNext();
    }

    void acceptNext() {
        acceptor_.async_accept([self = shared_from_this()](const std::error_code& error, asio::ip::tcp::socket socket) {
            self->accepted(error, std::move(socket));
        });
    }

    void accepted(const std::error_code& error, asio::ip::tcp::socket socket) {
        // cancel closes the acceptor, which completes the pending accept with an error; stopping
        // here keeps that from being reported as failed.
        if (cancelled_) return;
        if (!error) {
            if (connectionHandler_) connectionHandler_(makeAsioConnection(std::move(socket)));
            acceptNext();
        } else if (concernsOneConnection(portableError(error))) {
            acceptNext();
        } else if (isExhaustion(portableError(error))) {
            backoff_.expires_after(exhaustionBackoff);
            backoff_.async_wait([self = shared_from_this()](const std::error_code& waitError) {
                // cancelled_ is tested as well because the timer may have expired, with this
                // callback queued, before cancel could abort the wait.
                if (!waitError && !self->cancelled_) self->acceptNext();
            });
        } else {
            report(State::failed, error, 0);
        }
    }

    void report(State state, std::error_code error, std::uint16_t port) {
        if (stateHandler_) stateHandler_(state, portableError(error), port);
    }

    asio::io_context& io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer backoff_;
    const std::uint16_t configuredPort_;
    std::atomic<std::uint16_t> boundPort_{0};
    // Set before start; afterwards used on the queue thread only, like the flag.
    StateHandler stateHandler_;
    ConnectionHandler connectionHandler_;
    bool cancelled_ = false;
};

}  // namespace

// A taken port does not show here: bind runs after start, so that error arrives as State::failed.
std::shared_ptr<TcpListener> makeLoopbackListener(EventQueue& queue, std::uint16_t port, std::error_code& error) {
    auto listener = std::make_shared<AsioTcpListener>(queue.impl().io, port);
    if (!listener->open(error)) {
        error = portableError(error);
        return nullptr;
    }
    error.clear();
    return listener;
}

}  // namespace voxwell::platform
