/*
 * Tests a queue that runs posted and timed jobs on a thread of its own and takes no more of them
 * after shutdown. Jobs capture the test's locals by reference, so the first two tests wait, by
 * shutdown or by a promise, before they read what the jobs wrote.
 */
#include "platform/EventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace voxwell::platform {
namespace {

using namespace std::chrono_literals;

TEST(EventQueue, RunsJobsInOrderOnItsOwnThread) {
    EventQueue queue;
    std::vector<int> order;  // touched by the queue's thread only, read after shutdown
    std::atomic<bool> onQueueThread{true};
    for (int i = 0; i < 100; ++i) {
        queue.post([&, i] {
            order.push_back(i);
            if (!queue.isCurrentThread()) onQueueThread = false;
        });
    }
    EXPECT_FALSE(queue.isCurrentThread());
    queue.shutdown();  // runs what was posted before it
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(onQueueThread);
}

TEST(EventQueue, CancelledTimerNeverRunsAndLetsGoOfItsJob) {
    EventQueue queue;
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    std::atomic<int> ran{0};
    // The job's copy of held is the last owner once held is reset, so watch expires only when the
    // queue has dropped the cancelled job.
    auto cancelled = queue.schedule(30ms, [&ran, held] { ran += 1; });
    held.reset();
    cancelled->cancel();
    std::promise<void> fired;
    // Due after the cancelled timer, which would have brought the total to 11 had it still run.
    queue.schedule(60ms, [&] {
        ran += 10;
        fired.set_value();
    });
    ASSERT_EQ(fired.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(ran.load(), 10);
    // Runs behind the timer job, so the check of watch does not race with the queue's own
    // clean-up.
    std::promise<void> drained;
    queue.post([&] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_TRUE(watch.expired());
}

TEST(EventQueue, JobsAfterShutdownNeverRun) {
    EventQueue queue;
    queue.shutdown();
    std::atomic<bool> ran{false};
    queue.post([&] { ran = true; });
    queue.schedule(0ms, [&] { ran = true; });
    queue.shutdown();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace voxwell::platform
