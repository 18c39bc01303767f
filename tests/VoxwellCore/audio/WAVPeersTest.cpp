// Our WAV files against the outside tools that read and write WAV: sox, soxi, sndfile-info, and
// two small files ffmpeg wrote once (fixtures/ffmpeg-list.wav: `ffmpeg -f lavfi -i
// "sine=frequency=440:sample_rate=16000:duration=0.05" -ac 1 -c:a pcm_s16le ffmpeg-list.wav`;
// fixtures/ffmpeg-pipe.wav: the same with `-f wav -` into a pipe, so its sizes are 0xFFFFFFFF).
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVFormatError.h"
#include "VoxwellCore/audio/WAVHeaderInfo.h"
#include "VoxwellCore/audio/WAVRepair.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Bytes;
using test::quoted;
using test::readAll;
using test::runTool;
using test::TemporaryFolder;

// Strips newlines and spaces from the end only. The tools print their numbers with a line break,
// so "16000\n" becomes "16000" and compares equal to std::to_string(16000). Empty output stays
// empty, because the loop checks for that before it calls back().
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

TEST(WAVPeers, OurFilesReadCleanInSoxAndLibsndfile) {
    VOXWELL_NEEDS_TOOL("sox");
    VOXWELL_NEEDS_TOOL("sndfile-info");
    TemporaryFolder folder;
    for (const std::int64_t rate : {8000, 16000, 44100, 48000}) {
        // No frames gives a file that is all header, one frame is the smallest with any audio, and
        // a million 16-bit samples make 2,000,000 bytes.
        for (const std::int64_t frames : {0, 1, 1000000}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(frames) + " frames");
            const auto url = folder / "ours.wav";
            std::vector<float> samples(static_cast<std::size_t>(frames));
            for (std::size_t i = 0; i < samples.size(); ++i) {
                // The factor 0.9 keeps the sine inside -1 to 1.
                samples[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01) * 0.9);
            }
            WAVFileWriter writer(url, rate);
            writer.append(samples);
            // The writer is still alive while the tools read the file, so everything must be on
            // disk after finish() and not only after the destructor.
            writer.finish();

            const auto info = runTool("sndfile-info " + quoted(url) + " 2>&1");
            EXPECT_EQ(info.status, 0);
            // sndfile-info can note a wrong size in its log and still exit with 0, so the status
            // alone does not prove the header right. Stderr was joined to the output above for the
            // same reason.
            EXPECT_EQ(info.output.find("should be"), std::string::npos) << info.output;
            EXPECT_EQ(info.output.find("***"), std::string::npos) << info.output;
            EXPECT_EQ(trimmed(runTool("soxi -s " + quoted(url)).output), std::to_string(frames));
            EXPECT_EQ(trimmed(runTool("soxi -r " + quoted(url)).output), std::to_string(rate));
            const auto raw = runTool("sox " + quoted(url) + " -t raw - 2>/dev/null");
            const Bytes expected = WAVFileWriter::pcm16(samples);
            // Sizes are compared first because this form of std::equal reads as far as the first
            // range goes and would run past a shorter output. The cast is needed where char is
            // signed: the byte 0x80 would otherwise be -128 and never equal 128.
            EXPECT_TRUE(raw.output.size() == expected.size() &&
                        std::equal(expected.begin(), expected.end(), raw.output.begin(),
                                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
        }
    }
}

TEST(WAVPeers, OthersFilesAreReadOrRefusedWithTheirFormat) {
    VOXWELL_NEEDS_TOOL("sox");
    TemporaryFolder folder;
    struct Made {
        const char* name;
        const char* soxFormat;
        const char* refusal;  // nullptr when accepted
        std::int64_t channels, dataOffset;
    };
    // Format 65534 is 0xFFFE, the extensible format. The 3-channel file has it too but holds
    // 16-bit samples and is accepted, with its data at 80 instead of 44 because of the longer
    // header.
    const Made made[] = {
        {"float", "-c 1 -e floating-point -b 32", "format 3, 32-bit, 1 ch", 0, 0},
        {"24-bit", "-c 1 -b 24", "format 65534, 24-bit, 1 ch", 0, 0},
        {"3 channels", "-c 3 -b 16", nullptr, 3, 80},
        {"plain", "-c 1 -b 16", nullptr, 1, 44},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.name);
        const auto url = folder / "sox.wav";
        ASSERT_EQ(runTool(std::string("sox -n -r 16000 ") + m.soxFormat + " " + quoted(url) + " synth 0.01 sine 440").status, 0);
        try {
            const WAVHeaderInfo info = WAVHeaderInfo::read(url);
            EXPECT_EQ(m.refusal, nullptr);
            EXPECT_EQ(info.channels, m.channels);
            EXPECT_EQ(info.dataOffset, m.dataOffset);
            // 0.01 s at 16000 Hz is 160 frames of two bytes a channel: 320 bytes for one channel,
            // 960 for three.
            EXPECT_EQ(info.dataBytes, 160 * 2 * m.channels);
        } catch (const WAVFormatError& error) {
            // Must stop here for a row that should have been accepted, or the next line would use
            // a null refusal.
            ASSERT_NE(m.refusal, nullptr);
            EXPECT_EQ(error, WAVFormatError::unsupported(m.refusal));
        }
    }
    // ffmpeg adds a LIST chunk before the data; to a pipe it leaves both sizes at 0xFFFFFFFF.
    EXPECT_EQ(WAVHeaderInfo::read(test::fixture("ffmpeg-list.wav")), (WAVHeaderInfo{16000, 1, 16, 78, 1600}));
    // 0.05 s at 16000 Hz is 800 samples, or 1600 bytes. For the piped file that number cannot come
    // from the header's sizes, so it has to follow from the file's real length.
    EXPECT_EQ(WAVHeaderInfo::read(test::fixture("ffmpeg-pipe.wav")), (WAVHeaderInfo{16000, 1, 16, 78, 1600}));
}

TEST(WAVPeers, RepairedFilesHaveTheDurationSoxFinds) {
    VOXWELL_NEEDS_TOOL("sox");
    TemporaryFolder folder;
    const auto url = folder / "cut.wav";
    struct Damage {
        const char* name;
        std::size_t size;
        bool zeroHeader;
        double seconds;
    };
    // sox writes two seconds, 64044 bytes, so every size here is a real cut. The odd sizes leave
    // half a sample at the end, which must not count towards the duration.
    const Damage damages[] = {
        {"cut at an even size", 44 + 2 * 12345, false, 12345.0 / 16000.0},
        {"cut at an odd size", 44 + 2 * 12345 + 1, false, 12345.0 / 16000.0},
        {"header zeroed", 44 + 2 * 16000, true, 1.0},
        {"header zeroed, odd", 44 + 2 * 16000 + 1, true, 1.0},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        ASSERT_EQ(runTool("sox -n -r 16000 -c 1 -b 16 " + quoted(url) + " synth 2 sine 300").status, 0);
        Bytes bytes = readAll(url);
        bytes.resize(d.size);
        // This wipes the rate and the sample format as well as the sizes. One second from 32000
        // bytes then only comes out if the repair takes the audio as 16000 Hz, mono, 16-bit.
        if (d.zeroHeader) std::fill_n(bytes.begin(), 44, 0);
        test::writeAll(url, bytes);
        // The repair changes the file in place, so this call has to come before soxi and the size
        // check look at it.
        EXPECT_DOUBLE_EQ(WAVRepair::repairHeader(url), d.seconds);
        // soxi -D prints six decimals; the sample count is exact.
        EXPECT_NEAR(std::stod(runTool("soxi -D " + quoted(url)).output), d.seconds, 1e-6);
        EXPECT_EQ(trimmed(runTool("soxi -s " + quoted(url)).output), std::to_string(std::lround(d.seconds * 16000)));
        // The half sample is cut off the file too: 24735 bytes become 24734, and an even size
        // stays as it is.
        EXPECT_EQ(readAll(url).size(), d.size - d.size % 2);
    }
}

}  // namespace
}  // namespace voxwell::core
