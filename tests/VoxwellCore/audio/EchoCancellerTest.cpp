/*
 * Checks the echo canceller in memory, from whole runs of clean() down to the levinson() solver,
 * the correlations and filtering of Workspace, and the sums that makeReport() turns into figures.
 * Most microphone signals are a delayed, scaled copy of a reference with noise added, so the
 * delay, the gain and what should be left over are known beforehand. For tests about single
 * blocks, separateBlocks() sets the policy and microphoneFor() builds the signal; both rely on
 * blocks of 1600 samples and must change together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "AudioPeers.h"
#include "VoxwellCore/audio/EchoCanceller.h"
#include "VoxwellCore/audio/EchoCancellerWorkspace.h"

namespace voxwell::core {
namespace {

using namespace EchoCanceller;
using testing::TemporaryFolder;
using testing::quoted;
using testing::run;
using testing::soxSamples;

std::vector<float> noise(std::size_t n, unsigned seed, float scale) {
    // A fixed seed makes runs repeatable. The standard leaves the method of normal_distribution to
    // the library, though, so exact samples can differ between platforms and the limits in the
    // tests need some room.
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal(0.0f, scale);
    std::vector<float> samples(n);
    for (float& s : samples) s = normal(generator);
    return samples;
}

// Sums the squares from the given index on. The energy of a beginning is had by subtraction:
// energy(x) − energy(x, 100000) covers the first 100000 samples.
double energy(const std::vector<float>& samples, std::size_t from = 0) {
    double sum = 0;
    for (std::size_t i = from; i < samples.size(); ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return sum;
}

TEST(EchoCanceller, SilentReferenceLeavesMicrophoneAndCountsBlocksOnly) {
    const auto mic = noise(160000, 1, 0.1f);
    const std::vector<float> reference(160000, 0.0f);
    const auto out = clean(mic, reference, 16000, EchoCancellerPolicy::defaultPolicy());
    // Exact equality: with a silent reference the samples must pass through untouched, not merely
    // come close.
    EXPECT_EQ(out.cleaned, mic);
    // Only the block count is set, so the active, own and borrowed counts must stay at their
    // defaults and no delay or level may be reported.
    EchoCancellerReport expected;
    expected.blocks = 4;  // starts 0, 32000, 64000, 96000 (= 160000 − 64000)
    EXPECT_EQ(out.report, expected);
}

TEST(EchoCanceller, TooShortOrUnusableInputComesBackUnchanged) {
    const auto mic = noise(8191, 2, 0.1f);
    const auto reference = noise(8191, 3, 0.1f);
    // Converting a double that is NaN or too large for the integer type is undefined in C++, so
    // such a policy has to be caught before its seconds become sample counts.
    EchoCancellerPolicy huge;
    huge.maxDelaySeconds = 1e300;  // a sample count beyond 64 bits
    EchoCancellerPolicy notFinite;
    notFinite.blockSeconds = std::nan("");
    const struct {
        const char* name;
        std::size_t frames;
        std::int64_t rate;
        EchoCancellerPolicy policy;
    } cases[] = {
        {"fewer than 4 × taps", 8191, 16000, {}},
        {"delay beyond 64 bits", 8191, 16000, huge},
        {"NaN block length", 8191, 16000, notFinite},
        {"rate 0", 8191, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = clean(mic, reference, c.rate, c.policy);
        EXPECT_EQ(out.cleaned, mic);
        // Here even the block count stays at its default, unlike with a silent reference, where
        // the blocks are still counted.
        EXPECT_EQ(out.report, EchoCancellerReport{});
    }
}

TEST(EchoCanceller, PureDelayFromSoxIsFoundExactlyAndRemoved) {
    TemporaryFolder folder;
    // Repeatable pink noise at −20 dBFS RMS; the echo is the same noise delayed by d samples at
    // gain 0.6, both made by sox without dither.
    run("sox -D -R -n -r 16000 -b 16 -c 1 " + quoted(folder / "ref.wav") + " synth 12 pinknoise vol 0.5");
    const auto reference = soxSamples(folder / "ref.wav");
    ASSERT_EQ(reference.size(), 192000u);
    // At 16000 samples a second these are 20 ms, 30 ms, 0.25 s and 0.75 s.
    for (int d : {320, 480, 4000, 12000}) {
        SCOPED_TRACE(d);
        const auto micFile = folder / ("mic" + std::to_string(d) + ".wav");
        run("sox -D " + quoted(folder / "ref.wav") + " " + quoted(micFile) + " delay " + std::to_string(d) +
            "s vol 0.6 trim 0 192000s");
        const auto mic = soxSamples(micFile);
        ASSERT_EQ(mic.size(), reference.size());
        const auto out = clean(mic, reference, 16000, EchoCancellerPolicy::defaultPolicy());
        ASSERT_TRUE(out.report.delaySeconds);
        // Exact comparison works because the delay is a whole number of samples divided by the
        // rate, the same division as here.
        EXPECT_EQ(*out.report.delaySeconds, d / 16000.0);
        EXPECT_GT(out.report.ownBlocks, 0);
        ASSERT_TRUE(out.report.removedDB);
        EXPECT_GT(*out.report.removedDB, 0);
        if (d == 480) {
            // The energy before against the energy after, in decibels. 25 dB means that about 0.3
            // % of the microphone's energy may remain.
            const double erle = 10 * std::log10(energy(mic) / energy(out.cleaned));
            EXPECT_GE(erle, 25.0);
        }
    }
}

TEST(EchoCanceller, LongerMicrophoneKeepsItsTailUnchanged) {
    const auto reference = noise(100000, 4, 0.2f);
    auto mic = noise(130000, 5, 0.01f);
    // The echo is 500 samples late and stops where the reference does, so from sample 100000 on
    // the microphone holds noise alone. Starting at 500 keeps the unsigned index from wrapping.
    for (std::size_t i = 500; i < reference.size(); ++i) mic[i] += 0.5f * reference[i - 500];
    const auto out = clean(mic, reference, 16000, EchoCancellerPolicy::defaultPolicy());
    ASSERT_EQ(out.cleaned.size(), mic.size());
    EXPECT_TRUE(std::equal(mic.begin() + 100000, mic.end(), out.cleaned.begin() + 100000));
    // Looks only at the part the reference covers. The echo's power there is about 0.1² = 0.01 and
    // the noise's 0.01² = 0.0001, so the noise that must remain is near 1 %, well under the 10 %
    // allowed.
    EXPECT_LT(energy(out.cleaned) - energy(out.cleaned, 100000), 0.1 * (energy(mic) - energy(mic, 100000)));
}

/// Blocks of 1600 samples that do not overlap (hop = block), 8 taps, delays searched up to 80 and
/// no lead, so that each block's echo can be set on its own.
EchoCancellerPolicy separateBlocks() {
    EchoCancellerPolicy policy;
    policy.filterSeconds = 8 / 16000.0;
    policy.blockSeconds = 0.1;
    policy.hopSeconds = 0.1;
    policy.maxDelaySeconds = 80 / 16000.0;
    policy.leadSeconds = 0;
    // One second is 16000 samples, more than the 6400 of the longest signal used with this policy,
    // so all blocks lie in one neighbourhood.
    policy.neighbourSeconds = 1;
    return policy;
}

struct BlockEcho {
    std::size_t lag;
    float gain;
    float noise;  // standard deviation of independent noise at the microphone
};

// Needs one BlockEcho for each 1600 samples of the reference, as the block is looked up by n /
// 1600 without a range check. The noise comes from a seed that no reference uses, so it is
// unrelated to the echo.
std::vector<float> microphoneFor(const std::vector<float>& reference, const std::vector<BlockEcho>& blocks) {
    std::vector<float> mic(reference.size());
    const auto noiseSamples = noise(reference.size(), 11, 1.0f);
    for (std::size_t n = 0; n < mic.size(); ++n) {
        const BlockEcho& b = blocks[n / 1600];
        // Before the first lag samples have passed there is nothing to echo; the test also keeps
        // the unsigned subtraction from wrapping.
        mic[n] = (n >= b.lag ? b.gain * reference[n - b.lag] : 0.0f) + b.noise * noiseSamples[n];
    }
    return mic;
}

TEST(EchoCanceller, DelayIsTheUpperMedianOfTheNeighbourhood) {
    // Peak lags 10, 12, 40, 41: every block is given 40, not their mean 26. The two blocks whose echo
    // lies elsewhere get no filter of their own, and a borrowed one that does not help is not used.
    const auto reference = noise(6400, 10, 0.1f);
    const auto mic = microphoneFor(reference, {{10, 0.5f, 0}, {12, 0.5f, 0}, {40, 0.5f, 0}, {41, 0.5f, 0}});
    const auto out = clean(mic, reference, 16000, separateBlocks());
    EXPECT_EQ(out.report.blocks, 4);
    EXPECT_EQ(out.report.activeBlocks, 4);
    // Eight taps from delay 40 cover lags 40 to 47. That includes the echoes at 40 and 41 but not
    // those at 10 and 12.
    EXPECT_EQ(out.report.ownBlocks, 2);
    EXPECT_EQ(out.report.borrowedBlocks, 0);
    EXPECT_EQ(out.report.delaySeconds, 40 / 16000.0);
    EXPECT_TRUE(std::equal(mic.begin(), mic.begin() + 3200, out.cleaned.begin()));
}

TEST(EchoCanceller, EqualDistanceBorrowsTheEarlierBlocksFilter) {
    // The middle block's echo (gain 0.2) is buried in noise, so its own filter explains too little;
    // both neighbours are 1600 samples away, with gains 0.3 before and 0.1 after. Either estimate
    // lowers its energy; the earlier one leaves −0.1 of the echo behind, the later +0.1.
    const auto reference = noise(4800, 12, 0.1f);
    // In the middle block the echo's power is (0.2 × 0.1)² = 0.0004 and the noise's 0.07² =
    // 0.0049, so even a perfect filter explains only about 8 % of the energy.
    const auto mic = microphoneFor(reference, {{40, 0.3f, 0}, {40, 0.2f, 0.07f}, {40, 0.1f, 0}});
    const auto out = clean(mic, reference, 16000, separateBlocks());
    EXPECT_EQ(out.report.ownBlocks, 2);
    EXPECT_EQ(out.report.borrowedBlocks, 1);
    double projection = 0;
    // Hides the function energy() for the rest of this test.
    double energy = 0;
    for (std::size_t n = 1600; n < 3200; ++n) {
        // Subtracting mic cancels the noise, and adding the true echo back leaves (0.2 − gain) ×
        // reference. Dividing by the reference's energy then gives that factor.
        projection += double(out.cleaned[n] - mic[n] + 0.2f * reference[n - 40]) * reference[n - 40];
        energy += double(reference[n - 40]) * reference[n - 40];
    }
    // cleaned − mic = −estimate, so the projection is 0.2 − the donor's gain.
    EXPECT_NEAR(projection / energy, 0.2 - 0.3, 0.02);
}

TEST(EchoCanceller, FaintEchoIsRemovedButNotMeasured) {
    // An echo 60 dB down: every frame's mean echo power stays at or below 1e−5.
    const auto reference = noise(6400, 13, 0.1f);
    // The mean echo power is about (0.001 × 0.1)² = 1e−8, far below the limit, so both levels stay
    // empty although each block has its own filter.
    const auto mic = microphoneFor(reference, {{20, 0.001f, 0}, {20, 0.001f, 0}, {20, 0.001f, 0}, {20, 0.001f, 0}});
    const auto out = clean(mic, reference, 16000, separateBlocks());
    EXPECT_EQ(out.report.ownBlocks, 4);
    EXPECT_FALSE(out.report.echoDB);
    EXPECT_FALSE(out.report.removedDB);
    EXPECT_LT(energy(out.cleaned, 1600), 0.01 * energy(mic, 1600));
}

TEST(EchoCanceller, LevinsonSolvesToeplitzSystems) {
    // The autocorrelation of a random signal is positive definite.
    const auto signal = noise(4000, 6, 1.0f);
    const std::size_t n = 64;
    std::vector<double> column(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Builds the first column of a symmetric Toeplitz matrix, which defines it fully: entry
        // (k, j) is column[|k − j|].
        for (std::size_t i = 0; i + k < signal.size(); ++i) column[k] += double(signal[i]) * signal[i + k];
    }
    std::vector<double> rhs(n);
    for (std::size_t k = 0; k < n; ++k) rhs[k] = std::sin(0.3 * double(k)) * 100;
    const auto x = levinson(column, rhs);
    ASSERT_TRUE(x);
    ASSERT_EQ(x->size(), n);
    for (std::size_t k = 0; k < n; ++k) {
        double row = 0;
        // Multiplies the solution back by the matrix. The larger index comes first in the
        // subtraction because the indices are unsigned.
        for (std::size_t j = 0; j < n; ++j) row += column[k > j ? k - j : j - k] * (*x)[j];
        // The absolute part is needed for row 0, where rhs is sin(0) = 0 and a purely relative
        // tolerance would allow no error.
        EXPECT_NEAR(row, rhs[k], 1e-6 * std::abs(rhs[k]) + 1e-9) << k;
    }

    EXPECT_EQ(levinson({4}, {2}), (std::vector<double>{0.5}));
    // The matrix is 2 1 / 1 2 and the right side 3, 3, so both unknowns are 1; the 99 has no
    // matching column entry and is ignored.
    const auto pair = levinson({2, 1}, {3, 3, 99});  // the shorter list sets n
    ASSERT_TRUE(pair);
    ASSERT_EQ(pair->size(), 2u);
    EXPECT_NEAR((*pair)[0], 1.0, 1e-15);
    EXPECT_NEAR((*pair)[1], 1.0, 1e-15);
    EXPECT_FALSE(levinson({0, 1}, {1, 1}));
    // The matrix 1 1 / 1 1 is singular: after the first step 1 − 1² = 0 is left to divide by.
    EXPECT_FALSE(levinson({1, 1}, {1, 2}));  // d = 0
    EXPECT_FALSE(levinson({std::nan(""), 1}, {1, 2}));
    EXPECT_FALSE(levinson({}, {}));
}

TEST(EchoCanceller, WorkspaceCorrelatesAndFiltersLikeDirectSums) {
    // The last three numbers match the loops below: 16 samples, 20 lags of cross-correlation and 8
    // of autocorrelation, which is also the filter length.
    auto ws = Workspace::create(64, 16, 20, 8);
    ASSERT_TRUE(ws);
    const auto xs = noise(16, 7, 1.0f);
    const auto ys = noise(16, 8, 1.0f);
    std::copy(xs.begin(), xs.end(), ws->x.begin());
    std::copy(ys.begin(), ys.end(), ws->y.begin());
    ws->correlate(true);
    for (std::size_t k = 0; k < 20; ++k) {
        double cross = 0;
        double autoSum = 0;
        // Lags 16 to 19 have no overlapping samples, so their sums must be zero; a correlation
        // that wrapped around would fail there.
        for (std::size_t n = 0; n + k < 16; ++n) {
            cross += double(xs[n]) * ys[n + k];  // positive k: the microphone lags
            autoSum += double(xs[n]) * xs[n + k];
        }
        EXPECT_NEAR(ws->cross[k], cross, 1e-9) << k;
        if (k < 8) {
            EXPECT_NEAR(ws->autocorrelation[k], autoSum, 1e-9) << k;
        }
    }

    const auto reference = noise(40, 9, 1.0f);
    // The last tap is not zero, so a filter cut one tap short would be noticed.
    const std::vector<double> filter{0.5, -0.25, 0.125, 0, 0, 0, 0, 1};
    // With delay 3 and 8 taps, start 0 reaches back to index −10, which counts as silence; start
    // 10 reaches exactly index 0; start 24 lets the block end at 40, the end of the reference.
    for (std::int64_t start : {0, 10, 24}) {
        ws->predict(reference.data(), 40, start, 3, filter);
        for (std::int64_t i = 0; i < 16; ++i) {
            double expected = 0;
            for (std::int64_t k = 0; k < 8; ++k) {
                const std::int64_t at = start + i - 3 - k;
                if (at >= 0 && at < 40) expected += filter[static_cast<std::size_t>(k)] * reference[static_cast<std::size_t>(at)];
            }
            EXPECT_NEAR(ws->estimate[static_cast<std::size_t>(i)], expected, 1e-9) << start << " " << i;
        }
    }
    EXPECT_FALSE(Workspace::create(0, 1, 1, 1));
    EXPECT_FALSE(Workspace::create(std::int64_t{1} << 61, 16, 20, 8));  // memory that cannot be had
}

TEST(EchoCanceller, ReportTakesTheUpperMedianDelayAndNeedsMeasuredEnergy) {
    Tally tally;
    tally.blocks = 3;
    // Unsorted on purpose: in order they are 320, 480, 4000, 12000, and the upper of the two
    // middle values is 4000.
    tally.delays = {480, 320, 12000, 4000};
    tally.measured = 320;
    tally.echoEnergy = 3.2;
    tally.micEnergy = 100;
    tally.cleanEnergy = 1;
    const auto report = makeReport(tally, 16000);
    EXPECT_EQ(report.blocks, 3);
    EXPECT_EQ(report.delaySeconds, 4000 / 16000.0);
    // The mean echo power is 3.2 / 320 = 0.01, or −20 dB; below, the ratio 100 / 1 gives 20 dB.
    EXPECT_EQ(report.echoDB, -20.0);
    EXPECT_EQ(report.removedDB, 20.0);
    // Without cleaned energy the ratio would divide by zero, so the figure is left empty rather
    // than infinite.
    tally.cleanEnergy = 0;
    EXPECT_FALSE(makeReport(tally, 16000).removedDB);
    EXPECT_FALSE(makeReport(Tally{}, 16000).delaySeconds);

    Tally sum = tally;
    // Adding tallies sums the counts but appends the delays, so the median can be taken over the
    // blocks of both.
    sum += tally;
    EXPECT_EQ(sum.blocks, 6);
    EXPECT_EQ(sum.delays.size(), 8u);
    EXPECT_EQ(sum.measured, 640);
}

}  // namespace
}  // namespace voxwell::core
