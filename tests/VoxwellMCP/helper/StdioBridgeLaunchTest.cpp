/*
 * Covers what a StdioBridge does when its call is refused: launch the app, wait for it, or give up
 * with a text. A fake transport decides how each send is answered, and a fake launcher holds
 * whether the app can be launched, is running and how often it was launched. The bridge launches
 * at most once in its life, polls while it waits, and lets calls that arrive meanwhile join the
 * same launch. Elapsed times and send counts show which path was taken, so the bounds are tied to
 * the durations of quick().
 */
#include "BridgeFixture.h"

#include <future>
#include <thread>

namespace voxwell::mcp::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The waits here are those of quick(): poll 20 ms, grace 100 ms, launch wait 400 ms.
class StdioBridgeLaunchTest : public BridgeFixture {
protected:
    // The pairing is saved as confirmed, so calls go straight to sending and no permission step
    // gets in between.
    void SetUp() override {
        BridgeFixture::SetUp();
        storePaired(true);
    }
    /// Sends answer `appAnswer` from the `n`-th send on (1-based); earlier ones are refused.
    void answerFrom(int n) {
        // The count sits behind a shared_ptr because std::function needs a copyable callable and
        // an atomic is not one. Copies of the handler then share a single count.
        transport->onSend = [this, n, count = std::make_shared<std::atomic<int>>(0)](const HandlerTransport::Sent&) {
            return ++*count >= n ? AppReply::message(appAnswer) : AppReply::refused();
        };
    }
    std::optional<std::string> call(StdioBridge& bridge) {
        ::testing::internal::CaptureStderr();
        auto reply = bridge.handle(line);
        (void)::testing::internal::GetCapturedStderr();
        return reply;
    }
};

TEST_F(StdioBridgeLaunchTest, AClosedAppIsLaunchedOnceAndAnswersAfterAFewPolls) {
    auto bridge = makeBridge(std::nullopt, {first});
    answerFrom(4);  // the call itself, then the third attempt after the launch
    const auto start = Clock::now();
    EXPECT_EQ(call(*bridge), appAnswer);
    const auto took = Clock::now() - start;
    // Three attempts after the launch take at least three polls, 60 ms. The upper bound, 20 polls
    // or 400 ms, is also the whole launch wait.
    EXPECT_GE(took, 3 * quick().poll);
    EXPECT_LT(took, 20 * quick().poll);
    EXPECT_EQ(launcher->launches, 1);
    EXPECT_TRUE(bridge->launchUsed());
    EXPECT_FALSE(bridge->isLaunching());

    // Closed again later: no second launch in this process.
    transport->onSend = {};
    EXPECT_EQ(call(*bridge), toolError(BridgeMessages::notOpen));
    EXPECT_EQ(launcher->launches, 1);
}

TEST_F(StdioBridgeLaunchTest, AFailedLaunchDidNotStartAndIsNotTriedAgain) {
    auto bridge = makeBridge(std::nullopt, {first});
    launcher->launchSucceeds = false;
    EXPECT_EQ(call(*bridge), toolError(BridgeMessages::didNotStart));
    // A failed launch uses up the one try as well, so the second call reports the closed app
    // without a launch.
    EXPECT_EQ(call(*bridge), toolError(BridgeMessages::notOpen));
    EXPECT_EQ(launcher->launches, 1);
}

TEST_F(StdioBridgeLaunchTest, WithoutAnAppToOpenTheAnswerIsNotOpen) {
    auto bridge = makeBridge(std::nullopt, {first});
    launcher->canLaunchValue = false;
    EXPECT_EQ(call(*bridge), toolError(BridgeMessages::notOpen));
    EXPECT_EQ(launcher->launches, 0);
}

TEST_F(StdioBridgeLaunchTest, ARunningAppThatIsSwitchedOffGetsTwoMoreTries) {
    auto bridge = makeBridge(std::nullopt, {first});
    launcher->running = true;
    const auto start = Clock::now();
    EXPECT_EQ(call(*bridge), toolError(BridgeMessages::notSharing));
    // The two extra tries are spread over at least four polls, 80 ms. Three sends are the call
    // itself and those two.
    EXPECT_GE(Clock::now() - start, 4 * quick().poll);
    EXPECT_EQ(transport->sends().size(), 3u);
    EXPECT_EQ(launcher->launches, 0);
}

TEST_F(StdioBridgeLaunchTest, AStopCutsTheWaitsOnARunningAppButBothTriesAreMade) {
    StdioBridge::Durations slow = quick();
    // Uncut, the waits would come to at least four polls, 20 s, far over the 2 s allowed below.
    slow.poll = 5s;
    auto bridge = makeBridge(std::nullopt, {first}, slow);
    launcher->running = true;
    std::stop_source stop;
    // Stopped before the call begins, so no wait can run its course.
    stop.request_stop();
    const auto start = Clock::now();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(bridge->handle(line, stop.get_token()), toolError(BridgeMessages::notSharing));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(transport->sends().size(), 3u);
}

TEST_F(StdioBridgeLaunchTest, ALaunchedAppThatRunsButRefusesIsNotSharingAfterTheGrace) {
    auto bridge = makeBridge(std::nullopt, {first});
    launcher->launchSucceeds = true;
    transport->onSend = [this](const auto&) {
        // At the call's own send the count is still 0 and the app looks closed, which is what
        // makes the bridge launch it. Running from the start would lead to the two extra tries
        // instead.
        if (launcher->launches > 0) launcher->running = true;  // seen running from the first attempt on
        return AppReply::refused();
    };
    const auto start = Clock::now();
    EXPECT_EQ(call(*bridge), toolError(BridgeMessages::notSharing));
    const auto took = Clock::now() - start;
    // The answer comes after the grace of 100 ms but before the launch wait of 400 ms, so it was
    // the grace that ended it.
    EXPECT_GE(took, quick().switchOffGrace);
    EXPECT_LT(took, quick().launchWait);
}

TEST_F(StdioBridgeLaunchTest, ALaunchedAppNeverSeenRunningDidNotStartAfterTheLaunchWait) {
    auto bridge = makeBridge(std::nullopt, {first});
    const auto start = Clock::now();
    EXPECT_EQ(call(*bridge), toolError(BridgeMessages::didNotStart));
    // `running` stays false, so the grace has nothing to start from and the full 400 ms pass.
    EXPECT_GE(Clock::now() - start, quick().launchWait);
}

TEST_F(StdioBridgeLaunchTest, AnAttemptThatReachesTheAppEndsTheWaitWithItsAnswer) {
    auto bridge = makeBridge(std::nullopt, {first});
    // Send 1 is the call itself and send 2 the first attempt after the launch, both refused. Send
    // 3 reaches an app that does not serve, and that is final: no fourth send follows.
    transport->onSend = [count = std::make_shared<std::atomic<int>>(0)](const auto&) {
        return ++*count >= 3 ? AppReply::notServing() : AppReply::refused();
    };
    EXPECT_EQ(call(*bridge), toolError(BridgeMessages::notSharing));
    EXPECT_EQ(transport->sends().size(), 3u);
}

TEST_F(StdioBridgeLaunchTest, ASecondCallJoinsTheLaunchAndIsSentOnItsOwn) {
    auto bridge = makeBridge(std::nullopt, {first});
    std::atomic<bool> up = false;
    transport->onSend = [&](const HandlerTransport::Sent& sent) {
        if (!up) return AppReply::refused();
        // Each call gets its own answer, by its own id.
        return AppReply::message(sent.body.find(R"("id":8)") != std::string::npos ? "eight" : "seven");
    };
    const std::string other = R"({"jsonrpc":"2.0","id":8,"method":"tools/call"})";
    auto firstCall = std::async(std::launch::async, [&] { return bridge->handle(line); });
    while (!bridge->isLaunching()) std::this_thread::sleep_for(1ms);
    // Started only once the launch is under way, so this call finds one to join.
    auto secondCall = std::async(std::launch::async, [&] { return bridge->handle(other); });
    // Five polls give the second call time to join while sends are still refused.
    std::this_thread::sleep_for(5 * quick().poll);
    up = true;
    EXPECT_EQ(firstCall.get(), "seven");
    EXPECT_EQ(secondCall.get(), "eight");
    EXPECT_EQ(launcher->launches, 1);
}

TEST_F(StdioBridgeLaunchTest, AStoppedWaiterStopsTheLaunchForEveryone) {
    // With a launch wait of 10 s, an end within 1 s can only come from the stop.
    StdioBridge::Durations slow = quick();
    slow.launchWait = 10s;
    auto bridge = makeBridge(std::nullopt, {first}, slow);
    std::stop_source stop;
    auto firstCall = std::async(std::launch::async, [&] { return bridge->handle(line, stop.get_token()); });
    while (!bridge->isLaunching()) std::this_thread::sleep_for(1ms);
    auto joiner = std::async(std::launch::async, [&] { return bridge->handle(line); });
    std::this_thread::sleep_for(3 * slow.poll);
    const auto start = Clock::now();
    stop.request_stop();
    EXPECT_EQ(firstCall.get(), toolError(BridgeMessages::didNotStart));
    // The joiner passed no stop token of its own, yet it ends with the same text, because the wait
    // it joined is shared.
    EXPECT_EQ(joiner.get(), toolError(BridgeMessages::didNotStart));
    EXPECT_LT(Clock::now() - start, 1s);
}

}  // namespace
}  // namespace voxwell::mcp::test
