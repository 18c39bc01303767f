#include "platform/TcpConnection.h"

#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/EventQueueImpl.h"
#include "platform/TcpConnectionAsio.h"

namespace voxwell::platform {

namespace {

std::atomic<std::uint64_t> nextConnectionID{1};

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
    }

    std::uint64_t id() const override { return id_; }
    std::optional<IPv4Endpoint> remoteIPv4() const override { return remote_; }

    void setCancelledHandler(std::function<void()> handler) override {
        asio::dispatch(socket_.get_executor(), [self = shared_from_this(), handler = std::move(handler)]() mutable {
            if (self->cancelled_) {
                asio::post(self->socket_.get_executor(), std::move(handler));
            } else {
                self->onCancelled_ = std::move(handler);
            }
        });
    }

    void receive(std::string& buffer, std::size_t maxBytes, ReceiveCompletion completion) override {
        const std::size_t wanted = std::max<std::size_t>(maxBytes, 1);
        asio::dispatch(socket_.get_executor(), [self = shared_from_this(), &buffer, wanted,
                                                completion = std::move(completion)]() mutable {
            if (self->cancelled_) {
                asio::post(self->socket_.get_executor(),
                           [completion = std::move(completion)] { completion(0, false, std::error_code(ECANCELED, std::system_category())); });
                return;
            }
            const std::size_t before = buffer.size();
            buffer.resize(before + wanted);
            self->socket_.async_read_some(
                asio::buffer(buffer.data() + before, wanted),
                [self, &buffer, before, completion = std::move(completion)](const std::error_code& error, std::size_t count) {
                    buffer.resize(before + count);
                    if (error == asio::error::eof) {
                        completion(count, true, {});
                    } else {
                        completion(count, false, portableError(error));
                    }
                });
        });
    }

    void send(std::string message, SendCompletion completion) override {
        asio::dispatch(socket_.get_executor(), [self = shared_from_this(), message = std::move(message),
                                                completion = std::move(completion)]() mutable {
            if (self->cancelled_) {
                asio::post(self->socket_.get_executor(),
                           [completion = std::move(completion)] { completion(std::error_code(ECANCELED, std::system_category())); });
                return;
            }
            auto owned = std::make_shared<std::string>(std::move(message));
            asio::async_write(self->socket_, asio::buffer(*owned),
                              [self, owned, completion = std::move(completion)](const std::error_code& error, std::size_t) {
                                  completion(portableError(error));
                              });
        });
    }

    void cancel() override {
        asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
            if (self->cancelled_) return;
            self->cancelled_ = true;
            std::error_code ignored;
            self->socket_.close(ignored);
            // Posted, so it runs after the completions that the close aborted.
            if (self->onCancelled_) asio::post(self->socket_.get_executor(), std::move(self->onCancelled_));
        });
    }

private:
    asio::ip::tcp::socket socket_;
    const std::uint64_t id_;
    std::optional<IPv4Endpoint> remote_;
    // Queue thread only:
    bool cancelled_ = false;
    std::function<void()> onCancelled_;
};

}  // namespace

std::shared_ptr<TcpConnection> makeAsioConnection(asio::ip::tcp::socket socket) {
    return std::make_shared<AsioTcpConnection>(std::move(socket));
}

}  // namespace voxwell::platform
