/*
 * Pins down when AppActivity lets a stage start, what it logs about moves between foreground and
 * background, and how it behaves under many threads. Most tests drive it through enterBackground,
 * becomeActive and the grace calls, then read back transitions, epoch or a stage window. Time
 * comes from an injected clock, either fixed or ticking, so the expected instants also reveal
 * which calls read the clock. The last test covers the frozen AppClock by itself.
 */
#include "VoxwellCore/audio/AppActivity.h"
#include "VoxwellCore/audio/AppClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Instant;
using platform::Uuid;
using Kind = AppActivity::TransitionKind;

/// A clock the test moves: each reading gives the next second.
struct TickingClock {
    // Shared, so the function handed to AppActivity and this struct advance the same counter;
    // atomic, because the thread test reads it from eight threads.
    std::shared_ptr<std::atomic<double>> time = std::make_shared<std::atomic<double>>(1000.0);
    std::function<Instant()> now() const {
        // fetch_add returns the value before the step, so the first reading is 1000.
        return [time = time] { return Instant{time->fetch_add(1.0)}; };
    }
};

TEST(AppActivity, TransitionsAndEpochs) {
    TickingClock clock;
    AppActivity activity(false, false, clock.now());
    // Already in the foreground, so nothing is logged, yet the call uses up reading 1000. That is
    // why the entry below is stamped 1001.
    activity.becomeActive();
    EXPECT_TRUE(activity.transitions(Instant{0}).empty());
    activity.enterBackground();
    // A repeated entry adds neither a log line nor an epoch, but it takes reading 1002, which puts
    // the return to the foreground at 1003.
    activity.enterBackground();
    EXPECT_EQ(activity.epoch(), 1);
    EXPECT_TRUE(activity.inBackground());
    EXPECT_EQ(activity.transitions(Instant{0}), (std::vector<AppActivity::Transition>{{Kind::background, Instant{1001}}}));
    activity.becomeActive();
    EXPECT_EQ(activity.epoch(), 1);
    // An entry whose time equals `since` is included.
    EXPECT_EQ(activity.transitions(Instant{1003}), (std::vector<AppActivity::Transition>{{Kind::active, Instant{1003}}}));

    // These calls take readings 1004 to 1026 and bring the log to 25 entries. Keeping 20 drops
    // 1001, 1003, 1004, 1005 and 1006, so the oldest left is 1007, made at i = 3 by becomeActive.
    for (int i = 0; i < 23; ++i) (i % 2 == 0 ? activity.enterBackground() : activity.becomeActive());
    const auto kept = activity.transitions(Instant{0});
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.back().at, Instant{1026});
    EXPECT_EQ(kept.front().at, Instant{1007});
    EXPECT_EQ(kept.front().kind, Kind::active);
}

TEST(AppActivity, StartRule) {
    const Uuid token = Uuid::random();
    struct Case {
        bool backgroundInference, ignoresRule, background, grace, neural, allowed;
    };
    // In the background a stage needs grace, and a neural one needs backgroundInference as well;
    // ignoresRule lifts both demands. The third and fourth rows differ only in neural: the same
    // grace permits the first and not the second.
    const Case cases[] = {
        {false, false, false, false, true, true},  {false, false, true, false, false, false},
        {false, false, true, true, false, true},   {false, false, true, true, true, false},
        {false, false, true, false, true, false},  {true, false, true, false, true, false},
        {true, false, true, true, true, true},     {true, false, true, false, false, false},
        {false, true, true, false, true, true},    {true, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.backgroundInference << c.ignoresRule << c.background << c.grace << c.neural);
        AppActivity activity(c.backgroundInference, c.ignoresRule, [] { return Instant{5}; });
        if (c.background) activity.enterBackground();
        if (c.grace) activity.armGrace(token);
        EXPECT_EQ(activity.mayStartStage(c.neural), c.allowed);
        // The window must be given exactly when mayStartStage agrees, and must record the current
        // epoch and whether the stage began in the background.
        const auto window = activity.stageWindow(c.neural);
        EXPECT_EQ(window.has_value(), c.allowed);
        if (window) {
            EXPECT_EQ(*window, (AppActivity::Window{activity.epoch(), c.background}));
        }
    }
    // Same state as the third row, where a stage that is not neural may start, so a refusal here
    // shows what the default argument is.
    AppActivity plain(false, false, [] { return Instant{5}; });
    plain.enterBackground();
    plain.armGrace(token);
    EXPECT_FALSE(plain.mayStartStage());  // the property asks for a Neural Engine stage
}

TEST(AppActivity, GraceTokens) {
    TickingClock clock;
    AppActivity activity(true, false, clock.now());
    const Uuid held = Uuid::random(), other = Uuid::random();
    activity.armGrace(other);
    // The second arming replaces the first token, so the late calls for the old one below must
    // neither end the grace nor log an expiry.
    activity.armGrace(held);
    activity.graceExpired(other);
    activity.graceEnded(other);
    EXPECT_TRUE(activity.hasGrace());
    EXPECT_TRUE(activity.transitions(Instant{0}).empty());
    activity.graceExpired(held);
    EXPECT_FALSE(activity.hasGrace());
    // Each expiry reads the clock once, before the token is checked: the second reading.
    EXPECT_EQ(activity.transitions(Instant{0}),
              (std::vector<AppActivity::Transition>{{Kind::expired, Instant{1001}}}));
    activity.armGrace(held);
    // Ending grace in the normal way clears it without a log entry; the one counted below is the
    // earlier expiry.
    activity.graceEnded(held);
    EXPECT_FALSE(activity.hasGrace());
    EXPECT_EQ(activity.transitions(Instant{0}).size(), 1u);
}

TEST(AppActivity, ForegroundCleanWindows) {
    AppActivity activity(false, false, [] { return Instant{5}; });
    const auto window = *activity.stageWindow(true);
    EXPECT_TRUE(activity.isForegroundClean(window));
    // The app is back in the foreground afterwards, but the epoch has moved on, so a window opened
    // before the trip no longer counts as clean.
    activity.enterBackground();
    activity.becomeActive();
    EXPECT_FALSE(activity.isForegroundClean(window));
    EXPECT_TRUE(activity.isForegroundClean(*activity.stageWindow(true)));
    // A matching epoch is not enough: a window marked as begun in the background is not foreground
    // clean.
    EXPECT_FALSE(activity.isForegroundClean(AppActivity::Window{activity.epoch(), true}));
}

TEST(AppActivity, TransitionJSON) {
    // The JSON time is the instant less 978307200, so this one is written as 12.5, and a time of 0
    // reads back as 978307200.
    const AppActivity::Transition transition{Kind::expired, Instant{978'307'200.0 + 12.5}};
    EXPECT_EQ(transition.toJSON().encoded(), R"({"at":12.5,"kind":"expired"})");
    EXPECT_EQ(AppActivity::Transition::fromJSON(transition.toJSON()), transition);
    EXPECT_EQ(AppActivity::Transition::fromJSON(mcp::JSONValue::parse(R"({"kind":"active","at":0})")),
              (AppActivity::Transition{Kind::active, Instant{978'307'200.0}}));
    // Wrong letter case, a missing key, a value of the wrong type and an array in place of the
    // object must each throw, not fall back to a default.
    for (const char* bad : {R"({"kind":"Active","at":0})", R"({"kind":"active"})", R"({"at":0})",
                            R"({"kind":"active","at":"0"})", R"({"kind":1,"at":0})", R"([])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(AppActivity::Transition::fromJSON(mcp::JSONValue::parse(bad)), DecodingError);
    }
}

// Every operation from 8 threads at once: consistent under the lock (run under ThreadSanitizer
// by hand: -fsanitize=thread).
TEST(AppActivity, EveryOperationFromEightThreads) {
    TickingClock clock;
    AppActivity activity(false, false, clock.now());
    std::atomic<std::int64_t> cleanWindows = 0;
    {
        // The jthreads join when this block closes, so the log is read below only after the last
        // operation has finished.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                const Uuid token = Uuid::random();
                for (int i = 0; i < 2000; ++i) {
                    // Adding t shifts each thread by one operation, so at i = 0 thread 0 enters
                    // the background while thread 3 expires its token. Different calls thus tend
                    // to overlap.
                    switch ((i + t) % 8) {
                        case 0: activity.enterBackground(); break;
                        case 1: activity.becomeActive(); break;
                        case 2: activity.armGrace(token); break;
                        case 3: activity.graceExpired(token); break;
                        case 4: activity.graceEnded(token); break;
                        case 5:
                            // Other threads may move the epoch between the two calls, so either
                            // answer is valid and no count is expected.
                            if (const auto window = activity.stageWindow(false)) cleanWindows += activity.isForegroundClean(*window);
                            break;
                        case 6: (void)activity.transitions(Instant{0}); break;
                        default: (void)(activity.mayStartStage() + activity.hasGrace() + activity.epoch()); break;
                    }
                }
            });
        }
    }
    const auto log = activity.transitions(Instant{0});
    EXPECT_LE(log.size(), AppActivity::keptTransitions);
    // Entries into the background and back alternate in the log, whatever the interleaving.
    std::optional<Kind> last;
    // The first entry is not checked against a fixed kind, since trimming can leave a log that
    // starts with either. Expiries may fall between two moves and are skipped, so they do not
    // break the alternation.
    for (const auto& entry : log) {
        if (entry.kind == Kind::expired) continue;
        if (last) {
            EXPECT_NE(entry.kind, *last);
        }
        last = entry.kind;
    }
    // The exact count depends on the interleaving, but the first enterBackground finds the app in
    // the foreground and must raise the epoch.
    EXPECT_GE(activity.epoch(), 1);
}

// Reading twice shows that a frozen clock does not advance, unlike the ticking one above.
TEST(AppClock, FrozenClockGivesItsDate) {
    const AppClock clock = AppClock::frozen(Instant{42});
    EXPECT_EQ(clock.now(), Instant{42});
    EXPECT_EQ(clock.now(), Instant{42});
}

}  // namespace
}  // namespace voxwell::core
