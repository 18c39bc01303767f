#include "platform/TcpConnection.h"

#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>

#include "platform/EventQueueImpl.h"
#include "platform/TcpConnectionAsio.h"

namespace voxwell::platform {

namespace {

std::atomic<std::uint64_t> nextConnectionID{1};

std::error_code cancelledError() { return std::error_code(ECANCELED, std::system_category()); }

// Every use of the socket object takes the connection's mutex, so a reply can be written and the
// connection closed straight from the thread that made the reply, without a round trip through
// the queue; completions of asynchronous operations still run on the queue.
class AsioTcpConnection final : public TcpConnection, public std::enable_shared_from_this<AsioTcpConnection> {
public:
    explicit AsioTcpConnection(asio::ip::tcp::socket socket)
        : socket_(std::move(socket)), id_(nextConnectionID.fetch_add(1, std::memory_order_relaxed)) {
        std::error_code error;
        const auto remote = socket_.remote_endpoint(error);
        if (!error && remote.address().is_v4()) {
            remote_ = IPv4Endpoint{remote.address().to_v4().to_bytes(), remote.port()};
        }
        // Replies go out in one write and the connection closes: nothing is gained by waiting.
        socket_.set_option(asio::ip::tcp::no_delay(true), error);
        // Direct writes must never block the calling thread.
        socket_.non_blocking(true, error);
    }

    std::uint64_t id() const override { return id_; }
    std::optional<IPv4Endpoint> remoteIPv4() const override { return remote_; }

    void setCancelledHandler(std::function<void()> handler) override {
        std::unique_lock lock(mutex_);
        if (!cancelled_) {
            onCancelled_ = std::move(handler);
            return;
        }
        lock.unlock();
        asio::post(socket_.get_executor(), std::move(handler));
    }

    void receive(std::string& buffer, std::size_t maxBytes, ReceiveCompletion completion) override {
        const std::size_t wanted = std::max<std::size_t>(maxBytes, 1);
        std::unique_lock lock(mutex_);
        if (cancelled_) {
            lock.unlock();
            asio::post(socket_.get_executor(), [completion = std::move(completion)] { completion(0, false, cancelledError()); });
            return;
        }
        const std::size_t before = buffer.size();
        buffer.resize(before + wanted);
        socket_.async_read_some(
            asio::buffer(buffer.data() + before, wanted),
            [self = shared_from_this(), &buffer, before, completion = std::move(completion)](const std::error_code& error,
                                                                                             std::size_t count) {
                buffer.resize(before + count);
                if (error == asio::error::eof) {
                    completion(count, true, {});
                } else {
                    completion(count, false, portableError(error));
                }
            });
    }

    void send(std::string message, SendCompletion completion) override {
        std::unique_lock lock(mutex_);
        if (cancelled_) {
            lock.unlock();
            completion(cancelledError());
            return;
        }
        // The kernel nearly always takes a whole reply at once; only the rest waits on the queue.
        std::error_code error;
        const std::size_t written = socket_.send(asio::buffer(message), 0, error);
        if ((!error && written == message.size()) || (error && error != asio::error::would_block)) {
            lock.unlock();
            completion(portableError(error));
            return;
        }
        auto rest = std::make_shared<std::string>(message.substr(error ? 0 : written));
        asio::async_write(socket_, asio::buffer(*rest),
                          [self = shared_from_this(), rest, completion = std::move(completion)](const std::error_code& failure,
                                                                                               std::size_t) {
                              completion(portableError(failure));
                          });
    }

    void cancel() override {
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            cancelled_ = true;
        }
        // The socket is closed on the queue: the later pieces of a reply written in parts use it
        // there without the mutex, and closing beneath them from another thread would race.
        asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
            std::function<void()> handler;
            {
                std::lock_guard lock(self->mutex_);
                std::error_code ignored;
                self->socket_.close(ignored);
                handler = std::move(self->onCancelled_);
            }
            // Posted, so it runs after the completions that the close aborted.
            if (handler) asio::post(self->socket_.get_executor(), std::move(handler));
        });
    }

private:
    std::mutex mutex_;
    asio::ip::tcp::socket socket_;
    const std::uint64_t id_;
    std::optional<IPv4Endpoint> remote_;
    bool cancelled_ = false;
    std::function<void()> onCancelled_;
};

}  // namespace

std::shared_ptr<TcpConnection> makeAsioConnection(asio::ip::tcp::socket socket) {
    return std::make_shared<AsioTcpConnection>(std::move(socket));
}

}  // namespace voxwell::platform
