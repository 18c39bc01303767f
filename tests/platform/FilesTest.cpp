/*
 * Exercises the file functions against a real file system, mostly in a fresh temporary folder that
 * the fixture makes and deletes for each test. Most free functions report failure through a
 * std::error_code, returned or passed in, so EXPECT_FALSE on such a result means success. The
 * positioned calls of FileHandle and its opening constructor throw a filesystem_error that carries
 * the path instead. Many tests build on the files left by their earlier lines, so the order of the
 * calls matters.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace voxwell::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    // mkdtemp writes the chosen name over the X characters in place, hence the mutable string. If
    // it fails, folder stays empty.
    FilesTest() {
        std::string pattern = (fs::temp_directory_path() / "voxwell-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    ~FilesTest() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

// A failed status reads as mode 0, which no test expects, so a missing file shows up as a
// mismatch.
mode_t permissionsOf(const fs::path& path) {
    std::error_code error;
    const auto status = fileStatus(path, false, error);
    return status ? status->permissions : 0;
}

TEST_F(FilesTest, ExclusiveCreateHasItsModeFromTheStartAndNeverReplaces) {
    const fs::path path = folder / "file";
    std::error_code error;
    FileHandle file = createExclusive(path, 0600, error);
    ASSERT_FALSE(error);
    // Before a single byte is written, nobody else may read it.
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_FALSE(file.writeAll(asBytes("content")));
    EXPECT_FALSE(file.close());

    // The name is taken by now, so the second call must fail and hand back a closed handle, not
    // the existing file.
    FileHandle again = createExclusive(path, 0600, error);
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_FALSE(again.isOpen());

    // A symbolic link is not followed, even to a place where nothing exists yet.
    fs::create_symlink(folder / "target", folder / "link");
    (void)createExclusive(folder / "link", 0600, error);
    EXPECT_TRUE(error);
    EXPECT_FALSE(fs::exists(folder / "target"));
    // touchFile reports an error for the dangling link as well, rather than creating the file it
    // points to.
    EXPECT_TRUE(touchFile(folder / "link", 0600));
    EXPECT_FALSE(fs::exists(folder / "target"));
}

TEST_F(FilesTest, SyncOfAFileAndOfItsFolder) {
    std::error_code error;
    FileHandle file = createExclusive(folder / "file", 0600, error);
    ASSERT_FALSE(error);
    EXPECT_FALSE(file.writeAll(asBytes("content")));
    EXPECT_FALSE(file.trySync());
    EXPECT_FALSE(file.close());
    // A closed handle answers with EBADF, so a sync that comes too late is reported and does not
    // pass for a success.
    EXPECT_EQ(file.trySync(), std::errc::bad_file_descriptor);
    EXPECT_FALSE(syncDirectory(folder));
    // Only a directory will do here: a regular file is refused with ENOTDIR, although it could be
    // opened and synced itself.
    EXPECT_EQ(syncDirectory(folder / "file"), std::errc::not_a_directory);
    EXPECT_EQ(syncDirectory(folder / "missing"), std::errc::no_such_file_or_directory);
}

TEST_F(FilesTest, TouchLeavesAnExistingFileAlone) {
    const fs::path path = folder / "marker";
    // The first call creates the file with the given mode. The second finds it there and must
    // neither fail nor truncate it, which the text written in between shows.
    EXPECT_FALSE(touchFile(path, 0600));
    EXPECT_EQ(permissionsOf(path), 0600u);
    std::ofstream(path) << "kept";
    EXPECT_FALSE(touchFile(path, 0600));
    std::error_code error;
    EXPECT_EQ(readFile(path, 100, error), "kept");
}

TEST_F(FilesTest, ReadFileWithALimit) {
    const fs::path path = folder / "data";
    std::ofstream(path) << std::string(10, 'x');
    std::error_code error;
    // The limit is inclusive: 10 bytes pass with a limit of 10 and fail with 9. An oversized file
    // gives no value at all, not a shortened one.
    EXPECT_EQ(readFile(path, 10, error), std::string(10, 'x'));
    EXPECT_FALSE(readFile(path, 9, error));
    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_FALSE(readFile(folder, 10, error));
    EXPECT_EQ(error, std::errc::is_a_directory);
    EXPECT_FALSE(readFile(folder / "missing", 10, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    // A pipe at the path is refused at once rather than waited on.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(readFile(folder / "pipe", 10, error));
    EXPECT_EQ(error, std::errc::invalid_argument);
}

// One byte over the limit is too long, also for files larger than a first read would take and for
// limits far beyond memory, which must cost nothing for a small file.
TEST_F(FilesTest, ReadFileIsSizedByTheFileAndRefusesOneByteOverTheLimit) {
    constexpr std::size_t large = 100000;
    struct Case {
        std::size_t length;
        std::size_t maxBytes;
        bool reads;
    };
    // Each row holds the file's length, the limit and whether the read succeeds. A limit of 0
    // still admits an empty file but not a single byte. The last two rows would fail or exhaust
    // memory if a buffer of the limit's size were allocated up front.
    const Case cases[] = {
        {0, 0, true},
        {0, 10, true},
        {1, 0, false},
        {large, large, true},
        {large + 1, large, false},
        {large, large + 1, true},
        {5, std::size_t{1} << 50, true},
        {5, std::numeric_limits<std::size_t>::max(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes, limit " + std::to_string(c.maxBytes));
        std::string content(c.length, 'x');
        // Every seventh byte gets a letter that depends on its position, such as 'a' at 0, 'h' at
        // 7 and 'c' at 28, so a block that is lost, repeated or misplaced changes the content and
        // not just the length.
        for (std::size_t i = 0; i < content.size(); i += 7) content[i] = static_cast<char>('a' + i % 26);
        const fs::path path = folder / "data";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        std::error_code error;
        const auto read = readFile(path, c.maxBytes, error);
        if (c.reads) {
            EXPECT_EQ(read, content);
            EXPECT_FALSE(error);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, std::errc::file_too_large);
        }
    }
}

// /proc's files say their size is 0: they are read to their end all the same, up to the limit.
TEST(Files, ReadFileReadsAFileWhoseSizeSaysNothing) {
    const fs::path filesystems = "/proc/filesystems";
    std::ifstream in(filesystems);
    // Read through a stream to the end, since the reported size cannot tell how much there is. The
    // expected text thus comes from a path independent of readFile.
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(expected.empty());
    std::error_code error;
    // Confirms the premise of the test: with a real size here, the reads below would prove nothing
    // about files that report 0.
    ASSERT_EQ(fileStatus(filesystems, true, error)->size, 0u);
    EXPECT_EQ(readFile(filesystems, 65536, error), expected);
    EXPECT_EQ(readFile(filesystems, expected.size(), error), expected);
    // With a size of 0 the refusal cannot come from the status. It has to come from reading past
    // the limit, here by a single byte.
    EXPECT_FALSE(readFile(filesystems, expected.size() - 1, error));
    EXPECT_EQ(error, std::errc::file_too_large);
    // Some hundred bytes for each of this process's mappings: longer than a few pages.
    EXPECT_FALSE(readFile("/proc/self/smaps", 16384, error));
    EXPECT_EQ(error, std::errc::file_too_large);
}

TEST_F(FilesTest, CreateDirectoriesWithMode) {
    const fs::path nested = folder / "a" / "b" / "c";
    // The mode goes to the parents created on the way too, as the check of the outermost one
    // shows.
    EXPECT_FALSE(createDirectories(nested, 0700));
    EXPECT_EQ(permissionsOf(folder / "a"), 0700u);
    EXPECT_EQ(permissionsOf(nested), 0700u);
    // A directory that already exists counts as success, so callers may repeat the call.
    EXPECT_FALSE(createDirectories(nested, 0700));
    std::ofstream(folder / "plain");
    EXPECT_EQ(createDirectories(folder / "plain" / "x", 0700), std::errc::not_a_directory);
    EXPECT_FALSE(setMode(nested, 0750));
    EXPECT_EQ(permissionsOf(nested), 0750u);
}

TEST_F(FilesTest, LinkRenameRemoveAndList) {
    std::ofstream(folder / "one") << "1";
    std::ofstream(folder / "two") << "2";
    // linkFile never replaces an existing name, while renameFile below does. After the link, "one"
    // and "three" name the same file. The rename then puts "one" in the place of "two", so the
    // name "one" is gone and two entries remain.
    EXPECT_EQ(linkFile(folder / "one", folder / "two"), std::errc::file_exists);
    EXPECT_FALSE(linkFile(folder / "one", folder / "three"));
    EXPECT_FALSE(renameFile(folder / "one", folder / "two"));
    EXPECT_EQ(removeFile(folder / "one"), std::errc::no_such_file_or_directory);

    std::error_code error;
    auto entries = listDirectory(folder, error);
    ASSERT_FALSE(error);
    // Directory order is unspecified, so the entries are sorted before they are checked by index.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "three");
    EXPECT_EQ(entries[1].name, "two");
    const double now = Instant::now().secondsSince1970;
    ASSERT_TRUE(entries[0].modified);
    // A minute of slack allows for a slow run and coarse file times, yet would still catch a wrong
    // unit or epoch.
    EXPECT_NEAR(entries[0].modified->secondsSince1970, now, 60);
    EXPECT_FALSE(removeFile(folder / "two"));

    // An empty list alone does not tell a failure from an empty folder; the error code does.
    EXPECT_TRUE(listDirectory(folder / "missing", error).empty());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

// Zero, negative and unknown numbers must still yield an error. A code of 0 would read as success
// in a caller that only tests the error code for truth.
TEST(Files, ErrorNumbersWithoutAMeaningBecomeEIO) {
    EXPECT_EQ(posixError(ENOENT), std::errc::no_such_file_or_directory);
    EXPECT_EQ(posixError(0), std::errc::io_error);
    EXPECT_EQ(posixError(-3), std::errc::io_error);
    EXPECT_EQ(posixError(100000), std::errc::io_error);
}

TEST(Files, HomeDirectoryIsAnAbsolutePath) { EXPECT_TRUE(homeDirectory().is_absolute()); }

}  // namespace
}  // namespace voxwell::platform

namespace voxwell::platform {
namespace {

TEST_F(FilesTest, HandleReadsAndWritesAtPositionsAndTellsItsErrorsWithThePath) {
    const fs::path path = folder / "data";
    FileHandle created(path, FileAccess::createOrTruncate);
    created.writeAt(0, asBytes("hello world"));
    // Overwrites the one byte at position 6 and leaves the rest, so the size stays 11. Cutting to
    // 8 bytes then leaves "hello Wo".
    created.writeAt(6, asBytes("W"));
    EXPECT_EQ(created.size(), 11u);
    created.sync();
    created.truncate(8);
    EXPECT_EQ(created.size(), 8u);
    EXPECT_FALSE(created.close());

    const FileHandle reader(path, FileAccess::read);
    Bytes buffer(20);
    // Fewer bytes than asked for means the end of the file, also for a start beyond it.
    EXPECT_EQ(reader.readAt(0, buffer), 8u);
    EXPECT_EQ(toString(ByteView(buffer).first(8)), "hello Wo");
    // The length of the span bounds the read: 2 bytes from position 6 end exactly at the end of
    // the file.
    EXPECT_EQ(reader.readAt(6, std::span(buffer).first(2)), 2u);
    EXPECT_EQ(reader.readAt(100, buffer), 0u);
    // The handle opens fine for reading, and it is the write that throws, with the path the handle
    // was opened with and the system's EBADF.
    try {
        reader.writeAt(0, asBytes("x"));
        FAIL() << "a read-only handle wrote";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.path1(), path);
        EXPECT_EQ(error.code(), std::errc::bad_file_descriptor);
    }
    // readWrite does not create the file, unlike createOrTruncate above, so the constructor itself
    // throws.
    try {
        FileHandle missing(folder / "missing", FileAccess::readWrite);
        FAIL() << "a missing file opened";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.path1(), folder / "missing");
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    // The descriptor does not leak into programs this process starts.
    EXPECT_NE(::fcntl(reader.descriptor(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(FilesTest, ListingGivesEachEntrysOwnKindAndSize) {
    std::ofstream(folder / "file") << "12345";
    fs::create_directory(folder / "folder");
    fs::create_symlink(folder / "file", folder / "link");
    std::error_code error;
    auto entries = listDirectory(folder, error);
    ASSERT_FALSE(error);
    // By name the order is "file", "folder", "link", which the indexes below rely on.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, FileKind::regular);
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[1].kind, FileKind::directory);
    EXPECT_EQ(entries[2].kind, FileKind::symbolicLink);
    // The link is described itself and not its target: its size is the length of the path stored
    // in it, where following it would give 5.
    EXPECT_EQ(entries[2].size, (folder / "file").string().size());

    const auto available = availableBytes(folder);
    ASSERT_TRUE(available);
    EXPECT_GT(*available, 0);
    // A path that cannot be queried gives no value, which stays distinct from a full disk with 0
    // bytes available.
    EXPECT_FALSE(availableBytes(folder / "missing"));
}

}  // namespace
}  // namespace voxwell::platform
