/*
 * Saves a stretch of recorded audio to one WAV file and checks the result, both when it works and
 * when it fails. A recorder writes segment files, an index scan lists them, a planner turns a
 * wall-clock range into pieces of those segments, and the span writer joins the pieces. One test
 * compares the saved file with the same join made by sox. The other damages the plan or a segment
 * after planning and looks at what is left at the output path.
 */
#include "VoxwellCore/audio/BufferIndex.h"
#include "VoxwellCore/audio/BufferRecorder.h"
#include "VoxwellCore/audio/SpanPlanner.h"
#include "VoxwellCore/audio/SpanWriter.h"
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVFormatError.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Bytes;
using platform::Instant;
using test::quoted;
using test::readAll;
using test::runTool;
using test::TemporaryFolder;

constexpr double T = 1'800'000'000.0;

/// A buffer the recorder wrote: 70 s of a run, a 3 s gap (a run break), then 20 s of another run.
struct RecordedBuffer {
    // Declared ahead of the buffer path, whose initializer uses it: members are initialised in
    // declaration order.
    TemporaryFolder folder;
    std::filesystem::path buffer = folder / "buffer";
    std::vector<BufferSegment> segments;

    RecordedBuffer() {
        BufferRecorder recorder(buffer, [](const auto&) { return std::nullopt; });
        std::vector<float> chunk(1600);
        std::int64_t frame = 0;
        // The time passed with a chunk is that of its end, hence the + 0.1: the first chunk covers
        // T to T + 0.1.
        const auto feed = [&](double wallStart, double seconds) {
            // The small margin keeps rounding in the repeated + 0.1 from feeding one chunk too
            // many.
            for (double t = 0; t < seconds - 1e-9; t += 0.1) {
                for (float& sample : chunk) sample = static_cast<float>(std::sin(static_cast<double>(frame++) * 0.003) * 0.8);
                recorder.ingest(chunk, std::nullopt, Instant{wallStart + t + 0.1});
            }
        };
        feed(T, 70);
        feed(T + 73, 20);
        recorder.close();
        segments = BufferIndex::scan(buffer).segments;
    }
};

TEST(SpanWriter, ASaveAcrossARunBreakEqualsWhatSoxBuilds) {
    VOXWELL_NEEDS_TOOL("sox");
    VOXWELL_NEEDS_TOOL("sndfile-cmp");
    RecordedBuffer recorded;
    // The 70 s run is split at 60 s, 960000 frames, so the segments last 60, 10 and 20 s.
    ASSERT_EQ(recorded.segments.size(), 3u);
    const auto plan = SpanPlanner::plan(recorded.segments, Instant{T + 5.5}, Instant{T + 90});
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->pieces.size(), 3u);
    // Pieces 0 and 1 belong to one run and meet without silence; piece 2 follows the gap.
    EXPECT_FALSE(plan->pieces[1].joinBefore);
    EXPECT_TRUE(plan->pieces[2].joinBefore);
    EXPECT_EQ(plan->pieces[0].frameCount, 960000 - 88000);  // more than one chunk

    const auto output = recorded.folder / "saved.wav";
    const SpanWriter::Result result = SpanWriter::write(*plan, recorded.buffer, output);
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(output)), plan->byteCount);
    // Off the byte count come the 44 header bytes; the rest is 2 bytes a frame at 16000 frames a
    // second.
    EXPECT_DOUBLE_EQ(result.duration, static_cast<double>((plan->byteCount - 44) / 2) / 16000.0);
    ASSERT_EQ(result.peaks.size(), 200u);
    EXPECT_GT(result.peaks[0], 0.7f);

    // The same save by sox: each piece trimmed out of its segment, 0.5 s of silence at each join,
    // all concatenated without dither.
    std::string parts;
    int index = 0;
    const auto silence = recorded.folder / "silence.wav";
    ASSERT_EQ(runTool("sox -D -n -r 16000 -c 1 -b 16 " + quoted(silence) + " trim 0 0.5").status, 0);
    for (const SpanPiece& piece : plan->pieces) {
        const auto part = recorded.folder / ("part" + std::to_string(index++) + ".wav");
        // The "s" suffix makes sox count in samples, so the cut is exact to the frame.
        ASSERT_EQ(runTool("sox -D " + quoted(recorded.buffer / piece.name) + " " + quoted(part) + " trim " +
                          std::to_string(piece.firstFrame) + "s " + std::to_string(piece.frameCount) + "s")
                      .status,
                  0);
        if (piece.joinBefore) parts += " " + quoted(silence);
        parts += " " + quoted(part);
    }
    const auto bySox = recorded.folder / "sox.wav";
    ASSERT_EQ(runTool("sox -D" + parts + " " + quoted(bySox)).status, 0);
    const auto compared = runTool("sndfile-cmp " + quoted(output) + " " + quoted(bySox) + " 2>&1");
    EXPECT_EQ(compared.status, 0) << compared.output << runTool("soxi " + quoted(bySox) + " " + quoted(output)).output;
}

TEST(SpanWriter, AFailedSaveLeavesNoFile) {
    RecordedBuffer recorded;
    const auto plan = SpanPlanner::plan(recorded.segments, Instant{T}, Instant{T + 100});
    ASSERT_TRUE(plan);
    const auto output = recorded.folder / "saved.wav";
    const auto last = recorded.buffer / plan->pieces.back().name;

    struct Case {
        const char* name;
        std::function<void(SpanPlan&)> damage;
        bool formatError;
    };
    // The order matters: truncating and deleting hit the same file for good, so the deletion has
    // to come last.
    const std::vector<Case> cases{
        {"a piece outside the buffer", [](SpanPlan& p) { p.pieces[1].name = "../x"; }, false},
        {"a segment truncated after planning",
         [&](SpanPlan&) { std::filesystem::resize_file(last, 44 + 2 * 1000); }, true},
        {"a segment deleted after planning", [&](SpanPlan&) { std::filesystem::remove(last); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy keeps the changed piece name out of the later cases.
        SpanPlan damaged = *plan;
        c.damage(damaged);
        // An older file at the output path shows whether a failed save left it alone or removed
        // it.
        test::writeAll(output, Bytes{1, 2, 3});
        try {
            SpanWriter::write(damaged, recorded.buffer, output);
            ADD_FAILURE() << "the save succeeded";
        } catch (const WAVFormatError& error) {
            EXPECT_TRUE(c.formatError);
            EXPECT_EQ(error, WAVFormatError::tooShort());
        } catch (const std::filesystem::filesystem_error&) {
            EXPECT_FALSE(c.formatError);
        }
        if (std::string(c.name) == "a piece outside the buffer") {
            // Refused before anything was written: the file there is untouched.
            EXPECT_EQ(readAll(output), (Bytes{1, 2, 3}));
        } else {
            // Here the failure shows up in a segment, and neither the older file nor a partial
            // save may remain.
            EXPECT_FALSE(std::filesystem::exists(output));
        }
    }
}

}  // namespace
}  // namespace voxwell::core
