/*
 * Checks how a buffer folder is listed, repaired and pruned. The BufferIndex tests lay out real
 * files, directories and links in a temporary folder, call one operation, and compare both its
 * answer and what is left on disk. BufferRetention works on segment values alone: it only names
 * what should go, while BufferIndex::deleteSegments is what removes files by name.
 */
#include "VoxwellCore/audio/BufferIndex.h"
#include "VoxwellCore/audio/BufferRetention.h"
#include "VoxwellCore/audio/SegmentName.h"
#include "VoxwellCore/audio/WAVFileWriter.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <vector>

namespace voxwell::core {
namespace {

using platform::Bytes;
using platform::Instant;
using test::readAll;
using test::TemporaryFolder;
using test::writeAll;

// The start is written in milliseconds, so nameAt(5, 2) is ao1_5000_0a1b2c3d_0002.wav.
std::string nameAt(double start, std::int64_t seq = 0, const char* run = "0a1b2c3d") {
    return SegmentName::make(Instant{start}, run, seq);
}

/// A segment file with a canonical header whose sizes were never filled in.
void writeSegment(const std::filesystem::path& url, std::int64_t frames) {
    // The header claims 0 data bytes while the file holds 2 for each frame, as after an
    // interrupted recording. A correct frame count can therefore come only from the file size.
    Bytes bytes = WAVFileWriter::header(0, 16000);
    bytes.resize(static_cast<std::size_t>(44 + 2 * frames), 1);
    writeAll(url, bytes);
}

void setModified(const std::filesystem::path& url, double secondsSince1970) {
    // Without AT_SYMLINK_NOFOLLOW the times would land on a link's target, and the old-link case
    // below would not have an old link.
    const struct timespec times[2] = {{static_cast<time_t>(secondsSince1970), 0},
                                      {static_cast<time_t>(secondsSince1970), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, url.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(BufferIndex, ScanSortsSegmentsAndStraysAndSkipsTheRest) {
    TemporaryFolder folder;
    // Three segments share a start, so the run decides next and then the number, compared as a
    // number: 2 comes before 10.
    writeSegment(folder / nameAt(5, 10, "0000000a"), 3);
    writeSegment(folder / nameAt(5, 2, "0000000a"), 1);
    writeSegment(folder / nameAt(5, 0, "0000000b"), 2);
    writeAll(folder / nameAt(1), {});  // empty: a segment of 0 frames, not a stray
    writeAll(folder / "zeta.txt", {1});
    writeAll(folder / ".hidden", {1});
    writeAll(folder / "ao1_0123_0a1b2c3d_0000.wav", {1});  // not canonical
    // A directory and a link with perfect segment names appear in neither list, because a scan
    // takes regular files only.
    std::filesystem::create_directory(folder / nameAt(9));
    std::filesystem::create_symlink(folder / "zeta.txt", folder / nameAt(10));

    const auto listing = BufferIndex::scan(folder.path());
    std::vector<std::string> names;
    for (const auto& s : listing.segments) names.push_back(s.name + ":" + std::to_string(s.frames));
    EXPECT_EQ(names, (std::vector<std::string>{nameAt(1) + ":0", nameAt(5, 2, "0000000a") + ":1",
                                               nameAt(5, 10, "0000000a") + ":3", nameAt(5, 0, "0000000b") + ":2"}));
    EXPECT_EQ(listing.strays, (std::vector<std::filesystem::path>{folder / ".hidden", folder / "ao1_0123_0a1b2c3d_0000.wav",
                                                                  folder / "zeta.txt"}));

    // A folder that does not exist counts as empty for scanning, repairing and deleting, with
    // nothing thrown.
    const auto missing = BufferIndex::scan(folder / "missing");
    EXPECT_TRUE(missing.segments.empty() && missing.strays.empty());
    EXPECT_TRUE(BufferIndex::repairAll(folder / "missing").empty());
    EXPECT_TRUE(BufferIndex::deleteUnknown(folder / "missing", 0, Instant{1e10}).empty());
}

TEST(BufferIndex, RepairAllKeepsWhatHoldsATenthOfASecond) {
    TemporaryFolder folder;
    // 1600 frames at 16000 a second are exactly a tenth of a second and stay; one frame fewer and
    // the file goes.
    writeSegment(folder / nameAt(1), 1600);
    writeSegment(folder / nameAt(2), 1599);
    writeAll(folder / nameAt(3), Bytes(20, 0));
    Bytes foreign = WAVFileWriter::header(0, 16000);
    foreign[22] = 2;  // stereo: neither all zero nor acceptable
    foreign.resize(44 + 2 * 2000, 0);
    writeAll(folder / nameAt(4), foreign);
    // 1700 frames behind an all-zero header, plus one odd byte. Repair writes a fresh header and
    // cuts off the half sample, so 3445 bytes become 3444.
    Bytes zeroed(44 + 2 * 1700 + 1, 0);
    writeAll(folder / nameAt(5), zeroed);
    // A link named like a segment is never repaired through: its target stays as it was.
    writeAll(folder / "target", Bytes(100, 0));
    std::filesystem::create_symlink(folder / "target", folder / nameAt(6));

    // The answer lists the deleted files, not the repaired ones: one too short, one smaller than a
    // header, and one whose header is not accepted although it has 2000 frames.
    EXPECT_EQ(BufferIndex::repairAll(folder.path()), (std::vector<std::string>{nameAt(2), nameAt(3), nameAt(4)}));
    EXPECT_TRUE(std::filesystem::exists(folder / nameAt(1)));
    EXPECT_FALSE(std::filesystem::exists(folder / nameAt(2)));
    EXPECT_EQ(readAll(folder / nameAt(1))[40], 0x80);  // 3200 bytes = 0x0C80
    const Bytes repaired = readAll(folder / nameAt(5));
    EXPECT_EQ(repaired.size(), 44u + 2 * 1700);
    EXPECT_EQ(Bytes(repaired.begin(), repaired.begin() + 44), WAVFileWriter::header(2 * 1700, 16000));
    EXPECT_EQ(readAll(folder / "target"), Bytes(100, 0));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / nameAt(6)));
}

TEST(BufferIndex, DeletesOnlyOldStraysAndOnlySegmentNames) {
    TemporaryFolder folder;
    const double now = 1'800'000'000;
    // The age limit is strict: a stray aged 3600 s stays and one aged 3601 s goes.
    writeAll(folder / "exact.tmp", {1});
    setModified(folder / "exact.tmp", now - 3600);
    writeAll(folder / "older.tmp", {1});
    setModified(folder / "older.tmp", now - 3601);
    writeAll(folder / "target", {1});
    setModified(folder / "target", now);
    std::filesystem::create_symlink(folder / "target", folder / "old-link");
    setModified(folder / "old-link", now - 10000);
    // Old enough to go if it were a stray, but deleteUnknown leaves segments alone whatever their
    // age; those are a matter for retention.
    writeSegment(folder / nameAt(1), 10);
    setModified(folder / nameAt(1), now - 10000);

    EXPECT_EQ(BufferIndex::deleteUnknown(folder.path(), BufferIndex::unknownMaxAge, Instant{now}),
              (std::vector<std::string>{"older.tmp"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "exact.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "old-link"));
    EXPECT_TRUE(std::filesystem::exists(folder / nameAt(1)));

    // A name that is not a segment's, a segment name without a file and a name with a path in it
    // come first. The call must pass over them and still reach the last one.
    BufferIndex::deleteSegments({"exact.tmp", nameAt(2), "../" + nameAt(1), nameAt(1)}, folder.path());
    EXPECT_TRUE(std::filesystem::exists(folder / "exact.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / nameAt(1)));
}

TEST(BufferRetention, Boundaries) {
    const double T = 1'800'000'000;
    const auto seg = [](double start, std::int64_t frames) {
        return BufferSegment{nameAt(start), Instant{start}, "0a1b2c3d", 0, frames};
    };
    struct Case {
        const char* name;
        BufferSegment segment;
        // Segments that end after this mark survive the hour limit, but empty ones do not.
        std::optional<Instant> keepFrom;
        // The open segment is kept even when it is empty or old, since it is still being written.
        std::optional<std::string> open;
        std::set<std::string> pinned;
        bool deleted;
    };
    const std::int64_t minute = 960000;
    // Age counts from a segment's end, not its start. One starting at T - 3660 with 60 s of audio
    // ended at T - 3600 and is deleted; one starting a second later is kept. A start up to 300 s
    // ahead is tolerated as clock drift. With a keep mark at T - 7200, a segment ending at T -
    // 5000 stays and one ending at T - 8940 goes.
    const std::vector<Case> cases{
        {"ended an hour ago exactly", seg(T - 3660, minute), {}, {}, {}, true},
        {"ended 3599 s ago", seg(T - 3659, minute), {}, {}, {}, false},
        {"starts 300 s ahead", seg(T + 300, minute), {}, {}, {}, false},
        {"starts 301 s ahead", seg(T + 301, minute), {}, {}, {}, true},
        {"empty", seg(T, 0), {}, {}, {}, true},
        {"empty but open", seg(T, 0), {}, nameAt(T), {}, false},
        {"empty but pinned", seg(T, 0), {}, {}, {nameAt(T)}, false},
        {"empty and past the keep mark", seg(T, 0), Instant{T - 7200}, {}, {}, true},
        {"old but past the keep mark", seg(T - 5060, minute), Instant{T - 7200}, {}, {}, false},
        {"old and before the keep mark", seg(T - 9000, minute), Instant{T - 7200}, {}, {}, true},
        {"old but open", seg(T - 9000, minute), {}, nameAt(T - 9000), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto names = BufferRetention::deletions({c.segment}, Instant{T}, c.keepFrom, c.open, c.pinned);
        // Each case passes a single segment, so the number of names returned says whether it was
        // chosen.
        EXPECT_EQ(names.size(), c.deleted ? 1u : 0u);
    }
    // The answer comes in segment order whatever order the segments came in.
    EXPECT_EQ(BufferRetention::deletions({seg(T + 400, 1), seg(T - 8000, 1), seg(T, 0)}, Instant{T}, {}, {}, {}),
              (std::vector<std::string>{nameAt(T - 8000), nameAt(T), nameAt(T + 400)}));
}

}  // namespace
}  // namespace voxwell::core
