#include "VoxwellMCP/helper/BackgroundTask.h"

#include <gtest/gtest.h>

#include <chrono>

namespace voxwell::mcp {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundTaskTest, WaitersGetTheValueWithTheOwnersMutexReleasedMeanwhile) {
    std::mutex mutex;
    std::condition_variable_any changed;
    int sharedState = 0;
    BackgroundTask<int> task(mutex, changed, [&](std::stop_token) {
        // The body takes the owner's mutex, which the waiter below holds except while it waits.
        std::lock_guard lock(mutex);
        return ++sharedState + 41;
    });
    std::unique_lock lock(mutex);
    EXPECT_EQ(task.value(lock), 42);
    EXPECT_TRUE(task.finished());
    EXPECT_TRUE(lock.owns_lock());
    EXPECT_EQ(task.value(lock), 42);  // an ended task answers at once
}

TEST(BackgroundTaskTest, CancellingReachesTheBodyThroughItsStopToken) {
    std::mutex mutex;
    std::condition_variable_any changed;
    BackgroundTask<bool> task(mutex, changed, [&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        // Would wait a minute unless stopped.
        changed.wait_for(lock, stop, 60s, [] { return false; });
        return stop.stop_requested();
    });
    task.cancel();
    std::unique_lock lock(mutex);
    EXPECT_TRUE(task.value(lock));
}

}  // namespace
}  // namespace voxwell::mcp
