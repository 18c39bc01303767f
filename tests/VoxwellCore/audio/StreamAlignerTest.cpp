/*
 * Pushes chunks of microphone and system audio with host times into an aligner and checks how it
 * lays them on one shared timeline. A chunk whose time disagrees with its stream's position leads
 * to inserted silence, dropped frames or a slow correction, and a stream that is missing is filled
 * with silence so the other can go on. The tests read the frames that come out, the position of
 * each stream and its counters. Unless a test sets other values, the limits are those of the
 * defaults test, in frames at 16 kHz.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "VoxwellCore/audio/StreamAligner.h"

namespace voxwell::core {
namespace {

constexpr auto mic = CaptureStream::mic;
constexpr auto systemAudio = CaptureStream::system;

std::vector<float> ones(std::size_t n) { return std::vector<float>(n, 1.0f); }

TEST(StreamAligner, DefaultsAndDerivedConfiguration) {
    const StreamAligner aligner;
    // At 16 kHz, 320 frames are 20 ms, 1280 are 80 ms, 8000 are half a second and 32000 are 2 s.
    EXPECT_EQ(aligner.sampleRate(), 16000);
    EXPECT_EQ(aligner.toleranceFrames(), 320);
    EXPECT_EQ(aligner.maxLagFrames(), 8000);
    EXPECT_EQ(aligner.correctionFrames(), 1280);
    EXPECT_EQ(aligner.correctionWindowFrames(), 32000);
    EXPECT_EQ(aligner.hardCorrectionFrames(), 8000);
    EXPECT_EQ(aligner.correctionStepFrames(), 320);
    EXPECT_EQ(aligner.correctionStepIntervalFrames(), 4000);
    EXPECT_EQ(aligner.discontinuityFrames(), 1280);
    // With no step given, the step equals the tolerance, yet a tolerance of 0 still yields 1. An
    // explicit negative step is raised to 1 as well, so a correction can make progress.
    EXPECT_EQ(StreamAligner(16000, 0).correctionStepFrames(), 1);
    EXPECT_EQ(StreamAligner(16000, 320, 8000, 1280, 32000, std::nullopt, -5).correctionStepFrames(), 1);
}

TEST(StreamAligner, MicAnchorsAndLateSystemChunkGetsSilenceInserted) {
    StreamAligner aligner;
    // The mic chunk fixes the origin of the timeline, but nothing comes out until the system
    // stream covers the same frames.
    EXPECT_TRUE(aligner.push(mic, ones(1600), 100.0).isEmpty());
    EXPECT_EQ(aligner.position(mic), 1600);

    // 0.05 s late is 800 frames, so the system stream now reaches 2400. Only the 1600 frames that
    // both streams have are emitted; the last 800 system frames wait for the mic.
    const auto out = aligner.push(systemAudio, ones(1600), 100.05);
    ASSERT_EQ(out.count(), 1600u);
    EXPECT_EQ(aligner.counters(systemAudio), (StreamAligner::Counters{800, 0, 0, 1}));
    for (std::size_t i = 0; i < 1600; ++i) {
        ASSERT_EQ(out.system[i], i < 800 ? 0.0f : 1.0f) << i;
        ASSERT_EQ(out.mic[i], 1.0f) << i;
    }
    EXPECT_EQ(aligner.emitted(), 1600);
}

TEST(StreamAligner, SystemAloneAnchorsOnlyPastMaxLag) {
    StreamAligner aligner;
    // Five chunks of 1600 make 8000 held frames, which equals the lag limit without passing it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(aligner.push(systemAudio, ones(1600), 100.0 + 0.1 * i).isEmpty());
    }
    EXPECT_EQ(aligner.position(systemAudio), 0);  // exactly 8000 held frames still wait
    // The sixth chunk brings the held audio to 9600 frames, past the limit, so the aligner stops
    // waiting for the mic and emits everything it held against mic silence.
    const auto out = aligner.push(systemAudio, ones(1600), 100.5);
    EXPECT_EQ(out.count(), 9600u);
    EXPECT_EQ(aligner.counters(mic).filled, 9600);
    EXPECT_EQ(aligner.counters(systemAudio), StreamAligner::Counters{});
}

TEST(StreamAligner, ForwardGapPlacesStreamAfresh) {
    StreamAligner aligner;
    aligner.push(mic, ones(1600), 100.0);
    // The first chunk ends at 100.1, so this one starts 0.2 s or 3200 frames late. That is beyond
    // the discontinuity limit of 1280, and the gap is filled at once.
    aligner.push(mic, ones(1600), 100.3);
    EXPECT_EQ(aligner.counters(mic), (StreamAligner::Counters{3200, 0, 0, 1}));
    EXPECT_EQ(aligner.position(mic), 1600 + 3200 + 1600);
}

TEST(StreamAligner, SmallOverlapOnTrackedStreamOnlyFeedsTheWindow) {
    StreamAligner aligner;
    aligner.push(mic, ones(1600), 100.0);
    aligner.push(mic, ones(1600), 100.09);  // offset −160
    // 160 frames early is within the tolerance, so the chunk is appended whole and nothing is
    // counted.
    EXPECT_EQ(aligner.counters(mic), StreamAligner::Counters{});
    EXPECT_EQ(aligner.position(mic), 3200);
}

TEST(StreamAligner, OverlapBeyondHardCorrectionDropsAndPlacesNextChunkAfresh) {
    StreamAligner aligner;
    aligner.push(mic, ones(1600), 100.0);
    aligner.push(mic, ones(1600), 100.1 - 9000.0 / 16000);  // offset −9000
    // The overlap of 9000 frames exceeds the hard limit of 8000 and is longer than the chunk, so
    // all 1600 frames are dropped and the position stays put.
    EXPECT_EQ(aligner.counters(mic), (StreamAligner::Counters{0, 1600, 0, 1}));
    EXPECT_EQ(aligner.position(mic), 1600);
    // Afresh: the +1600 offset of the next chunk is shifted at once instead of feeding the window.
    aligner.push(mic, ones(1600), 100.2);
    EXPECT_EQ(aligner.counters(mic).inserted, 1600);
}

TEST(StreamAligner, SteadyDriftIsPaidInStepsAtIntervals) {
    // A wide discontinuity threshold lets a steady +1600 offset be tracked instead of placed afresh.
    StreamAligner aligner(16000, 320, 8000, 1280, 32000, std::nullopt, std::nullopt, 4000, 1'000'000);
    aligner.push(mic, ones(1600), 100.0);
    std::vector<int> stepsAt;
    std::int64_t inserted = 0;
    for (int i = 1; i <= 40; ++i) {
        // Chunk i would follow on at 100.0 + 0.1 * i, so each chunk is stamped 0.1 s or 1600
        // frames late. That is over the 1280 that starts a correction.
        aligner.push(mic, ones(1600), 100.1 + 0.1 * i);
        if (aligner.counters(mic).inserted != inserted) {
            EXPECT_EQ(aligner.counters(mic).inserted - inserted, 320) << i;
            inserted = aligner.counters(mic).inserted;
            stepsAt.push_back(i);
        }
    }
    // The window fills after 20 chunks (32,000 frames); each later step waits for 4000 frames.
    EXPECT_EQ(stepsAt, (std::vector<int>{20, 23, 26, 29, 32}));
    // Five steps of 320 pay off the full 1600. The first step already brings the offset down to
    // 1280, so a correction once started runs on below the limit that triggered it.
    EXPECT_EQ(aligner.counters(mic).inserted, 1600);
    EXPECT_EQ(aligner.counters(mic).corrections, 5);
}

TEST(StreamAligner, DriftEstimateIsTheLowerWeightedMedian) {
    StreamAligner aligner(16000, 320, 8000, 50, 32000, std::nullopt, std::nullopt, 4000, 1'000'000);
    aligner.push(mic, ones(16000), 0.0);
    aligner.push(mic, ones(16000), 1.0 + 100.0 / 16000);
    aligner.push(mic, ones(16000), 2.0 + 300.0 / 16000);
    // The two later chunks fill the window with offsets of 100 and 300 at equal weight. The lower
    // median inserts 100 frames; a mean would insert 200 and the upper median 300.
    EXPECT_EQ(aligner.counters(mic).inserted, 100);
}

TEST(StreamAligner, LosingTheMicAnchorsOnHeldSystemAudio) {
    StreamAligner aligner;
    aligner.push(systemAudio, ones(1600), 50.0);
    aligner.push(systemAudio, ones(1600), 50.1);
    // With the mic gone there is nothing to wait for, so the 3200 held system frames come out at
    // once and the mic side is filled with silence.
    const auto out = aligner.markLost(mic);
    EXPECT_EQ(out.count(), 3200u);
    EXPECT_TRUE(aligner.isLost(mic));
    EXPECT_EQ(aligner.counters(mic).filled, 3200);

    EXPECT_EQ(aligner.push(mic, ones(1600), 50.2).count(), 0u);  // ignored
    // System audio now passes straight through, and the mic fill grows with it from 3200 to 4800.
    EXPECT_EQ(aligner.push(systemAudio, ones(1600), 50.2).count(), 1600u);
    EXPECT_EQ(aligner.counters(mic).filled, 4800);

    aligner.markRestored(mic);
    EXPECT_FALSE(aligner.isLost(mic));
    // Once the mic is back, output waits for both streams again. The chunk at 50.3 belongs at
    // frame 0.3 * 16000 = 4800, just where the fill ended.
    EXPECT_TRUE(aligner.push(mic, ones(1600), 50.3).isEmpty());
    EXPECT_EQ(aligner.position(mic), 6400);  // placed on the timeline again, no shift
    EXPECT_EQ(aligner.push(systemAudio, ones(1600), 50.3).count(), 1600u);
    EXPECT_EQ(aligner.insertedFrames(), 0);
}

TEST(StreamAligner, FinishTopsUpWithoutCountingFill) {
    StreamAligner aligner;
    aligner.push(mic, ones(1000), 10.0);
    aligner.push(systemAudio, ones(500), 10.0);
    // The first 500 frames went out when the system chunk arrived. The mic still holds 500, so
    // finishing pads the system stream to the same length and emits the rest.
    const auto out = aligner.finish();
    EXPECT_EQ(out.count(), 500u);
    EXPECT_EQ(aligner.position(systemAudio), 1000);
    EXPECT_EQ(aligner.emitted(), 1000);
    EXPECT_EQ(aligner.lagFilledFrames(), 0);
    EXPECT_EQ(out.system, std::vector<float>(500, 0.0f));
}

TEST(StreamAligner, RebaseForgetsTimingAndHoldsSystemAgain) {
    StreamAligner aligner;
    aligner.push(mic, ones(1600), 10.0);
    // Brings the system stream level with the mic at 1600 and forgets the time origin. If the
    // origin were kept, the jump to 500.0 below would look like a gap of 490 s.
    aligner.rebase();
    // Unanchored again: a timed system chunk is held, not placed.
    EXPECT_TRUE(aligner.push(systemAudio, ones(1600), 500.0).isEmpty());
    EXPECT_EQ(aligner.position(systemAudio), 1600);  // topped up by the rebase only
    // The mic sets a new origin at 500.0, and the held system chunk fits it without any shift.
    EXPECT_EQ(aligner.push(mic, ones(1600), 500.0).count(), 1600u);
}

TEST(StreamAligner, TimelineRoundsHalvesAwayFromZero) {
    // An offset of 800.5 frames becomes 801 in both directions. Rounding halves to even, or toward
    // zero, would give 800.
    const struct {
        double host;
        StreamAligner::Counters expected;
    } cases[] = {
        {800.5 / 16000, {801, 0, 0, 1}},
        {-800.5 / 16000, {0, 801, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        StreamAligner aligner;
        aligner.push(mic, ones(1600), 0.0);
        aligner.push(systemAudio, ones(1600), c.host);
        EXPECT_EQ(aligner.counters(systemAudio), c.expected);
    }
}

TEST(StreamAligner, UnplaceableHostTimesGoUntimed) {
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            1e300, -1e300, std::numeric_limits<double>::max()};
    for (double host : cases) {
        SCOPED_TRACE(host);
        StreamAligner aligner;
        // An origin at the lowest finite double makes the distance to the finite cases, too, far
        // larger than a 64-bit frame count can hold.
        aligner.push(mic, ones(1600), -std::numeric_limits<double>::max());
        aligner.push(mic, ones(1600), host);
        aligner.push(systemAudio, ones(1600), host);
        EXPECT_EQ(aligner.position(mic), 3200);
        // A chunk without a usable time is appended where its stream stands, so no frames are lost
        // or added.
        EXPECT_EQ(aligner.insertedFrames() + aligner.droppedFrames(), 0);
    }
}

TEST(StreamAligner, HostTimeMoreThanAnHourAheadGoesUntimed) {
    // At 100 frames a second an hour is 360,000 frames: a jump of up to an hour is filled with
    // silence; beyond it the clock is taken as broken and the chunk is appended untimed, rather
    // than allocating silence for as long as the bad clock says.
    const struct {
        std::int64_t rate;
        double jumpSeconds;  // from the end of the first chunk to the start of the second
        std::int64_t inserted;
    } cases[] = {
        {100, 3600.0, 360'000},
        {100, 3600.01, 0},
        {16000, 1e13, 0},  // 1.6e17 frames: fits 64 bits, not memory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jumpSeconds);
        StreamAligner aligner(c.rate);
        const auto chunk = static_cast<std::size_t>(c.rate);
        // The first chunk lasts one second at either rate, so the second would follow on at 1.0.
        aligner.push(mic, ones(chunk), 0.0);
        aligner.push(mic, ones(chunk), 1.0 + c.jumpSeconds);
        EXPECT_EQ(aligner.counters(mic).inserted, c.inserted);
        EXPECT_EQ(aligner.position(mic), 2 * c.rate + c.inserted);
    }
}

TEST(StreamAligner, MixedClampsAndIgnoresNonFiniteSamples) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const StreamAligner::Output out({0.8f, nan, 2.0f, -0.7f}, {0.5f, 0.3f, inf, -0.6f});
    // Samples are added pairwise: 0.8 + 0.5 is cut to 1, the NaN counts as nothing and leaves 0.3,
    // the infinity leaves 2.0 to be cut to 1, and -0.7 - 0.6 is cut to -1.
    EXPECT_EQ(out.mixed(), (std::vector<float>{1.0f, 0.3f, 1.0f, -1.0f}));
    // Both sides of an output must have the same length.
    EXPECT_THROW(StreamAligner::Output({1.0f}, {}), std::logic_error);
}

TEST(StreamAligner, HourWithSystemClock100PpmFastStaysAligned) {
    // The system device delivers 16,001.6 frames per host second: 5760 frames too many in an hour.
    StreamAligner aligner;
    constexpr int chunk = 1600;
    constexpr long chunks = 3600L * 16000 / chunk;
    const std::vector<float> samples(chunk, 0.25f);
    double systemHost = 0;
    std::size_t emitted = 0;
    for (long k = 0; k < chunks; ++k) {
        emitted += aligner.push(mic, samples, k * chunk / 16000.0).count();
        // The fast clock fills a chunk in slightly less than 0.1 s, so the system host times fall
        // steadily behind the frames delivered and the surplus must be dropped.
        systemHost = k * chunk / (16000.0 * 1.0001);
        emitted += aligner.push(systemAudio, samples, systemHost).count();
    }
    const double nextHost = chunks * chunk / (16000.0 * 1.0001);
    // The distance between where the next system chunk belongs and where the stream stands, which
    // is the drift not yet corrected.
    const std::int64_t residual = std::llround(nextHost * 16000) - aligner.position(systemAudio);
    // Drift may grow to 1280 frames before a correction starts, and one step of 320 may still be
    // due.
    EXPECT_LE(std::llabs(residual), aligner.correctionFrames() + aligner.correctionStepFrames());
    const auto& system = aligner.counters(systemAudio);
    EXPECT_NEAR(static_cast<double>(system.dropped - system.inserted), 5760.0, 1600.0);
    // Every frame of drift is either corrected or still in the residual: 57,600,000 × (1 − 1/1.0001).
    EXPECT_NEAR(static_cast<double>(system.dropped - system.inserted - residual), 5759.4, 1.0);
    // The mic's times match its frames exactly, so its counters must stay at zero.
    EXPECT_EQ(aligner.counters(mic), StreamAligner::Counters{});
    EXPECT_EQ(static_cast<std::int64_t>(emitted), aligner.emitted());
}

}  // namespace
}  // namespace voxwell::core
