// A serial event queue: one thread runs every posted job and timer in order (an Asio io_context).
// post, schedule and Timer::cancel may be called from any thread; jobs must not throw.
// Destroy it (or call shutdown) from outside its own thread, after every socket made on it is gone.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace voxwell::platform {

class EventQueue {
public:
    /// A job that runs on the queue once its delay has passed, unless cancelled first.
    class Timer {
    public:
        virtual ~Timer() = default;
        /// The job will not run (a no-op once it has run or was cancelled). Releases what the job holds.
        virtual void cancel() = 0;
    };

    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void post(std::function<void()> job);
    /// A negative or zero delay runs the job as soon as the queue gets to it.
    std::shared_ptr<Timer> schedule(std::chrono::nanoseconds delay, std::function<void()> job);
    bool isCurrentThread() const;
    /// Runs the jobs posted so far, then stops the thread and joins it; later jobs never run and are
    /// destroyed with the queue. Safe to call twice.
    void shutdown();

    struct Impl;
    /// For the socket layer beside it in this folder.
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace voxwell::platform
