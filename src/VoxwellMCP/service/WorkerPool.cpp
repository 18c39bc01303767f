#include "VoxwellMCP/service/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace voxwell::mcp {

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(std::max<std::size_t>(maxThreads, 1)) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::submit(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
        lock.unlock();
        return;  // the job is destroyed here, outside the lock
    }
    jobs_.push_back(std::move(job));
    // A job that no idle worker will take gets a new thread, while the cap allows.
    if (jobs_.size() > idle_ && threads_.size() < maxThreads_) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No thread to be had now: the job waits for a worker that exists.
            if (threads_.empty()) {
                auto orphan = std::move(jobs_.back());
                jobs_.pop_back();
                lock.unlock();
                orphan();
                return;
            }
        }
    }
    lock.unlock();
    wake_.notify_one();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (stopping_) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // what the job holds goes before the lock is taken again
        lock.lock();
    }
}

void WorkerPool::shutdown() {
    std::deque<std::function<void()>> dropped;
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
        threads.swap(threads_);
    }
    dropped.clear();
    wake_.notify_all();
    threads.clear();  // joins, after each running job has returned
}

}  // namespace voxwell::mcp
