/*
 * Drives SegmentWriter and BufferRecorder with synthetic chunks and invented wall times, then
 * checks the files and state they leave. A chunk passed to ingest starts or continues a run, is
 * appended to the open segment, triggers a header flush every five seconds of audio, and closes
 * the segment once it holds a minute. The recorder adds a free space check at flushes and ends the
 * run on failure. Invented times must advance with the frames fed, or the writer sees a run break.
 * The file size limit and the kill are tried in child processes, so the test process is
 * unaffected.
 */
#include "VoxwellCore/audio/BufferIndex.h"
#include "VoxwellCore/audio/BufferRecorder.h"
#include "VoxwellCore/audio/BufferRecorderError.h"
#include "VoxwellCore/audio/RunBreak.h"
#include "VoxwellCore/audio/SegmentName.h"
#include "VoxwellCore/audio/SegmentWriter.h"
#include "VoxwellCore/audio/WAVHeaderInfo.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Instant;
using test::inChild;
using test::readAll;
using test::TemporaryFolder;

constexpr double T = 1'800'000'000.0;

/// Run identifiers 00000001, 00000002, ... in turn.
SegmentWriter::MakeRun countingRuns(int* calls = nullptr) {
    // The counter is held by a shared pointer so that copies of the callable continue one
    // sequence. Each call of countingRuns starts again at 00000001.
    auto next = std::make_shared<int>(0);
    return [next, calls] {
        ++*next;
        if (calls) ++*calls;
        // Eight hexadecimal digits and the terminating zero.
        char text[9];
        std::snprintf(text, sizeof text, "%08x", *next);
        return std::string(text);
    };
}

std::vector<float> tone(std::int64_t frames, float value = 0.25f) {
    return std::vector<float>(static_cast<std::size_t>(frames), value);
}

/// The data size field a segment file's header claims now.
std::int64_t claimedBytes(const std::filesystem::path& url) {
    const auto bytes = readAll(url);
    // Bytes 40 to 43 are little-endian. The top byte is widened before its shift, so a large size
    // cannot overflow int.
    return bytes[40] | bytes[41] << 8 | bytes[42] << 16 | static_cast<std::int64_t>(bytes[43]) << 24;
}

TEST(SegmentWriter, FirstChunkStartsARunEndingNow) {
    TemporaryFolder folder;
    SegmentWriter writer(folder.path(), countingRuns());
    // An empty chunk opens no file and starts no run, even with a capture time.
    EXPECT_TRUE(writer.ingest({}, 1.0, Instant{T}).empty());
    EXPECT_FALSE(writer.run());
    // The wall time marks the end of the chunk. 8000 frames last 0.5 s, so the audio starts at T -
    // 0.4996, which rounds to the millisecond count 1799999999500 in the name.
    EXPECT_TRUE(writer.ingest(tone(8000), std::nullopt, Instant{T + 0.0004}).empty());
    const auto open = writer.openSegment();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->name, "ao1_1799999999500_00000001_0000.wav");
    EXPECT_EQ(open->start, SegmentName::canonical(Instant{T - 0.5}));
    EXPECT_EQ(open->frames, 8000);
    EXPECT_TRUE(std::filesystem::exists(folder / open->name));
    // The chunk came without a capture time, so there is none to predict for the next one.
    EXPECT_FALSE(writer.run()->expectedHost);
}

TEST(SegmentWriter, SixtyOneSecondsMakeOneFullSegmentFlushedEveryFiveSeconds) {
    TemporaryFolder folder;
    SegmentWriter writer(folder.path(), countingRuns());
    std::vector<BufferSegment> closedAll;
    std::int64_t frames = 0;
    std::vector<std::int64_t> flushedAt;
    // 610 chunks of 0.1 s make 976000 frames: one full segment and one second of the next.
    for (int chunk = 0; chunk < 610; ++chunk) {
        const std::int64_t before = writer.flushCount();
        frames += 1600;
        // The capture time is that of the chunk's first frame, while the Instant is the wall time
        // at its end, which is why only the latter uses the updated frame count.
        const auto closed = writer.ingest(tone(1600), 100.0 + chunk * 0.1, Instant{T + frames / 16000.0});
        if (writer.flushCount() != before) flushedAt.push_back(frames);
        if (!closed.empty()) {
            EXPECT_EQ(frames, 960000);
            closedAll.insert(closedAll.end(), closed.begin(), closed.end());
        }
        // 5.3 s in, the header still claims the 80000 frames of the flush at 5 s. The 4800 frames
        // since then are in no header yet.
        if (frames == 84800) {
            EXPECT_EQ(claimedBytes(folder / *writer.openName()), 2 * 80000);
        }
    }
    std::vector<std::int64_t> expectedFlushes;
    // The twelfth flush falls on 960000, where the segment also closes, and is counted once. The
    // second segment would first flush at 1040000 frames, beyond the 976000 fed, so the next loop
    // adds nothing here.
    for (std::int64_t at = 80000; at <= 960000; at += 80000) expectedFlushes.push_back(at);
    for (std::int64_t at = 960000 + 80000; at <= frames; at += 80000) expectedFlushes.push_back(at);
    EXPECT_EQ(flushedAt, expectedFlushes);
    ASSERT_EQ(closedAll.size(), 1u);
    EXPECT_EQ(closedAll[0].frames, 960000);
    EXPECT_EQ(closedAll[0].seq, 0);
    EXPECT_EQ(readAll(folder / closedAll[0].name).size(), 1920044u);
    EXPECT_EQ(claimedBytes(folder / closedAll[0].name), 1920000);
    const auto open = writer.openSegment();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->run, closedAll[0].run);
    EXPECT_EQ(open->seq, 1);
    // Within a run the start follows from the frames already written, so neighbouring segments
    // meet without a gap or an overlap.
    EXPECT_EQ(open->start, closedAll[0].start.advanced(60));
    EXPECT_EQ(open->frames, 16000);
}

TEST(SegmentWriter, AChunkThatFillsTheSegmentClosesItAndOpensNothing) {
    TemporaryFolder folder;
    SegmentWriter writer(folder.path(), countingRuns());
    writer.ingest(tone(960000 - 1600), std::nullopt, Instant{T});
    const auto closed = writer.ingest(tone(1600), std::nullopt, Instant{T + 0.1});
    ASSERT_EQ(closed.size(), 1u);
    // The next file is created only when there is audio for it, so stopping at a boundary leaves
    // no empty segment behind.
    EXPECT_FALSE(writer.openSegment());
    EXPECT_EQ(BufferIndex::scan(folder.path()).segments.size(), 1u);
    // A chunk spanning a boundary writes its two pieces into two files in one call.
    writer.ingest(tone(960000 + 10), std::nullopt, Instant{T + 0.1 + 60.000625});
    // Number 0 was closed above and number 1 took 960000 frames of this chunk, leaving 10 for
    // number 2.
    EXPECT_EQ(writer.openSegment()->seq, 2);
    EXPECT_EQ(writer.openSegment()->frames, 10);
}

TEST(SegmentWriter, RunBreaks) {
    struct Case {
        const char* name;
        double wallGap;                      // seconds after the time the audio accounts for
        std::optional<double> host;          // capture-clock time of the second chunk (first: 50.0)
        bool breaks;
    };
    // The first chunk ends at T and the second lasts 0.1 s, so T + 0.1 on the wall and 50.1 on the
    // capture clock continue the run. The wall limits are uneven: more than 2 s late breaks, but
    // only more than 150 s behind does. The two clocks are judged separately, so one that agrees
    // does not excuse the other.
    const Case cases[] = {
        {"2.5 s of audio missing", 2.5, std::nullopt, true},
        {"1.5 s late", 1.5, std::nullopt, false},
        {"100 s behind", -100, std::nullopt, false},
        {"151 s behind", -151, std::nullopt, true},
        {"capture clock 0.3 s off, wall agrees", 0, 50.1 + 0.3, true},
        {"capture clock 0.25 s off", 0, 50.1 + 0.25, false},
        {"capture clock agrees, 2.5 s missing on the wall", 2.5, 50.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        SegmentWriter writer(folder.path(), countingRuns());
        writer.ingest(tone(1600), 50.0, Instant{T});
        const auto first = *writer.openSegment();
        const double now = T + 0.1 + c.wallGap;
        const auto closed = writer.ingest(tone(1600), c.host, Instant{now});
        if (c.breaks) {
            ASSERT_EQ(closed.size(), 1u);
            EXPECT_EQ(closed[0].name, first.name);
            EXPECT_EQ(writer.openSegment()->run, "00000002");
            // A new run takes its start from the wall clock, as the chunk's end less its 0.1 s,
            // rather than from the old run's audio.
            EXPECT_EQ(writer.openSegment()->start, SegmentName::canonical(Instant{now - 0.1}));
        } else {
            EXPECT_TRUE(closed.empty());
            EXPECT_EQ(writer.openSegment()->name, first.name);
            EXPECT_EQ(writer.openSegment()->frames, 3200);
        }
        // The prediction is the chunk's own capture time plus its length. A chunk without one
        // clears it, so the following chunk is judged by the wall clock alone.
        EXPECT_EQ(writer.run()->expectedHost, c.host ? std::optional(*c.host + 0.1) : std::nullopt);
    }
    // Exactly 2 s missing, and exactly 150 s behind, still continue.
    EXPECT_FALSE(RunBreak::isBreak(std::nullopt, std::nullopt, Instant{0}, Instant{2.5}, 0.5));
    // The last argument is the chunk's length. After audio ending at 0, a chunk of 0.5 s should
    // end at 0.5, so 2.5001 is just over 2 s late and -149.6 is 150.1 s behind.
    EXPECT_TRUE(RunBreak::isBreak(std::nullopt, std::nullopt, Instant{0}, Instant{2.5001}, 0.5));
    EXPECT_FALSE(RunBreak::isBreak(std::nullopt, std::nullopt, Instant{0}, Instant{-149.5}, 0.5));
    EXPECT_TRUE(RunBreak::isBreak(std::nullopt, std::nullopt, Instant{0}, Instant{-149.6}, 0.5));
}

TEST(SegmentWriter, CloseAndRunIdentifierCollisions) {
    TemporaryFolder folder;
    SegmentWriter writer(folder.path(), countingRuns());
    writer.ingest(tone(100), std::nullopt, Instant{T});
    // Closing ends the run as well as the segment, so a second close has nothing to return.
    const auto closed = writer.close();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->frames, 100);
    EXPECT_FALSE(writer.openSegment());
    EXPECT_FALSE(writer.run());
    EXPECT_FALSE(writer.close());
    // The header is brought up to date on close, without waiting for a flush: 100 frames are 200
    // bytes.
    EXPECT_EQ(claimedBytes(folder / closed->name), 200);

    // Every id collides: 16 are checked, the 17th is used unchecked.
    int calls = 0;
    const Instant start{T};
    // An empty file under the name of this run's segment 0 is enough to make the identifier count
    // as taken.
    test::writeAll(folder / SegmentName::make(start, "0000beef", 0), {});
    SegmentWriter colliding(folder.path(), [&] {
        ++calls;
        return std::string("0000beef");
    });
    EXPECT_EQ(colliding.pickRun(start), "0000beef");
    EXPECT_EQ(calls, 17);
    int counted = 0;
    // The first identifier is free in this folder, so it is asked for only once.
    SegmentWriter fresh(folder.path(), countingRuns(&counted));
    EXPECT_EQ(fresh.pickRun(start), "00000001");
    EXPECT_EQ(counted, 1);
}

TEST(SegmentWriter, FailuresLeaveTheStateTheyShould) {
    TemporaryFolder folder;
    // The writer's folder path is about to be occupied by a plain file, so no segment can be
    // created below it.
    SegmentWriter writer(folder / "buffer", countingRuns());
    // File creation fails: nothing opens, the run keeps its number.
    test::writeAll(folder / "buffer", {1});
    EXPECT_THROW(writer.ingest(tone(100), std::nullopt, Instant{T}), std::filesystem::filesystem_error);
    EXPECT_FALSE(writer.openSegment());
    // The run survives with number 0 unused, so a later chunk can retry without leaving a hole in
    // the numbering.
    ASSERT_TRUE(writer.run());
    EXPECT_EQ(writer.run()->nextSeq, 0);
    std::filesystem::remove(folder / "buffer");

    // Finishing a full segment fails: the append fails after the run moved on.
    writer.setFinishFile([](WAVFileWriter&) { throw std::runtime_error("finish"); });
    EXPECT_THROW(writer.ingest(tone(960000), std::nullopt, Instant{T + 60}), std::runtime_error);
    EXPECT_FALSE(writer.openSegment());
    // Number 0 was spent on the file whose finishing failed, so the next segment cannot reuse its
    // name.
    EXPECT_EQ(writer.run()->nextSeq, 1);
    // On close the same failure is ignored.
    writer.ingest(tone(10), std::nullopt, Instant{T + 60.000625});
    EXPECT_TRUE(writer.close());
}

TEST(BufferRecorder, StopsBelowTheStorageFloorAtTheFirstFlush) {
    struct Case {
        // Absent means the free space could not be determined, which does not stop the recording.
        std::optional<std::int64_t> free;
        bool stops;
    };
    // The floor itself is still enough: 150000000 bytes go on, one byte fewer stops.
    for (const Case c : {Case{149'999'999, true}, Case{150'000'000, false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(c.free ? std::to_string(*c.free) : "unknown");
        TemporaryFolder folder;
        int asked = 0;
        BufferRecorder recorder(
            folder.path(), [&](const std::filesystem::path& at) {
                EXPECT_EQ(at, folder.path());
                ++asked;
                return c.free;
            },
            countingRuns());
        double now = T;
        // 49 chunks are 78400 frames, one chunk short of the 80000 that bring the first flush.
        for (int chunk = 0; chunk < 49; ++chunk) {
            recorder.ingest(tone(1600), std::nullopt, Instant{now += 0.1});
        }
        EXPECT_EQ(asked, 0);  // no flush yet: never asked
        if (c.stops) {
            try {
                recorder.ingest(tone(1600), std::nullopt, Instant{now += 0.1});
                FAIL() << "went on below the floor";
            } catch (const BufferRecorderError& error) {
                EXPECT_EQ(error, BufferRecorderError::lowStorage());
            }
            EXPECT_FALSE(recorder.openSegment());
            // The chunk that meets the floor is not lost: all 80000 frames are in the closed file
            // and its header claims their 160000 bytes.
            EXPECT_EQ(claimedBytes(folder / BufferIndex::scan(folder.path()).segments.at(0).name), 160000);
        } else {
            EXPECT_TRUE(recorder.ingest(tone(1600), std::nullopt, Instant{now += 0.1}).empty());
            EXPECT_TRUE(recorder.openSegment());
        }
        // Fifty chunks led to a single question, because the free space is asked for at flushes
        // and not for each chunk.
        EXPECT_EQ(asked, 1);
    }
}

TEST(BufferRecorder, AFailureEndsTheRunAndRollClosesTheSegment) {
    TemporaryFolder folder;
    BufferRecorder recorder(folder.path(), [](const auto&) { return std::nullopt; }, countingRuns());
    recorder.ingest(tone(100), std::nullopt, Instant{T});
    // 100 frames last 6.25 ms, so the start is 1799999999993.75 ms, which rounds up to end in 994.
    EXPECT_EQ(recorder.openName(), "ao1_1799999999994_00000001_0000.wav");
    recorder.setFinishFile([](WAVFileWriter&) { throw std::runtime_error("finish"); });
    // The chunk fills the open segment after 959900 frames, and finishing that segment throws.
    EXPECT_THROW(recorder.ingest(tone(960000), std::nullopt, Instant{T + 60}), std::runtime_error);
    EXPECT_FALSE(recorder.openSegment());
    recorder.ingest(tone(100), std::nullopt, Instant{T + 60.00625});
    // A writer used alone keeps its run after such a failure. The recorder drops it, so the next
    // chunk begins a new run although its time would have continued the old one.
    EXPECT_EQ(recorder.openSegment()->run, "00000002");
    // Rolling hands back the closed segment even though the finishing step installed above still
    // throws. Nothing is open afterwards, so the calls below return nothing.
    EXPECT_EQ(recorder.roll()->frames, 100);
    EXPECT_FALSE(recorder.close());
    EXPECT_FALSE(recorder.breakRun());
    EXPECT_EQ(recorder.directory(), folder.path());
    EXPECT_TRUE(BufferRecorder::volumeFreeBytes(folder.path()));
}

TEST(BufferRecorder, WriteFailuresFromAFileSizeLimitLeaveNoRunOpen) {
    TemporaryFolder folder;
    // The limit applies to a whole process and the hard one cannot be raised again without
    // privilege, so it is set in a child. The exit status tells the outcomes apart: 0 as expected,
    // 1 no failure at all, 2 a segment still open, 3 a different error.
    const int status = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // 31 chunks make 99244 bytes with the header and a 32nd would make 102444, so the limit is
        // met long before 1000 chunks are fed.
        const struct rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        BufferRecorder recorder(folder.path(), [](const auto&) { return std::nullopt; }, countingRuns());
        double now = T;
        for (int chunk = 0; chunk < 1000; ++chunk) {
            try {
                recorder.ingest(tone(1600), std::nullopt, Instant{now += 0.1});
            } catch (const std::filesystem::filesystem_error& error) {
                if (error.code() != std::errc::file_too_large) return 3;
                return recorder.openSegment() ? 2 : 0;
            }
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(BufferRecorder, AKilledFeederLosesAtMostFiveSecondsAndRepairRecoversThem) {
    TemporaryFolder folder;
    // The child writes one byte here once all its audio is fed, so the kill cannot come too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const std::int64_t fed = 960000 + 16000 * 37 + 800;  // 37.05 s into the second segment
    const pid_t child = ::fork();
    if (child == 0) {
        BufferRecorder recorder(folder.path(), [](const auto&) { return std::nullopt; }, countingRuns());
        double now = T;
        for (std::int64_t done = 0; done < fed; done += 800) {
            recorder.ingest(tone(800), std::nullopt, Instant{now += 0.05});
        }
        (void)!::write(ready[1], "x", 1);
        // The child waits here with its recorder alive, so no close or destructor updates the
        // header before the kill.
        for (;;) ::pause();
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    auto segments = BufferIndex::scan(folder.path()).segments;
    ASSERT_EQ(segments.size(), 2u);
    const auto second = folder / segments[1].name;
    const std::int64_t present = segments[1].frames;
    // Frames are counted from the file size, and data already handed to the kernel outlives the
    // killed process, so every fed frame is present.
    EXPECT_EQ(present, fed - 960000);
    // Before repair the header tells of the last flush, at 35 s: the 2.05 s since are missing.
    const std::int64_t claimed = WAVHeaderInfo::read(second).dataBytes / 2;
    EXPECT_EQ(claimed, 16000 * 35);
    // Flushes are 80000 frames apart, which bounds what a stale header can leave out; here it is
    // 32800 frames.
    EXPECT_LE(present - claimed, 80000);

    // An empty answer means that no file was deleted. Both were kept, and their headers now match
    // their sizes.
    EXPECT_TRUE(BufferIndex::repairAll(folder.path()).empty());
    EXPECT_EQ(claimedBytes(second) / 2, present);
    EXPECT_EQ(claimedBytes(folder / segments[0].name) / 2, 960000);
}

}  // namespace
}  // namespace voxwell::core
