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
            threads_.emplace_back([this](std::stop_token stop) { work(stop); });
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

void WorkerPool::work(std::stop_token stop) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            const bool hasJob = wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
            --idle_;
            if (!hasJob || stop.stop_requested()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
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
    for (auto& thread : threads) thread.request_stop();
    threads.clear();  // joins, after each running job has returned
}

}  // namespace voxwell::mcp
