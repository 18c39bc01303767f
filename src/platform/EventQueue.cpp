#include "platform/EventQueue.h"

#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include "platform/EventQueueImpl.h"

namespace voxwell::platform {

namespace {

class AsioTimer final : public EventQueue::Timer, public std::enable_shared_from_this<AsioTimer> {
public:
    explicit AsioTimer(asio::io_context& io) : io_(io), timer_(io) {}

    void arm(std::chrono::nanoseconds delay, std::function<void()> job) {
        timer_.expires_after(delay);
        // The wait holds the timer, so the Asio object always dies on the queue's thread.
        timer_.async_wait([self = shared_from_this(), job = std::move(job)](const std::error_code& error) mutable {
            if (!error && !self->cancelled_) job();
        });
    }

    void cancel() override {
        asio::dispatch(io_, [self = shared_from_this()] {
            self->cancelled_ = true;
            self->timer_.cancel();
        });
    }

private:
    asio::io_context& io_;
    asio::steady_timer timer_;
    bool cancelled_ = false;  // queue thread only
};

}  // namespace

EventQueue::EventQueue() : impl_(std::make_unique<Impl>()) {
    impl_->thread = std::thread([impl = impl_.get()] {
        for (;;) {
            try {
                impl->io.run();
                return;
            } catch (...) {
                // A job broke its promise not to throw; keep serving the others.
            }
        }
    });
}

EventQueue::~EventQueue() { shutdown(); }

void EventQueue::post(std::function<void()> job) { asio::post(impl_->io, std::move(job)); }

std::shared_ptr<EventQueue::Timer> EventQueue::schedule(std::chrono::nanoseconds delay, std::function<void()> job) {
    auto timer = std::make_shared<AsioTimer>(impl_->io);
    if (isCurrentThread()) {
        timer->arm(delay, std::move(job));
    } else {
        asio::post(impl_->io, [timer, delay, job = std::move(job)]() mutable { timer->arm(delay, std::move(job)); });
    }
    return timer;
}

bool EventQueue::isCurrentThread() const { return impl_->thread.get_id() == std::this_thread::get_id(); }

void EventQueue::shutdown() {
    std::call_once(impl_->stopped, [this] {
        // Posted last, so everything posted before still runs (sockets get closed in order).
        asio::post(impl_->io, [impl = impl_.get()] { impl->io.stop(); });
        impl_->work.reset();
        if (impl_->thread.joinable()) impl_->thread.join();
    });
}

}  // namespace voxwell::platform
