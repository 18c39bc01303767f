// Thin POSIX file calls for folders that several processes share: exclusive create with the final
// mode from the first byte, link and rename into place, listing with kinds, sizes and modification
// dates, positioned reads and writes on an open handle, the home folder. Stateless functions; any
// thread may call them. Failures come back as generic-category codes, or, from the handle's
// positioned calls, as std::filesystem::filesystem_error naming the file.
#pragma once

#include "platform/Bytes.h"
#include "platform/Instant.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace voxwell::platform {

/// A POSIX error number as an error code; a number that names no POSIX error becomes EIO.
std::error_code posixError(int number) noexcept;
/// posixError of the current errno.
std::error_code lastPosixError() noexcept;

enum class FileAccess {
    /// Read only; the open never waits (a pipe at the path reads as empty or fails).
    read,
    readWrite,
    /// Write only; the file is created when missing and emptied when it exists.
    createOrTruncate,
};

/// An open file descriptor, owned: closed when the value goes away. Move-only. One owner at a time:
/// the positioned calls share no file position, but the handle is not locked.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) noexcept : descriptor_(descriptor) {}
    /// Opens `path` (close-on-exec; new files get 0666 less the umask). Throws
    /// std::filesystem::filesystem_error with the path when the open fails.
    FileHandle(const std::filesystem::path& path, FileAccess access);
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool isOpen() const noexcept { return descriptor_ >= 0; }
    /// The descriptor, still owned by the handle; -1 when closed.
    int descriptor() const noexcept { return descriptor_; }
    /// Writes every byte, going on after short writes and interrupted calls.
    std::error_code writeAll(ByteView bytes) noexcept;
    /// fsync(2) as an error code: the bytes written so far are on the disk when it succeeds. Named
    /// apart from the throwing `sync`, so that overloading on const never picks this one unheard.
    std::error_code trySync() noexcept;
    /// Closes now and tells whether that failed (the destructor closes without telling).
    std::error_code close() noexcept;

    // Positioned I/O, going on after short counts and interrupted calls. These throw
    // std::filesystem::filesystem_error carrying the path the handle was opened with.
    /// Reads up to `into.size()` bytes at `offset`; fewer come back only at the end of the file.
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) const;
    /// Writes every byte at `offset`.
    void writeAt(std::uint64_t offset, ByteView bytes) const;
    /// The file's size now.
    std::uint64_t size() const;
    /// fsync(2): the file's contents and size reach storage.
    void sync() const;
    /// ftruncate(2).
    void truncate(std::uint64_t size) const;
    /// The path the handle was opened with; empty for a handle made from a bare descriptor.
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    [[noreturn]] void fail(std::string_view operation, int number) const;

    int descriptor_ = -1;
    std::filesystem::path path_;
};

/// Creates a regular file that must not exist yet (no symbolic link is followed), open for
/// writing, with `mode` as its permissions from the start. On failure the handle is closed.
FileHandle createExclusive(const std::filesystem::path& path, mode_t mode, std::error_code& error) noexcept;

/// Opens the regular file at `path` (created with `mode` when missing; no symbolic link is
/// followed) and takes an exclusive advisory lock on it without waiting; the lock lasts as long as
/// the handle stays open. On failure the handle is closed and `error` set: EWOULDBLOCK when another
/// open file holds the lock, EINVAL when something other than a regular file is there.
FileHandle lockFile(const std::filesystem::path& path, mode_t mode, std::error_code& error) noexcept;

/// Creates the file with `mode` when nothing is at the path, leaves an existing one untouched (never
/// truncated) and closes it at once. A symbolic link at the path is not followed (ELOOP).
std::error_code touchFile(const std::filesystem::path& path, mode_t mode) noexcept;

/// The whole content of a regular file of at most `maxBytes` bytes. Fails with EFBIG when it is
/// longer, EISDIR for a folder, EINVAL for another kind of file (such as a pipe, never waited on).
/// The memory taken follows the file's bytes, not the limit, so a generous limit costs nothing; a
/// file whose size says 0 (as /proc's do) is read to its end all the same.
std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes,
                                    std::error_code& error);

/// fsync(2) of a folder: the names created, renamed or removed in it so far are on the disk.
std::error_code syncDirectory(const std::filesystem::path& path) noexcept;

/// link(2): a second name for `existing`; fails with EEXIST when `newPath` exists.
std::error_code linkFile(const std::filesystem::path& existing, const std::filesystem::path& newPath) noexcept;
/// rename(2): atomically puts `from` in the place of `to`.
std::error_code renameFile(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;
/// unlink(2).
std::error_code removeFile(const std::filesystem::path& path) noexcept;
/// chmod(2).
std::error_code setMode(const std::filesystem::path& path, mode_t mode) noexcept;

/// Creates the folder and every missing parent with `mode`; existing folders stay as they are.
/// ENOTDIR when a part of the path exists and is no folder.
std::error_code createDirectories(const std::filesystem::path& path, mode_t mode) noexcept;

enum class FileKind { regular, directory, symbolicLink, other };

struct FileStatus {
    FileKind kind;
    mode_t permissions;  // the 12 mode bits (07777)
    std::uint64_t size;
    Instant modified;
};
/// stat(2), or lstat(2) when `followLinks` is false.
std::optional<FileStatus> fileStatus(const std::filesystem::path& path, bool followLinks,
                                     std::error_code& error) noexcept;

struct DirectoryEntry {
    std::string name;
    /// Absent when the entry's status could not be read (for example, it went away meanwhile).
    std::optional<Instant> modified;
    /// The entry's own kind: a symbolic link is a link, never what it points to. Absent as above.
    std::optional<FileKind> kind;
    /// The entry's own size in bytes; 0 when its status could not be read.
    std::uint64_t size = 0;
};
/// The entries of a folder other than "." and "..", in no particular order; links are not followed.
std::vector<DirectoryEntry> listDirectory(const std::filesystem::path& path, std::error_code& error);

/// The bytes an unprivileged process may still write on the volume that holds `path`
/// (statvfs(3): f_bavail x f_frsize, saturated), or nothing when the volume cannot be asked.
std::optional<std::int64_t> availableBytes(const std::filesystem::path& path) noexcept;

/// The home folder of the process's real user in the user database, else $HOME, else "/".
std::filesystem::path homeDirectory();

}  // namespace voxwell::platform
