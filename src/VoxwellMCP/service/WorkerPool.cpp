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
    if (!idle_.empty()) {
        Worker* worker = idle_.back();
        idle_.pop_back();
        lock.unlock();
        worker->wake.release();
        return;
    }
    if (workers_.size() >= maxThreads_) return;  // a busy worker takes it when done
    try {
        auto worker = std::make_unique<Worker>();
        Worker& started = *worker;
        workers_.push_back(std::move(worker));
        started.thread = std::thread([this, &started] { work(started); });
    } catch (const std::system_error&) {
        // No thread to be had now: a worker that exists takes the job, or, without one, the caller runs it.
        workers_.pop_back();
        if (!workers_.empty()) return;
        auto orphan = std::move(jobs_.back());
        jobs_.pop_back();
        lock.unlock();
        orphan();
    }
}

void WorkerPool::work(Worker& worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return;
        if (jobs_.empty()) {
            idle_.push_back(&worker);
            lock.unlock();
            worker.wake.acquire();
            lock.lock();
            continue;
        }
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
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
        workers.swap(workers_);
        idle_.clear();
    }
    dropped.clear();
    for (auto& worker : workers) worker->wake.release();
    for (auto& worker : workers) {
        if (worker->thread.joinable()) worker->thread.join();  // after its running job has returned
    }
}

}  // namespace voxwell::mcp
