/*
 * Pins the segment file name format and the value type built on it. SegmentName::make turns a
 * start, a run and a number into a name, parse accepts only that exact spelling, and
 * BufferSegment::fromFile joins a parsed name with a file size to get the frame count. The tests
 * work on plain strings and numbers and create no files. Ordering and hashing are checked last,
 * because sorted listings and unordered sets depend on them.
 */
#include "VoxwellCore/audio/AlwaysOnBuffer.h"
#include "VoxwellCore/audio/BufferSegment.h"
#include "VoxwellCore/audio/SegmentName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Instant;

TEST(SegmentName, MakesTheCanonicalName) {
    struct Case {
        double start;
        const char* run;
        std::int64_t seq;
        const char* name;
    };
    // The start is rounded to whole milliseconds: 0.0625 s is 62.5 ms and becomes 63, while 0.0624
    // s becomes 62. The number is padded to at least four digits, and 10000 simply takes five.
    const Case cases[] = {
        {0.123, "0a1b2c3d", 7, "ao1_123_0a1b2c3d_0007.wav"},
        {0.0, "00000000", 0, "ao1_0_00000000_0000.wav"},
        {1.0, "ffffffff", 10000, "ao1_1000_ffffffff_10000.wav"},
        {0.0625, "00000000", 1, "ao1_63_00000000_0001.wav"},  // halves away from zero
        {0.0624, "00000000", 1, "ao1_62_00000000_0001.wav"},
        {1766766000.5, "01234567", 59, "ao1_1766766000500_01234567_0059.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentName::make(Instant{c.start}, c.run, c.seq), c.name);
        const auto parts = SegmentName::parse(c.name);
        ASSERT_TRUE(parts);
        // Parsing gives back the rounded start, not the one passed in: 0.0625 returns as 0.063.
        // Comparing with the original time would fail.
        EXPECT_EQ(parts->start, SegmentName::canonical(Instant{c.start}));
        EXPECT_EQ(parts->run, c.run);
        EXPECT_EQ(parts->seq, c.seq);
    }
    // Beyond the millisecond range, and NaN, the count is clamped rather than undefined.
    EXPECT_EQ(SegmentName::milliseconds(Instant{std::nan("")}), 0);
    // In milliseconds the value is far beyond 64 bits, and converting such a double directly would
    // be undefined behaviour.
    EXPECT_EQ(SegmentName::milliseconds(Instant{1e300}), std::numeric_limits<std::int64_t>::max());
}

TEST(SegmentName, ParsesOnlyCanonicalNames) {
    // If a second spelling were accepted, two different names could stand for the same segment,
    // and a parsed name would no longer rebuild to itself.
    const char* refused[] = {
        "ao1_0123_0a1b2c3d_0000.wav",         // leading zero
        "ao1_1234567890123456_0a1b2c3d_0000.wav",  // 16 digits
        "ao1_123_0a1b2c3d_007.wav",           // 3-digit number
        "ao1_123_0a1b2c3d_00007.wav",         // extra padding
        "ao1_123_0A1B2C3D_0007.wav",          // upper-case run
        "ao1_123_0a1b2c3_0007.wav",           // 7-character run
        "ao1_123_0a1b2c3d0_0007.wav",         // 9-character run
        "ao1_123_0a1b2c3d_0007_x.wav",        // a fourth piece
        "ao1__0a1b2c3d_0007.wav",             // an empty piece
        "ao1_123_0a1b2c3d_0007.WAV",
        "ao2_123_0a1b2c3d_0007.wav",
        "123_0a1b2c3d_0007.wav",
        "ao1_.wav",
        "ao1_wav",
        "ao1_-5_0a1b2c3d_0007.wav",
        "ao1_+5_0a1b2c3d_0007.wav",
        "ao1_5_0a1b2c3d_+007.wav",
        "ao1_5_../../x_0007.wav",
        "ao1_5_0a1b2c3d_99999999999999999999.wav",  // beyond 64 bits
        "",
    };
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SegmentName::parse(name));
        // 1000 bytes are ample for a header and some audio, so the refusal can only come from the
        // name.
        EXPECT_FALSE(BufferSegment::fromFile(name, 1000));
    }
    // Fifteen digits of milliseconds are still accepted, where sixteen were refused above. A
    // five-digit number is canonical as long as it has no padding.
    const auto big = SegmentName::parse("ao1_999999999999999_0a1b2c3d_12345.wav");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->seq, 12345);
    EXPECT_EQ(SegmentName::milliseconds(big->start), 999999999999999);
}

TEST(SegmentName, RunIdentifiers) {
    // The identifiers are random, so many are drawn to catch a form that appears only now and
    // then, such as a lost leading zero.
    for (int i = 0; i < 200; ++i) {
        const std::string run = SegmentName::randomRun();
        ASSERT_EQ(run.size(), 8u);
        ASSERT_TRUE(SegmentName::isRun(run)) << run;
    }
    // These fail in turn for being too short, too long, upper case, outside the hexadecimal
    // digits, containing a space, and empty.
    for (const char* text : {"0a1b2c3", "0a1b2c3d0", "0A1B2C3D", "0a1b2c3g", "0a1b 2c3", ""}) {
        EXPECT_FALSE(SegmentName::isRun(text)) << text;
    }
    // Eight bytes, not eight characters: "é" is two.
    EXPECT_FALSE(SegmentName::isRun("0a1b2c\xC3\xA9"));
}

TEST(BufferSegment, FramesFromTheFileSize) {
    const std::string name = "ao1_1000_0a1b2c3d_0000.wav";
    struct Case {
        std::uint64_t bytes;
        std::int64_t frames;
    };
    // Frames are the bytes after the 44-byte header divided by 2, rounded down: 45 bytes give 0
    // and 46 give 1. Sizes are unsigned, so 43 must be caught before the subtraction or it would
    // wrap to a huge count.
    for (const Case c : {Case{0, 0}, Case{43, 0}, Case{44, 0}, Case{45, 0}, Case{46, 1}, Case{44 + 2 * 960000, 960000}}) {
        SCOPED_TRACE(c.bytes);
        const auto segment = BufferSegment::fromFile(name, c.bytes);
        ASSERT_TRUE(segment);
        EXPECT_EQ(segment->frames, c.frames);
    }
    const auto full = *BufferSegment::fromFile(name, 44 + 2 * 960000);
    EXPECT_EQ(full, (BufferSegment{name, Instant{1.0}, "0a1b2c3d", 0, 960000}));
    // The end is derived, not stored: a start of 1 s plus 960000 frames at 16000 a second.
    EXPECT_EQ(full.end(), Instant{61.0});
    EXPECT_EQ(full.seconds(), 60.0);
    EXPECT_EQ(AlwaysOnBuffer::seconds(8000), 0.5);
}

TEST(BufferSegment, OrderAndHash) {
    // The optional name allows two segments that agree in start, run and number, so that only the
    // name can separate them.
    const auto seg = [](double start, const char* run, std::int64_t seq, const char* name = nullptr) {
        return BufferSegment{name ? name : SegmentName::make(Instant{start}, run, seq), Instant{start}, run, seq, 0};
    };
    // A plain comparison with NaN is false both ways, which would break the strict weak ordering
    // std::sort requires. The order must give the NaN start a fixed place.
    std::vector<BufferSegment> segments{
        seg(5, "0000000b", 0), seg(5, "0000000a", 10), seg(5, "0000000a", 2), seg(1, "ffffffff", 9),
        seg(5, "0000000a", 2, "z"), seg(std::nan(""), "00000000", 0, "n"),
    };
    std::sort(segments.begin(), segments.end());
    std::vector<std::string> names;
    for (const auto& s : segments) names.push_back(s.name);
    // Start decides first, then run, number and name. Number 2 precedes 10, z follows the regular
    // name it ties with, and the NaN start comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"ao1_1000_ffffffff_0009.wav", "ao1_5000_0000000a_0002.wav", "z",
                                               "ao1_5000_0000000a_0010.wav", "ao1_5000_0000000b_0000.wav", "n"}));
    EXPECT_FALSE(segments[0] < segments[0]);
    std::unordered_set<BufferSegment> set(segments.begin(), segments.end());
    EXPECT_EQ(set.size(), segments.size() );
    EXPECT_TRUE(set.contains(seg(5, "0000000a", 2)));
    // The frame count is part of equality, so a segment that has grown no longer matches a value
    // taken earlier, although its name is unchanged.
    BufferSegment longer = seg(5, "0000000a", 2);
    longer.frames = 1;
    EXPECT_FALSE(set.contains(longer));
}

}  // namespace
}  // namespace voxwell::core
