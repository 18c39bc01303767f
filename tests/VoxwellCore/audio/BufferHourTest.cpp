// An hour of real speech through the recorder, checked by sox: looped espeak-ng speech fed in
// chunks of 10 to 100 ms must come out as 60 full segments that sox joins back into the source.
#include "VoxwellCore/audio/BufferIndex.h"
#include "VoxwellCore/audio/BufferRecorder.h"
#include "VoxwellCore/audio/WAVFileWriter.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Instant;
using test::quoted;
using test::runTool;

/// espeak-ng speech at 16 kHz as 32-bit floats, as sox resamples it.
std::vector<float> speech(const test::TemporaryFolder& folder) {
    // A failure of either tool yields an empty vector, which the caller's size assertion turns
    // into a test failure before the position arithmetic can divide by zero.
    const auto spoken = folder / "speech.wav";
    const auto raw = folder / "speech.f32";
    if (runTool("espeak-ng -w " + quoted(spoken) +
                " 'The always on buffer keeps the last hour of audio in one minute files.' 2>/dev/null")
            .status != 0) {
        return {};
    }
    if (runTool("sox " + quoted(spoken) + " -r 16000 -c 1 -e floating-point -b 32 -t raw " + quoted(raw)).status != 0) {
        return {};
    }
    const auto bytes = test::readAll(raw);
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

TEST(BufferHour, AnHourOfSpeechIsSixtyFullSegmentsThatJoinBackIntoTheSource) {
    VOXWELL_NEEDS_TOOL("sox");
    VOXWELL_NEEDS_TOOL("espeak-ng");
    test::TemporaryFolder folder;
    const std::vector<float> source = speech(folder);
    ASSERT_GT(source.size(), 16000u);
    const auto buffer = folder / "buffer";
    BufferRecorder recorder(buffer, [](const auto&) { return std::nullopt; });

    // 3600 s at 16000 frames a second, which is exactly 60 segments of 960000 frames.
    constexpr std::int64_t hour = 57'600'000;
    std::vector<float> chunk;
    std::size_t position = 0;
    std::uint32_t random = 12345;
    std::int64_t done = 0;
    std::vector<BufferSegment> closed;
    while (done < hour) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed starting value gives the same chunk
        // sizes on every run.
        random = random * 1664525u + 1013904223u;
        // The remainder is 0 to 1440, so a chunk has 160 to 1600 frames. The low bits of such a
        // generator repeat quickly, hence the shift. The minimum trims the last chunk so that the
        // total is exactly one hour.
        const std::int64_t size = std::min<std::int64_t>(160 + (random >> 8) % 1441, hour - done);
        chunk.resize(static_cast<std::size_t>(size));
        for (float& sample : chunk) {
            sample = source[position];
            position = (position + 1) % source.size();
        }
        done += size;
        // The size is already added to done, so the second argument is the capture time of the
        // chunk's first frame and the Instant is the wall time at its end. Both keep pace with the
        // audio, so no run break splits the hour.
        for (auto& segment : recorder.ingest(chunk, static_cast<double>(done - size) / 16000.0,
                                             Instant{1'800'000'000.0 + static_cast<double>(done) / 16000.0})) {
            closed.push_back(std::move(segment));
        }
    }
    // The last chunk ends exactly on a segment boundary, and a new segment opens only when more
    // audio arrives.
    EXPECT_FALSE(recorder.openSegment());
    ASSERT_EQ(closed.size(), 60u);
    const auto listing = BufferIndex::scan(buffer);
    ASSERT_EQ(listing.segments.size(), 60u);
    std::string inputs;
    for (std::size_t k = 0; k < 60; ++k) {
        EXPECT_EQ(listing.segments[k], closed[k]);
        // 44 header bytes plus 2 bytes for each of 960000 frames.
        EXPECT_EQ(std::filesystem::file_size(buffer / closed[k].name), 1'920'044u);
        EXPECT_EQ(closed[k].run, closed[0].run);
        inputs += " " + quoted(buffer / closed[k].name);
    }

    const auto joined = folder / "joined.raw";
    // With -D sox adds no dither, so the samples can be compared bit for bit.
    ASSERT_EQ(runTool("sox -D" + inputs + " -t raw " + quoted(joined)).status, 0);
    std::ifstream in(joined, std::ios::binary);
    // Ten seconds of 16-bit samples. The even size keeps a sample from being split between two
    // full reads.
    std::vector<char> read(2 * 160000);
    position = 0;
    std::int64_t compared = 0, mismatches = 0;
    // The final short read puts the stream in a failed state but still delivers bytes, so gcount
    // decides whether there is a last block to compare.
    while (in.read(read.data(), static_cast<std::streamsize>(read.size())) || in.gcount() > 0) {
        const auto count = static_cast<std::size_t>(in.gcount()) / 2;
        for (std::size_t i = 0; i < count; ++i) {
            // Samples are little-endian. Going through uint8_t stops a negative char from
            // spreading its sign: 0x80 then 0xFF gives 0xFF80, which is -128.
            const auto got = static_cast<std::int16_t>(static_cast<std::uint8_t>(read[2 * i]) |
                                                       static_cast<std::uint8_t>(read[2 * i + 1]) << 8);
            mismatches += got != WAVFileWriter::sampleValue(source[position]);
            position = (position + 1) % source.size();
        }
        compared += static_cast<std::int64_t>(count);
    }
    EXPECT_EQ(compared, hour);
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace voxwell::core
