// A task that runs on its own thread beside the requests of an object guarded by one mutex (the
// bridge), whose value requests wait for with that mutex released. Shared by its waiters; `value`
// and `finished` are called with the owner's mutex held, `cancel` from any thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace voxwell::mcp {

template <typename T>
class BackgroundTask {
public:
    using Lock = std::unique_lock<std::mutex>;

    /// Starts `body(stop)` on a new thread. The body takes the owner's mutex itself where it needs
    /// it and must not hold it when it returns; its value is then stored under the mutex and every
    /// waiter on `changed` is woken.
    template <typename Body>
    BackgroundTask(std::mutex& mutex, std::condition_variable_any& changed, Body body)
        : mutex_(mutex), changed_(changed) {
        thread_ = std::jthread([this, body = std::move(body)](std::stop_token stop) mutable {
            T result = body(stop);
            {
                std::lock_guard guard(mutex_);
                value_ = std::move(result);
            }
            changed_.notify_all();
        });
    }

    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    /// Asks the task to stop and waits for its thread; call it without the owner's mutex held.
    ~BackgroundTask() = default;

    /// Waits until the task has ended, with `lock` released meanwhile, and gives its value. The
    /// wait itself cannot be cancelled: a waiter that should stop cancels the task instead.
    const T& value(Lock& lock) {
        changed_.wait(lock, [this] { return value_.has_value(); });
        return *value_;
    }

    /// Whether the value is there; with the owner's mutex held.
    bool finished() const { return value_.has_value(); }

    /// Asks the task to stop: its body sees the stop token's request.
    void cancel() { thread_.request_stop(); }

private:
    std::mutex& mutex_;
    std::condition_variable_any& changed_;
    std::optional<T> value_;  // guarded by mutex_
    std::jthread thread_;     // last: it is joined before the value goes away
};

}  // namespace voxwell::mcp
