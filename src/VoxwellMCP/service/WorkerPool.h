// The threads on which the loopback server runs its request handlers, so that a slow handler never
// holds up the event queue. It grows on demand up to a cap and keeps its threads until shut down.
// submit may be called from any thread; shutdown (or destruction) not from one of its own jobs.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace voxwell::mcp {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t maxThreads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Runs the job on a worker; after shutdown the job is dropped unrun. Jobs must not throw.
    void submit(std::function<void()> job);
    /// Drops the jobs not yet started, waits for the running ones and joins every thread.
    void shutdown();

private:
    struct Worker {
        std::counting_semaphore<> wake{0};
        std::thread thread;
    };

    void work(Worker& worker);

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::unique_ptr<Worker>> workers_;
    // The worker that went idle last is woken first: it is the likeliest to be warm and scheduled.
    std::vector<Worker*> idle_;
    bool stopping_ = false;
};

}  // namespace voxwell::mcp
