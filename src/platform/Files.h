// Thin POSIX file calls for folders that several processes share: exclusive create with the final
// mode from the first byte, link and rename into place, listing with modification dates, the home
// folder. Stateless functions; any thread may call them. Failures come back as generic-category codes.
#pragma once

#include "platform/Bytes.h"
#include "platform/Instant.h"

#include <sys/types.h>

#include <cstddef>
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

/// An open file descriptor, owned: closed when the value goes away. Move-only.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) noexcept : descriptor_(descriptor) {}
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
    /// fsync(2): the bytes written so far are on the disk when it succeeds.
    std::error_code sync() noexcept;
    /// Closes now and tells whether that failed (the destructor closes without telling).
    std::error_code close() noexcept;

private:
    int descriptor_ = -1;
};

/// Creates a regular file that must not exist yet (no symbolic link is followed), open for
/// writing, with `mode` as its permissions from the start. On failure the handle is closed.
FileHandle createExclusive(const std::filesystem::path& path, mode_t mode, std::error_code& error) noexcept;

/// Creates the file with `mode` when nothing is at the path, leaves an existing one untouched (never
/// truncated) and closes it at once. A symbolic link at the path is not followed (ELOOP).
std::error_code touchFile(const std::filesystem::path& path, mode_t mode) noexcept;

/// The whole content of a regular file of at most `maxBytes` bytes. Fails with EFBIG when it is
/// longer, EISDIR for a folder, EINVAL for another kind of file (such as a pipe, never waited on).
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
};
/// The entries of a folder other than "." and "..", in no particular order; links are not followed.
std::vector<DirectoryEntry> listDirectory(const std::filesystem::path& path, std::error_code& error);

/// The home folder of the process's real user in the user database, else $HOME, else "/".
std::filesystem::path homeDirectory();

}  // namespace voxwell::platform
