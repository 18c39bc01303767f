#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

namespace voxwell::platform {

namespace {

// Linux numbers its errors from 1 to EHWPOISON.
constexpr int highestPOSIXError = EHWPOISON;

Instant instantOf(const struct timespec& time) {
    return Instant{static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9};
}

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    if (S_ISLNK(mode)) return FileKind::symbolicLink;
    return FileKind::other;
}

FileStatus statusOf(const struct stat& status) {
    return FileStatus{kindOf(status.st_mode), static_cast<mode_t>(status.st_mode & 07777),
                      static_cast<std::uint64_t>(status.st_size), instantOf(status.st_mtim)};
}

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

/// Up to `into.size()` bytes at `offset`, going on after short counts and interrupted calls; fewer
/// come back only at the end of the file. On failure `failure` is the errno and the count so far
/// is returned.
std::size_t readFully(int descriptor, std::uint64_t offset, std::span<std::uint8_t> into, int& failure) noexcept {
    failure = 0;
    constexpr auto last = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    std::size_t done = 0;
    while (done < into.size() && offset <= last - done) {
        const ssize_t count = ::pread(descriptor, into.data() + done, into.size() - done,
                                      static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            break;
        }
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

/// The bytes of an open file from its start, at most `limit` of them. The buffer starts at the size
/// the file had a moment ago plus one byte, so that a file of that size is read with its end seen in
/// one pass and nothing is allocated beyond its data; it grows geometrically, up to `limit`, while
/// the file holds more (it grew meanwhile, or its size says nothing, as /proc's files say 0). On
/// failure `failure` is the errno.
std::string readFromStart(int descriptor, std::uint64_t sizeNow, std::size_t limit, int& failure) {
    // A size of 0 may say nothing, so such a file is read a page at a time at first.
    constexpr std::size_t leastGrowth = 4096;
    const std::uint64_t wanted = sizeNow == 0 ? leastGrowth : sizeNow + 1;
    std::size_t capacity = wanted < limit ? static_cast<std::size_t>(wanted) : limit;
    std::string content;
    std::size_t done = 0;
    for (;;) {
        content.resize(capacity);
        done += readFully(descriptor, done,
                          {reinterpret_cast<std::uint8_t*>(content.data()) + done, capacity - done}, failure);
        if (failure != 0 || done < capacity || capacity == limit) break;
        capacity = capacity > limit / 2 ? limit : std::min(limit, std::max(capacity * 2, leastGrowth));
    }
    content.resize(done);
    return content;
}

}  // namespace

std::error_code posixError(int number) noexcept {
    if (number < 1 || number > highestPOSIXError) number = EIO;
    return {number, std::generic_category()};
}

std::error_code lastPosixError() noexcept { return posixError(errno); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : descriptor_(other.descriptor_), path_(std::move(other.path_)) {
    other.descriptor_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        (void)close();
        descriptor_ = other.descriptor_;
        path_ = std::move(other.path_);
        other.descriptor_ = -1;
    }
    return *this;
}

FileHandle::FileHandle(const std::filesystem::path& path, FileAccess access) : path_(path) {
    int flags = O_CLOEXEC;
    switch (access) {
        // Non-blocking, so that a pipe planted where a file was expected cannot hold the open
        // waiting for a writer; regular files ignore the flag.
        case FileAccess::read: flags |= O_RDONLY | O_NONBLOCK; break;
        case FileAccess::readWrite: flags |= O_RDWR; break;
        case FileAccess::createOrTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    }
    for (;;) {
        descriptor_ = ::open(path.c_str(), flags, 0666);
        if (descriptor_ >= 0) return;
        if (errno != EINTR) fail("open", errno);
    }
}

void FileHandle::fail(std::string_view operation, int number) const {
    throw std::filesystem::filesystem_error(std::string(operation), path_, posixError(number));
}

std::size_t FileHandle::readAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
    if (!isOpen()) fail("read", EBADF);
    int failure = 0;
    const std::size_t done = readFully(descriptor_, offset, into, failure);
    if (failure != 0) fail("read", failure);
    return done;
}

void FileHandle::writeAt(std::uint64_t offset, ByteView bytes) const {
    if (!isOpen()) fail("write", EBADF);
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - bytes.size()) {
        fail("write", EFBIG);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR) continue;
            fail("write", errno);
        }
        done += static_cast<std::size_t>(count);
    }
}

std::uint64_t FileHandle::size() const {
    struct stat status{};
    if (::fstat(descriptor_, &status) != 0) fail("stat", errno);
    return static_cast<std::uint64_t>(status.st_size);
}

void FileHandle::sync() const {
    while (::fsync(descriptor_) != 0) {
        if (errno != EINTR) fail("sync", errno);
    }
}

void FileHandle::truncate(std::uint64_t size) const {
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) fail("truncate", EFBIG);
    while (::ftruncate(descriptor_, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) fail("truncate", errno);
    }
}

FileHandle::~FileHandle() { (void)close(); }

std::error_code FileHandle::writeAll(ByteView bytes) noexcept {
    if (!isOpen()) return posixError(EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastPosixError();
        }
        done += static_cast<std::size_t>(written);
    }
    return {};
}

std::error_code FileHandle::trySync() noexcept {
    if (!isOpen()) return posixError(EBADF);
    while (::fsync(descriptor_) != 0) {
        if (errno != EINTR) return lastPosixError();
    }
    return {};
}

std::error_code FileHandle::close() noexcept {
    if (!isOpen()) return {};
    const int descriptor = descriptor_;
    descriptor_ = -1;
    // Linux releases the descriptor even when close reports EINTR, so it is never retried.
    if (::close(descriptor) != 0 && errno != EINTR) return lastPosixError();
    return {};
}

std::error_code syncDirectory(const std::filesystem::path& path) noexcept {
    FileHandle folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return lastPosixError();
    if (const std::error_code error = folder.trySync()) return error;
    return folder.close();
}

FileHandle createExclusive(const std::filesystem::path& path, mode_t mode, std::error_code& error) noexcept {
    FileHandle handle(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (handle.isOpen()) {
        error.clear();
    } else {
        error = lastPosixError();
    }
    return handle;
}

FileHandle lockFile(const std::filesystem::path& path, mode_t mode, std::error_code& error) noexcept {
    // Non-blocking, so that a FIFO put in the file's place is refused instead of waited on.
    FileHandle handle(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode));
    if (!handle.isOpen()) {
        error = lastPosixError();
        return handle;
    }
    struct stat status {};
    if (::fstat(handle.descriptor(), &status) != 0) {
        error = lastPosixError();
        return FileHandle();
    }
    if (!S_ISREG(status.st_mode)) {
        error = posixError(EINVAL);
        return FileHandle();
    }
    int locked;
    do {
        locked = ::flock(handle.descriptor(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error = lastPosixError();
        return FileHandle();
    }
    error.clear();
    return handle;
}

std::error_code touchFile(const std::filesystem::path& path, mode_t mode) noexcept {
    FileHandle handle(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode));
    if (!handle.isOpen()) return lastPosixError();
    return handle.close();
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes,
                                    std::error_code& error) {
    // O_NONBLOCK keeps a pipe planted at the path from blocking the open; it is refused below.
    FileHandle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!handle.isOpen()) {
        error = lastPosixError();
        return std::nullopt;
    }
    struct stat status{};
    if (::fstat(handle.descriptor(), &status) != 0) {
        error = lastPosixError();
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
        error = posixError(EISDIR);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        error = posixError(EINVAL);
        return std::nullopt;
    }
    // One byte beyond the limit tells a file that is too long, whatever its size said a moment ago.
    // A limit beyond what a string can hold ends there: no longer file could be held anyway.
    const std::size_t limit = std::min(maxBytes, std::string().max_size() - 1) + 1;
    int failure = 0;
    std::string content =
        readFromStart(handle.descriptor(), static_cast<std::uint64_t>(status.st_size), limit, failure);
    if (failure != 0) {
        error = posixError(failure);
        return std::nullopt;
    }
    if (content.size() > maxBytes) {
        error = posixError(EFBIG);
        return std::nullopt;
    }
    error.clear();
    return content;
}

std::error_code linkFile(const std::filesystem::path& existing, const std::filesystem::path& newPath) noexcept {
    if (::link(existing.c_str(), newPath.c_str()) != 0) return lastPosixError();
    return {};
}

std::error_code renameFile(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    if (::rename(from.c_str(), to.c_str()) != 0) return lastPosixError();
    return {};
}

std::error_code removeFile(const std::filesystem::path& path) noexcept {
    if (::unlink(path.c_str()) != 0) return lastPosixError();
    return {};
}

std::error_code setMode(const std::filesystem::path& path, mode_t mode) noexcept {
    if (::chmod(path.c_str(), mode) != 0) return lastPosixError();
    return {};
}

std::error_code createDirectories(const std::filesystem::path& path, mode_t mode) noexcept {
    if (path.empty()) return posixError(ENOENT);
    std::filesystem::path prefix;
    for (const auto& part : path) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), mode) == 0) continue;
        const int failure = errno;
        struct stat status{};
        // An existing folder, or a link to one, is what we want; anything else at the path is not.
        if (::stat(prefix.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) continue;
            return posixError(ENOTDIR);
        }
        return posixError(failure);
    }
    return {};
}

std::optional<FileStatus> fileStatus(const std::filesystem::path& path, bool followLinks,
                                     std::error_code& error) noexcept {
    struct stat status{};
    const int result = followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0) {
        error = lastPosixError();
        return std::nullopt;
    }
    error.clear();
    return statusOf(status);
}

std::vector<DirectoryEntry> listDirectory(const std::filesystem::path& path, std::error_code& error) {
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(path.c_str()));
    if (!directory) {
        error = lastPosixError();
        return {};
    }
    const int descriptor = ::dirfd(directory.get());
    std::vector<DirectoryEntry> entries;
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) {
            if (errno != 0) {
                error = lastPosixError();
                return {};
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status{};
        DirectoryEntry listed{name, std::nullopt, std::nullopt, 0};
        if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            listed.modified = instantOf(status.st_mtim);
            listed.kind = kindOf(status.st_mode);
            listed.size = static_cast<std::uint64_t>(status.st_size);
        }
        entries.push_back(std::move(listed));
    }
    error.clear();
    return entries;
}

std::optional<std::int64_t> availableBytes(const std::filesystem::path& path) noexcept {
    struct statvfs volume{};
    if (::statvfs(path.c_str(), &volume) != 0) return std::nullopt;
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const auto blocks = static_cast<std::uint64_t>(volume.f_bavail);
    const auto blockSize = static_cast<std::uint64_t>(volume.f_frsize);
    if (blockSize != 0 && blocks > most / blockSize) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(blocks * blockSize);
}

std::filesystem::path homeDirectory() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 4096;
    for (int attempt = 0; attempt < 8; ++attempt, size *= 2) {
        std::vector<char> buffer(size);
        struct passwd entry{};
        struct passwd* found = nullptr;
        const int result = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (result == ERANGE) continue;
        if (result == 0 && found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
            return std::filesystem::path(found->pw_dir);
        }
        break;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home);
    }
    return std::filesystem::path("/");
}

}  // namespace voxwell::platform
