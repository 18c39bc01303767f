/*
 * Checks the arithmetic that turns buffered one-run segments into spans to save. KeepGoingPolicy
 * cuts audio into parts that are due, SpanPlanner maps a time window to pieces of segments with a
 * byte count, and SaveChoices derives the windows and offers for a user's choice, which the
 * planner then takes. All of it works on BufferSegment values built in memory, with no files
 * involved. Times are doubles in seconds and audio is counted in frames at 16 kHz, so many cases
 * sit right at a rounding or length limit.
 */
#include "VoxwellCore/audio/KeepGoingPolicy.h"
#include "VoxwellCore/audio/SaveChoices.h"
#include "VoxwellCore/audio/SegmentName.h"
#include "VoxwellCore/audio/SpanPlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Instant;

constexpr double T = 1'800'000'000.0;  // a whole second, so every start below is on a millisecond
// 60 s at 16000 frames a second.
constexpr std::int64_t minute = 960000;

// The name is made from the same start, run and sequence number as the fields, so the two agree
// and expected pieces can be looked up by name.
BufferSegment segment(double start, std::int64_t frames, const char* run = "0000000a", std::int64_t seq = 0) {
    return BufferSegment{SegmentName::make(Instant{start}, run, seq), Instant{start}, run, seq, frames};
}

/// Back-to-back one-minute segments of one run from `start`.
std::vector<BufferSegment> minutes(double start, int count, const char* run = "0000000a") {
    std::vector<BufferSegment> list;
    // Each start is computed from the first, 60 s apart, and seq counts up with it, so the
    // segments follow each other without a gap.
    for (int k = 0; k < count; ++k) list.push_back(segment(start + 60.0 * k, minute, run, k));
    return list;
}

using Intervals = std::vector<KeepGoingPolicy::Interval>;

// A stretch of audio is over once 3600 s or more of silence follow it, and the start of the open
// segment can be what proves that silence. With the open segment at 14 h both earlier stretches
// are due. At 12.5 h it still belongs with the one at 12 h, so only the first is.
TEST(KeepGoingPolicy, StretchesThatAreOver) {
    const double h = 3600;
    const auto at = [](double t) { return Instant{t}; };
    const BufferSegment ten = segment(T + 10 * h, minute), twelve = segment(T + 12 * h, minute, "0000000b");
    struct Case {
        const char* name;
        std::vector<BufferSegment> segments;
        double since;
        // The segment still being written. It is added to the list and named to dueParts, and its
        // own audio is not part of an expected interval.
        std::optional<BufferSegment> open;
        Intervals expected;
    };
    // The since case starts 10.00003 s in, which is frame 160000.48; the part begins on the whole
    // frame 160000, at 10 s. The overlapping runs, 0–60 s and 30–90 s, make one interval of 90 s.
    std::vector<Case> cases{
        {"nothing", {}, T, std::nullopt, {}},
        {"one segment, no open one", {ten}, T, std::nullopt, {}},
        {"open two hours later", {ten, twelve}, T + 9 * h, segment(T + 14 * h, 0, "0000000c"),
         {{at(T + 10 * h), at(T + 10 * h + 60)}, {at(T + 12 * h), at(T + 12 * h + 60)}}},
        {"open half an hour later", {ten, twelve}, T + 9 * h, segment(T + 12.5 * h, 10, "0000000c"),
         {{at(T + 10 * h), at(T + 10 * h + 60)}}},
        {"pause of 3599.9999 s joins", {segment(T, minute), segment(T + 60 + 3599.9999, minute, "0000000b")}, T,
         segment(T + 3 * h, 0, "0000000c"), {{at(T), at(T + 60 + 3599.9999 + 60)}}},
        {"pause of 3600 s splits", {segment(T, minute), segment(T + 60 + 3600, minute, "0000000b")}, T,
         segment(T + 3 * h, 0, "0000000c"), {{at(T), at(T + 60)}, {at(T + 3660), at(T + 3720)}}},
        {"since mid-segment, on the frame grid", {segment(T, minute)}, T + 10.00003, segment(T + 2 * h, 0, "0000000c"),
         {{at(T + 160000 / 16000.0), at(T + 60)}}},
        {"overlapping runs count once", {segment(T, minute), segment(T + 30, minute, "0000000b")}, T,
         segment(T + 2 * h, 0, "0000000c"), {{at(T), at(T + 90)}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> openName;
        if (c.open) {
            openName = c.open->name;
            c.segments.push_back(*c.open);
        }
        EXPECT_EQ(KeepGoingPolicy::dueParts(c.segments, Instant{c.since}, openName), c.expected);
    }
}

TEST(KeepGoingPolicy, FourHoursMakeThreeAndOne) {
    auto segments = minutes(T, 240);
    // It starts exactly one hour after the last minute ends, which is just enough silence to close
    // the four-hour stretch.
    const BufferSegment open = segment(T + 4 * 3600 + 3600, 5, "0000000b");
    segments.push_back(open);
    // The since moment is 100 s before the first audio, and the first part still begins where the
    // audio does.
    const Intervals parts = KeepGoingPolicy::dueParts(segments, Instant{T - 100}, open.name);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].start, Instant{T});
    EXPECT_EQ(parts[0].end, Instant{T + 3 * 3600});  // exactly 172,800,000 frames
    // The parts share their boundary, so no frame is lost or saved twice.
    EXPECT_EQ(parts[1].start, parts[0].end);
    EXPECT_EQ(parts[1].end, Instant{T + 4 * 3600});
    // Without the open segment's hour of silence the last stretch is still going.
    EXPECT_EQ(KeepGoingPolicy::dueParts(minutes(T, 240), Instant{T}, std::nullopt).size(), 1u);
    // A non-finite moment is no undefined conversion (nothing ends after NaN).
    EXPECT_EQ(KeepGoingPolicy::dueParts(segments, Instant{std::nan("")}, open.name).size(), 0u);
}

// At this size neighbouring doubles are 2^-22 s apart, about 0.004 of a frame. The sum for frame 3
// is stored as roughly frame 2.998, so a plain floor of the difference would give 2; both
// functions must settle on 3.
TEST(SpanPlanner, FramePositionsClampInsteadOfOverflowing) {
    const BufferSegment s = segment(T, minute);
    EXPECT_EQ(SpanPlanner::floorFrame(Instant{T + 1.0 / 16000 * 3}, s), 3);
    EXPECT_EQ(SpanPlanner::ceilFrame(Instant{T + 1.0 / 16000 * 3}, s), 3);
    EXPECT_EQ(SpanPlanner::floorFrame(Instant{std::nan("")}, s), 0);
    EXPECT_EQ(SpanPlanner::ceilFrame(Instant{std::numeric_limits<double>::infinity()}, s),
              std::numeric_limits<std::int64_t>::max());
    // Converting a double outside the 64-bit range to an integer is undefined, so the position has
    // to be limited first; NaN becomes 0.
    EXPECT_EQ(SpanPlanner::floorFrame(Instant{-1e300}, s), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(SpanPlanner::time(16000, s), Instant{T + 1});
}

// byteCount is a 44-byte header plus 2 bytes a frame, and each join adds 8000 frames, half a
// second. In the joined case that is 44 + 2 × (960000 + 32000 + 8000). A piece lists segment name,
// first frame, frame count and whether a join precedes it. Where runs overlap, the later one gives
// way: starting at 30 s, it loses its first 480000 frames.
TEST(SpanPlanner, Plans) {
    struct Case {
        const char* name;
        std::vector<BufferSegment> segments;
        double from, to;
        std::vector<SpanPiece> pieces;  // empty: no plan
        std::int64_t byteCount;
    };
    // The limits in the table: 3 s, 48000 frames, is the shortest plan, and 2.9 s gives none. A
    // pause of 0.999999 s, 15999.984 frames, already makes a join, while 0.5 s does not.
    const BufferSegment one = segment(T, minute);
    const BufferSegment next = segment(T + 60, minute, "0000000a", 1);
    const std::vector<Case> cases{
        {"last 30 s of a segment", {one}, T + 30, T + 100, {{one.name, 480000, 480000, false}}, 44 + 960000},
        {"back to back", {one, next}, T, T + 120, {{one.name, 0, minute, false}, {next.name, 0, minute, false}},
         44 + 2 * 2 * minute},
        {"a second run 0.999999 s later joins",
         {one, segment(T + 60.999999, 32000, "0000000b")},
         T, T + 200,
         {{one.name, 0, minute, false}, {segment(T + 60.999999, 32000, "0000000b").name, 0, 32000, true}},
         44 + 2 * (minute + 32000 + 8000)},
        {"a second run 0.5 s later does not",
         {one, segment(T + 60.5, 32000, "0000000b")},
         T, T + 200,
         {{one.name, 0, minute, false}, {segment(T + 60.5, 32000, "0000000b").name, 0, 32000, false}},
         44 + 2 * (minute + 32000)},
        {"overlapping runs", {one, segment(T + 30, minute, "0000000b")}, T, T + 200,
         {{one.name, 0, minute, false}, {segment(T + 30, minute, "0000000b").name, 480000, 480000, false}},
         44 + 2 * (minute + 480000)},
        {"exactly 3 s", {one}, T + 10, T + 13, {{one.name, 160000, 48000, false}}, 44 + 96000},
        {"2.9 s", {one}, T + 10, T + 12.9, {}, 0},
        {"empty window", {one}, T + 10, T + 10, {}, 0},
        {"backwards window", {one}, T + 20, T + 10, {}, 0},
        {"empty segments are no audio", {segment(T, 0)}, T - 10, T + 10, {}, 0},
        {"a window to infinity", {one}, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
         {{one.name, 0, minute, false}}, 44 + 2 * minute},
        {"a NaN window", {one}, std::nan(""), T + 10, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = SpanPlanner::plan(c.segments, Instant{c.from}, Instant{c.to});
        if (c.pieces.empty()) {
            EXPECT_FALSE(plan);
            continue;
        }
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->pieces, c.pieces);
        EXPECT_EQ(plan->byteCount, c.byteCount);
        // Works back from the file size: without the header and the frames of each join, what
        // remains is recorded audio.
        EXPECT_EQ(plan->audioFrames(), (c.byteCount - 44) / 2 - 8000 * plan->joinCount());
        EXPECT_EQ(plan->audioSeconds, plan->audioFrames() / 16000.0);
    }
    // The length can be asked for even where it is too short for a plan.
    EXPECT_DOUBLE_EQ(SpanPlanner::audioSeconds({one}, Instant{T + 10}, Instant{T + 12.9}), 2.9);
    // The audio covers T to T + 60 and T + 100 to T + 160. The wall times are those of the audio,
    // not of the window, so the 40 s between count as missed and the 40 s after T + 160 do not.
    const auto gapped = SpanPlanner::plan({one, segment(T + 100, minute, "0000000b")}, Instant{T}, Instant{T + 200});
    ASSERT_TRUE(gapped);
    EXPECT_EQ(gapped->wallStart, Instant{T});
    EXPECT_EQ(gapped->wallEnd, Instant{T + 160});
    EXPECT_DOUBLE_EQ(gapped->missedSeconds, 40.0);
}

// The result is the later of the given moment and the end of the audio. The segment from T − 30
// runs to T + 30 and moves it, while the empty one at T + 100 has no effect.
TEST(SpanPlanner, Anchor) {
    EXPECT_EQ(SpanPlanner::anchor({}, Instant{T}), Instant{T});
    EXPECT_EQ(SpanPlanner::anchor({segment(T - 100, minute)}, Instant{T}), Instant{T});
    EXPECT_EQ(SpanPlanner::anchor({segment(T - 30, minute), segment(T + 100, 0)}, Instant{T}), Instant{T + 30});
}

TEST(SaveChoices, WindowsAndOffers) {
    const Instant end{T};
    using Window = SaveChoices::Window;
    // Both Last{90} and All{4} give one hour: the first is capped at 60 minutes, and the second
    // takes the full hour whatever count it carries.
    EXPECT_EQ(SaveChoices::window(Save::Last{90}, end), (Window{Instant{T - 3600}, end}));
    EXPECT_EQ(SaveChoices::window(Save::All{4}, end), (Window{Instant{T - 3600}, end}));
    EXPECT_EQ(SaveChoices::window(Save::Last{15}, end), (Window{Instant{T - 900}, end}));
    // This count times 60 does not fit in 64 bits, so only the untouched end of the window is
    // checked.
    EXPECT_EQ(SaveChoices::window(Save::Last{std::numeric_limits<std::int64_t>::min()}, end).to, end);

    struct Case {
        const char* name;
        std::vector<BufferSegment> segments;
        std::vector<SaveChoice> expected;
    };
    // Fixed lengths are offered when there is more audio than that, followed by everything there
    // is. Audio past the hour ends with Last{60} in place of All. The 2 s case stays below the
    // shortest plan, and the last one ends at T − 6700, before the hour's window opens.
    const std::vector<Case> cases{
        {"4 minutes", minutes(T - 240, 4), {Save::All{4}}},
        {"10 minutes", minutes(T - 600, 10), {Save::Last{5}, Save::All{10}}},
        {"40 minutes", minutes(T - 2400, 40), {Save::Last{5}, Save::Last{15}, Save::All{40}}},
        {"past the hour", minutes(T - 3630, 61), {Save::Last{5}, Save::Last{15}, Save::Last{60}}},
        {"2 s", {segment(T - 2, 32000)}, {}},
        {"ended two hours ago", minutes(T - 7300, 10), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveChoices::resolve(c.segments, end), c.expected);
    }
    EXPECT_EQ(std::hash<SaveChoice>{}(Save::Last{5}), std::hash<SaveChoice>{}(Save::Last{5}));
    // The number of minutes alone does not make two choices equal; the kind counts too.
    EXPECT_NE(SaveChoice(Save::Last{5}), SaveChoice(Save::All{5}));
}

TEST(SaveChoices, MissedSeconds) {
    // An hour's window whose audio starts 10 minutes in and ends 2 minutes early, without gaps.
    const auto segments = minutes(T - 2880, 48);
    const auto window = SaveChoices::window(Save::Last{60}, Instant{T + 120});
    const auto plan = SpanPlanner::plan(segments, window.from, window.to);
    ASSERT_TRUE(plan);
    // The planner sees no gap between segments, so the missing time at the edges of the window has
    // to come from SaveChoices.
    EXPECT_EQ(plan->missedSeconds, 0);
    // The window is T − 3480 to T + 120 and the audio T − 2880 to T. Last{60} asked for a fixed
    // length, so both edges count, 600 + 120 s. All asked for what there is, so the late start is
    // no loss and only the 120 s at the end count.
    EXPECT_DOUBLE_EQ(SaveChoices::missedSeconds(*plan, Save::Last{60}, window), 720.0);
    EXPECT_DOUBLE_EQ(SaveChoices::missedSeconds(*plan, Save::All{60}, window), 120.0);
}

}  // namespace
}  // namespace voxwell::core
