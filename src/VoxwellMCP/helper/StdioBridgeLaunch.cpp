// Starting the app when no port takes a connection, and waiting for it: one launch per process,
// shared by every request that needs the app meanwhile.
#include "VoxwellMCP/helper/StdioBridge.h"

namespace voxwell::mcp {

StdioBridge::Outcome StdioBridge::joinLaunch(Lock& lock, const std::shared_ptr<BackgroundTask<Outcome>>& task,
                                             std::string_view line, const RPCID& id, std::stop_token stop) {
    Outcome outcome = [&] {
        // A waiter that is stopped stops the launch too; the launch then answers everyone.
        std::stop_callback cancelLaunch(stop, [task] { task->cancel(); });
        return task->value(lock);
    }();
    if (outcome.kind() != Outcome::Kind::answer) return outcome;
    // The app took the request that started the launch; this one is sent on its own.
    return forward(lock, line, id, stop);
}

StdioBridge::Outcome StdioBridge::launchAndWait(Lock& lock, std::string_view line, const RPCID& id,
                                                std::stop_token stop) {
    if (auto task = launching_) return joinLaunch(lock, task, line, id, stop);
    const bool running = unlocked(lock, [&] { return launcher_->isRunning(); });
    // Another request may have started a launch while this one asked.
    if (auto task = launching_) return joinLaunch(lock, task, line, id, stop);

    if (running) {
        // Running but not answering yet: two more chances. A stop cuts a wait short, but both
        // attempts are made all the same, as the answer is near either way.
        sleepUntil(lock, Clock::now() + 2 * durations_.poll, stop);
        Outcome outcome = forward(lock, line, id, stop);
        if (outcome.kind() != Outcome::Kind::notSharing) return outcome;
        sleepUntil(lock, Clock::now() + 2 * durations_.poll, stop);
        return forward(lock, line, id, stop);
    }

    if (launchUsed_ || !launcher_->canLaunch()) return Outcome::notOpen();
    launchUsed_ = true;
    auto task = std::make_shared<BackgroundTask<Outcome>>(
        mutex_, changed_, [this, line = std::string(line), id](std::stop_token taskStop) {
            Lock taskLock(mutex_);
            Outcome outcome = launchAndPoll(taskLock, line, id, taskStop);
            taskLock.unlock();
            return outcome;
        });
    launching_ = task;
    Outcome outcome = [&] {
        std::stop_callback cancelLaunch(stop, [task] { task->cancel(); });
        return task->value(lock);
    }();
    launching_.reset();
    return outcome;
}

StdioBridge::Outcome StdioBridge::launchAndPoll(Lock& lock, std::string_view line, const RPCID& id,
                                                std::stop_token stop) {
    if (!unlocked(lock, [&] { return launcher_->launch(); })) return Outcome::didNotStart();
    const auto deadline = Clock::now() + durations_.launchWait;
    std::optional<Clock::time_point> runningSince;
    while (Clock::now() < deadline) {
        sleepUntil(lock, Clock::now() + durations_.poll, stop);
        if (stop.stop_requested()) return Outcome::didNotStart();
        Outcome outcome = forward(lock, line, id, stop);
        if (outcome.kind() != Outcome::Kind::notSharing) return outcome;
        if (unlocked(lock, [&] { return launcher_->isRunning(); })) {
            if (!runningSince) runningSince = Clock::now();
            if (Clock::now() - *runningSince >= durations_.switchOffGrace) return Outcome::notSharing();
        }
    }
    return Outcome::didNotStart();
}

}  // namespace voxwell::mcp
