/*
 * Drives ReplayGuard through admit and accept with times passed in by hand, so nothing waits on a
 * real clock. The guard is built with a window, in the same unit as the times, and a capacity;
 * admit answers admitted, replayed or full. A nonce is held until its age reaches the window, and
 * a refused call leaves what the guard holds unchanged. The last test shares one guard between
 * threads to show that the check and the insert are one step.
 */
#include "VoxwellMCP/helper/ReplayGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace voxwell::mcp {
namespace {

using Admission = ReplayGuard::Admission;
using platform::Instant;

constexpr double t = 1000;

TEST(ReplayGuard, ANonceIsRefusedUntilTheWindowHasPassed) {
    ReplayGuard guard(60, 10);
    EXPECT_EQ(guard.admit("a", Instant{t}), Admission::admitted);
    EXPECT_EQ(guard.admit("a", Instant{t + 30}), Admission::replayed);
    // The replay above did not extend the entry's life.
    EXPECT_EQ(guard.admit("a", Instant{t + 60 - 0.001}), Admission::replayed);
    EXPECT_EQ(guard.admit("a", Instant{t + 60}), Admission::admitted);
    EXPECT_FALSE(guard.accept("a", Instant{t + 61}));
    EXPECT_TRUE(guard.accept("b", Instant{t + 61}));
}

TEST(ReplayGuard, TimesNeedNotComeInOrder) {
    ReplayGuard guard(60, 10);
    EXPECT_EQ(guard.admit("later", Instant{t + 10}), Admission::admitted);
    EXPECT_EQ(guard.admit("earlier", Instant{t}), Admission::admitted);
    // At t + 60 "earlier" is 60 old and gone, while "later" is 50 old and stays, though it was
    // admitted first. Expiry that stopped at the first entry still fresh would miss "earlier".
    EXPECT_EQ(guard.admit("x", Instant{t + 60}), Admission::admitted);
    EXPECT_EQ(guard.admit("earlier", Instant{t + 60}), Admission::admitted);
    EXPECT_EQ(guard.admit("later", Instant{t + 60}), Admission::replayed);
    // A NaN clock forgets nothing, and a nonce admitted at NaN is never forgotten.
    EXPECT_EQ(guard.admit("earlier", Instant{std::nan("")}), Admission::replayed);
    EXPECT_EQ(guard.admit("nan", Instant{std::nan("")}), Admission::admitted);
    EXPECT_EQ(guard.admit("nan", Instant{t + 1e9}), Admission::replayed);
    EXPECT_EQ(guard.admit("later", Instant{t + 1e9}), Admission::admitted);
}

TEST(ReplayGuard, CapacityBoundsTheNoncesHeld) {
    ReplayGuard guard(60, 2);
    EXPECT_EQ(guard.admit("a", Instant{t}), Admission::admitted);
    EXPECT_EQ(guard.admit("b", Instant{t + 10}), Admission::admitted);
    EXPECT_EQ(guard.admit("c", Instant{t + 20}), Admission::full);
    EXPECT_EQ(guard.admit("a", Instant{t + 20}), Admission::replayed);  // a held nonce is still a replay
    // "full" left no trace: once "a" has aged out, "c" gets in, and then the guard is full again.
    EXPECT_EQ(guard.admit("c", Instant{t + 60}), Admission::admitted);
    // "b" from t + 10 is 50 old here and "c" is new, which makes two held.
    EXPECT_EQ(guard.admit("d", Instant{t + 60}), Admission::full);

    ReplayGuard closed(60, 0);
    EXPECT_EQ(closed.admit("a", Instant{t}), Admission::full);
    // A second full, not replayed, shows that the refused nonce was not stored.
    EXPECT_EQ(closed.admit("a", Instant{t}), Admission::full);
}

TEST(ReplayGuard, ConcurrentCallsAdmitANonceOnce) {
    ReplayGuard guard(60, 1000);
    std::atomic<int> admitted{0};
    std::atomic<int> replayed{0};
    std::vector<std::jthread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                const std::string nonce = "nonce-" + std::to_string(round);
                switch (guard.admit(nonce, Instant{t})) {
                    case Admission::admitted: ++admitted; break;
                    case Admission::replayed: ++replayed; break;
                    case Admission::full: break;
                }
            }
        });
    }
    // Destroying a jthread joins it, so both counts are final before they are read.
    threads.clear();
    EXPECT_EQ(admitted.load(), 50);
    // 16 threads of 50 rounds make 800 calls: 50 admitted and 750 replayed, which leaves none
    // full.
    EXPECT_EQ(replayed.load(), 15 * 50);
}

}  // namespace
}  // namespace voxwell::mcp
