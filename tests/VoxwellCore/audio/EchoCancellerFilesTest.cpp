/*
 * Runs the file functions clean, mix and readFrames on small WAV files in temporary folders.
 * writePCM() makes the exact 16-bit inputs, and pcmOf() turns an output back into integers, so
 * expected samples can be written out by hand. Longer signals and the stereo file are made by the
 * sox command, which must be installed. The last test cleans the same audio once in chunks from
 * files and once whole in memory, and compares the reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "AudioPeers.h"
#include "VoxwellCore/audio/EchoCanceller.h"
#include "VoxwellCore/audio/EchoCancellerFiles.h"
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVFormatError.h"

namespace voxwell::core {
namespace {

using testing::TemporaryFolder;
using testing::quoted;
using testing::run;
using testing::soxSamples;

// Writes each sample as two bytes, low byte first, as WAV needs: −2 is 0xFFFE and goes out as FE
// FF. The cast to unsigned before the shift keeps the sign bit out of it.
void writePCM(const std::filesystem::path& path, const std::vector<std::int16_t>& samples, std::int64_t rate = 16000) {
    WAVFileWriter writer(path, rate);
    platform::Bytes bytes;
    for (std::int16_t s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(s));
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    writer.appendPCM16(bytes);
    writer.finish();
}

std::vector<std::int16_t> pcmOf(const std::filesystem::path& path) {
    std::vector<std::int16_t> values;
    // Undoes the scaling to ±1. Rounding instead of truncating keeps a tiny float error from
    // moving a sample to its neighbour.
    for (float s : soxSamples(path)) values.push_back(static_cast<std::int16_t>(std::lround(s * 32768.0f)));
    return values;
}

TEST(EchoCancellerFiles, RoundTripThroughASilentReference) {
    TemporaryFolder folder;
    // The 16-bit round trip: s / 32768 written by the sample rule is s × 32767 / 32768 rounded.
    const std::vector<std::int16_t> mic{0, 1, -1, 16384, -16384, 16385, -16385, 32767, -32768};
    // 16384 becomes 16383.5, which rounds away from zero to 16384, while 16385 becomes 16384.49997
    // and also lands on 16384. At the ends 32767 gives 32766 and −32768 gives −32767.
    const std::vector<std::int16_t> expected{0, 1, -1, 16384, -16384, 16384, -16384, 32766, -32767};
    writePCM(folder / "mic.wav", mic);
    // With silence as the reference there is no echo to remove, so any change in the output comes
    // from the sample conversion alone.
    writePCM(folder / "ref.wav", std::vector<std::int16_t>(mic.size(), 0));
    const auto report = EchoCanceller::clean(folder / "mic.wav", folder / "ref.wav", folder / "out.wav",
                                             EchoCancellerPolicy::defaultPolicy(), 300);
    EXPECT_EQ(pcmOf(folder / "out.wav"), expected);
    EXPECT_EQ(report, EchoCancellerReport{});  // too short to analyse

    writePCM(folder / "empty.wav", {});
    EXPECT_EQ(EchoCanceller::clean(folder / "empty.wav", folder / "ref.wav", folder / "none.wav",
                                   EchoCancellerPolicy::defaultPolicy(), 300),
              EchoCancellerReport{});
    // 44 bytes is a plain PCM WAV header with no samples: empty input still produces a valid file.
    EXPECT_EQ(std::filesystem::file_size(folder / "none.wav"), 44u);
}

TEST(EchoCancellerFiles, DifferentRatesFailBeforeWriting) {
    TemporaryFolder folder;
    writePCM(folder / "a.wav", {1, 2, 3}, 16000);
    writePCM(folder / "b.wav", {1, 2, 3}, 48000);
    const auto expected = WAVFormatError::unsupported("the two files have different sample rates");
    // Both functions must make the same check with the same message, so one loop body covers them.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        try {
            if (call == 0) {
                EchoCanceller::clean(folder / "a.wav", folder / "b.wav", folder / "out.wav", {}, 300);
            } else {
                EchoCanceller::mix(folder / "a.wav", folder / "b.wav", 3, folder / "out.wav");
            }
            ADD_FAILURE() << "no error";
        } catch (const WAVFormatError& error) {
            EXPECT_EQ(error, expected);
        }
        // The rates must be compared before the output is opened, or an empty file would be left
        // behind.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
    }
}

TEST(EchoCancellerFiles, MixClipsAndPadsWithSilence) {
    TemporaryFolder folder;
    writePCM(folder / "a.wav", {32767, -32768, 1000, 5});
    writePCM(folder / "b.wav", {32767, -32768, -3000});
    EchoCanceller::mix(folder / "a.wav", folder / "b.wav", 6, folder / "mix.wav");
    // 1000 − 3000 = −2000 (× 32767 / 32768 rounds to −1999.9 → −2000).
    EXPECT_EQ(pcmOf(folder / "mix.wav"), (std::vector<std::int16_t>{32767, -32767, -2000, 5, 0, 0}));
    EchoCanceller::mix(folder / "a.wav", folder / "b.wav", 0, folder / "empty.wav");
    EXPECT_EQ(std::filesystem::file_size(folder / "empty.wav"), 44u);
}

TEST(EchoCancellerFiles, ReadFramesTakesTheFirstChannelAndStopsAtTheFileEnd) {
    TemporaryFolder folder;
    writePCM(folder / "left.wav", {100, -200, 300, -32768});
    writePCM(folder / "right.wav", {7, 7, 7, 7});
    // The merge puts each mono file in its own channel, the left one first; the constant 7 on the
    // right would show up if the wrong channel were read.
    run("sox -M " + quoted(folder / "left.wav") + " " + quoted(folder / "right.wav") + " " + quoted(folder / "stereo.wav"));
    auto info = WAVHeaderInfo::read(folder / "stereo.wav");
    ASSERT_EQ(info.channels, 2);
    EXPECT_EQ(EchoCanceller::totalFrames(info), 4);
    // Starting at frame 1 of 4, a request for 10 gives the 3 that remain.
    EXPECT_EQ(EchoCanceller::readFrames(folder / "stereo.wav", info, 1, 10),
              (std::vector<float>{-200 / 32768.0f, 300 / 32768.0f, -1.0f}));
    EXPECT_TRUE(EchoCanceller::readFrames(folder / "stereo.wav", info, 4, 1).empty());
    EXPECT_TRUE(EchoCanceller::readFrames(folder / "stereo.wav", info, 0, 0).empty());
    // A header that promises more than the file holds gives only the frames that are there.
    info.dataBytes += 400;
    EXPECT_EQ(EchoCanceller::readFrames(folder / "stereo.wav", info, 2, 50).size(), 2u);
}

TEST(EchoCancellerFiles, ChunkedFileMatchesInMemoryCleaning) {
    TemporaryFolder folder;
    // 12 s of repeatable pink noise as the system audio, its echo 30 ms late at gain 0.5 plus
    // quiet white noise as the microphone, and a system stem that ends 3 s early.
    run("sox -D -R -n -r 16000 -b 16 -c 1 " + quoted(folder / "ref.wav") + " synth 12 pinknoise vol 0.5");
    run("sox -D -R -n -r 16000 -b 16 -c 1 " + quoted(folder / "near.wav") + " synth 12 whitenoise vol 0.01");
    // The delay is 480 samples, or 30 ms. It lengthens the file, so the trim cuts it back to
    // 192000 samples, the length of the reference.
    run("sox -D " + quoted(folder / "ref.wav") + " " + quoted(folder / "echo.wav") + " delay 480s vol 0.5 trim 0 192000s");
    run("sox -D -m -v 1 " + quoted(folder / "echo.wav") + " -v 1 " + quoted(folder / "near.wav") + " " + quoted(folder / "mic.wav"));
    run("sox -D " + quoted(folder / "ref.wav") + " " + quoted(folder / "short.wav") + " trim 0 9");
    const auto mic = soxSamples(folder / "mic.wav");
    const auto reference = soxSamples(folder / "ref.wav");
    // Shorter blocks and neighbourhoods than the defaults keep the run small: hop 8000, context
    // 6 hops (3 s).
    EchoCancellerPolicy policy;
    // At 16000 samples a second this is a filter of 1024 taps.
    policy.filterSeconds = 0.064;
    policy.blockSeconds = 1;
    policy.hopSeconds = 0.5;
    policy.neighbourSeconds = 2;

    // Chunks of 2 s (four hops) with 3 s of context: six calls of the canceller.
    const auto report = EchoCanceller::clean(folder / "mic.wav", folder / "ref.wav", folder / "out.wav", policy, 2);
    const auto whole = EchoCanceller::clean(mic, reference, 16000, policy);
    // Neighbouring chunks overlap through their context, so equal counts show that no block is
    // tallied twice or left out.
    EXPECT_EQ(report.blocks, whole.report.blocks);
    EXPECT_EQ(report.delaySeconds, 480 / 16000.0);
    EXPECT_GT(report.ownBlocks, 0);
    const auto cleaned = soxSamples(folder / "out.wav");
    ASSERT_EQ(cleaned.size(), mic.size());

    // From the short reference's end on, the microphone comes back unchanged but for the round trip.
    EchoCanceller::clean(folder / "mic.wav", folder / "short.wav", folder / "tail.wav", policy, 300);
    const auto tail = pcmOf(folder / "tail.wav");
    const auto micPCM = pcmOf(folder / "mic.wav");
    ASSERT_EQ(tail.size(), micPCM.size());
    // The short reference lasts 9 s, which is 144000 samples at 16000 a second.
    for (std::size_t i = 144000; i < tail.size(); ++i) {
        const auto s = micPCM[i];
        const auto expected = static_cast<std::int16_t>(std::lround(s * 32767.0 / 32768.0));
        // ASSERT stops at the first wrong sample; EXPECT could report up to 48000 of them.
        ASSERT_EQ(tail[i], s == -32768 ? -32767 : expected) << i;
    }
}

}  // namespace
}  // namespace voxwell::core
