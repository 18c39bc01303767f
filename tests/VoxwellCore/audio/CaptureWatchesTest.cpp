/*
 * Drives the two capture watches with hand-made times, so no test waits on a real clock.
 * StallWatch judges the time since the last chunk; SilenceWatch counts the zero samples at the end
 * of the stream and reports once per silent stretch.
 */
#include "VoxwellCore/audio/SilenceWatch.h"
#include "VoxwellCore/audio/StallWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Instant;

TEST(StallWatch, StallsOnlyWhenActiveAndPastThreeSeconds) {
    StallWatch watch;
    // Without a first chunk there is nothing to measure from, so no stall is reported.
    EXPECT_FALSE(watch.stalled(Instant{100}, true));
    watch.chunk(Instant{10});
    EXPECT_FALSE(watch.stalled(Instant{20}, false));
    // Exactly 3 s is not yet a stall.
    EXPECT_FALSE(watch.stalled(Instant{13.0}, true));
    EXPECT_TRUE(watch.stalled(Instant{13.001}, true));
    watch.reset();
    EXPECT_EQ(watch, StallWatch{});
    EXPECT_FALSE(watch.stalled(Instant{20}, true));
}

TEST(SilenceWatch, FiresOncePerTenSecondsOfExactZeros) {
    SilenceWatch watch;
    const std::vector<float> silent(10000, 0.0f);
    double now = 1000;
    for (int chunk = 1; chunk <= 16; ++chunk) {
        // A chunk lasts 0.625 s, which binary floating point holds exactly, so silentSince can be
        // compared without a tolerance. The sixteenth chunk reaches 160000 samples.
        now += 10000 / 16000.0;
        EXPECT_EQ(watch.ingest(silent, Instant{now}), chunk == 16) << chunk;
    }
    EXPECT_EQ(watch.zeroFrames, 160000);
    EXPECT_EQ(watch.silentSince, Instant{1000});
    EXPECT_FALSE(watch.ingest(silent, Instant{now += 0.625}));

    // Sound resets; a later 10 s fires again.
    std::vector<float> click(1000, 0.0f);
    // The last sound is at index 599, so 400 zeros follow and the silence starts 600 samples into
    // the chunk.
    click[599] = 0.5f;
    EXPECT_FALSE(watch.ingest(click, Instant{now += 1000 / 16000.0}));
    EXPECT_EQ(watch.zeroFrames, 400);
    const Instant since{now - 1000 / 16000.0 + 600 / 16000.0};
    EXPECT_EQ(watch.silentSince, since);
    EXPECT_FALSE(watch.fired);
    EXPECT_FALSE(watch.ingest(silent, Instant{now += 0.625}));
    EXPECT_EQ(watch.zeroFrames, 10400);
    EXPECT_EQ(watch.silentSince, since);

    const std::vector<float> sound(10, 0.1f);
    EXPECT_FALSE(watch.ingest(sound, Instant{now += 1}));
    EXPECT_EQ(watch.zeroFrames, 0);
    EXPECT_FALSE(watch.silentSince);
    // Negative zero equals zero, so it counts as silence.
    EXPECT_TRUE(watch.ingest(std::vector<float>(160000, -0.0f), Instant{now += 10}));

    EXPECT_FALSE(watch.ingest({}, Instant{now}));
    watch.reset();
    EXPECT_EQ(watch, SilenceWatch{});
}

TEST(SilenceWatch, NaNIsSoundAndALongTailFiresAtOnce) {
    SilenceWatch watch;
    std::vector<float> samples(160001, 0.0f);
    samples[0] = 1.0f;
    EXPECT_TRUE(watch.ingest(samples, Instant{10}));
    // NaN differs from zero, so it ends the run and clears fired.
    samples.back() = std::nanf("");
    EXPECT_FALSE(watch.ingest(samples, Instant{20}));
    EXPECT_EQ(watch.zeroFrames, 0);
    EXPECT_FALSE(watch.fired);
}

}  // namespace
}  // namespace voxwell::core
