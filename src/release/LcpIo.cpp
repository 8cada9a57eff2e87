/*
 * Wraps descriptors in positioned reads and writes that carry on after short transfers, and builds
 * on them files that replace their target in one step, scratch files and a chunked copy. Most
 * functions return errno values, but the open functions return a closed handle, and the caller
 * must read errno before another call changes it. A PendingFile is used in the order create, write
 * through file(), commit; leaving that path at any point ends in discard, which removes the
 * partial file.
 */
#include "release/LcpIo.h"

#include "platform/FileSystem.h"
#include "platform/PartialFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace libraxis::lcp {
namespace {

constexpr std::size_t copyChunk = 64 * 1024;
constexpr int uniqueNameAttempts = 100;
// The target part of a named scratch file's partial-file name.
constexpr const char* scratchName = "LCP";

std::string randomSuffix()
{
    return platform::uniqueSuffix(6);
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test, moving a handle onto itself would close its descriptor and lose the file.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

// Hands the descriptor to the caller, who must close it; the destructor then finds -1 and does
// nothing.
int FileHandle::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileHandle::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// pread may deliver less than asked, so the loop goes on from offset + got. It neither uses nor
// moves the file position, so calls at different offsets do not disturb each other.
int FileHandle::readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) const
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, buffer + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // The end of the file is not an error here: the caller notices it by comparing got with
        // size, as copyBytes does.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

// When a write fails midway, the bytes already written stay in the file.
int FileHandle::writeAt(std::uint64_t offset, const char* data, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int FileHandle::size(std::uint64_t& bytes) const
{
    struct stat info;
    if (::fstat(fd_, &info) != 0)
        return errno;
    bytes = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

int FileHandle::truncate(std::uint64_t bytes) const
{
    return ::ftruncate(fd_, static_cast<off_t>(bytes)) == 0 ? 0 : errno;
}

FileHandle openFile(const std::string& path, int flags, mode_t mode)
{
    return FileHandle(::open(path.c_str(), flags | O_CLOEXEC, mode));
}

void splitNativePath(const std::string& path, std::string& directory, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory = ".";
        name = path;
    } else {
        // A slash at position 0 means the root, for which substr would give an empty directory:
        // "/a" splits into "/" and "a". A path ending in a slash gives an empty name, which the
        // caller has to refuse.
        directory = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

FileHandle openDirectory(const std::string& path)
{
    return openFile(path, O_RDONLY | O_DIRECTORY);
}

int PendingFile::create(const FileHandle& directory, const std::string& finalName, mode_t mode)
{
    // A second create gives up the uncommitted file of the first.
    discard();
    directory_ = FileHandle(::fcntl(directory.fd(), F_DUPFD_CLOEXEC, 0));
    if (!directory_.isOpen())
        return errno;
    platform::removeStalePartialFiles(directory_.fd());
    for (int attempt = 0; attempt < uniqueNameAttempts; ++attempt) {
        std::string name = platform::partialFileName(finalName, randomSuffix());
        // O_EXCL makes the call fail with EEXIST when the name is taken, so two writers cannot
        // share a partial file. That error alone leads to another suffix; others end the attempt
        // at once.
        const int fd = ::openat(directory_.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            file_ = FileHandle(fd);
            tempName_ = std::move(name);
            finalName_ = finalName;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int PendingFile::commit(Flush flush)
{
    // Also reached by a second commit, because the first one released the descriptor.
    if (!file_.isOpen())
        return EBADF;
    int error = (flush == Flush::No || ::fsync(file_.fd()) == 0) ? 0 : errno;
    // The file is closed even after a failed fsync, and an error from close counts, since some
    // file systems report failed writes only then. The first error is the one returned.
    if (::close(file_.release()) != 0 && !error)
        error = errno;
    // Both names are in the same directory, so the rename stays within one file system, where it
    // replaces the target atomically.
    if (!error && ::renameat(directory_.fd(), tempName_.c_str(), directory_.fd(), finalName_.c_str()) != 0)
        error = errno;
    if (error) {
        discard();
        return error;
    }
    // With the name cleared, the discard in the destructor has nothing to unlink.
    tempName_.clear();
    return 0;
}

void PendingFile::discard()
{
    file_.close();
    if (!tempName_.empty() && directory_.isOpen())
        ::unlinkat(directory_.fd(), tempName_.c_str(), 0);
    tempName_.clear();
}

int createNamedScratchFile(const FileHandle& directory, FileHandle& file)
{
    platform::removeStalePartialFiles(directory.fd());
    for (int attempt = 0; attempt < uniqueNameAttempts; ++attempt) {
        const std::string name = platform::partialFileName(scratchName, randomSuffix());
        const int fd = ::openat(directory.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::unlinkat(directory.fd(), name.c_str(), 0);
            file = FileHandle(fd);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int createScratchFile(FileHandle& file)
{
    const std::string places[] = {platform::temporaryDirectory(), "."};
    // Both places are tried for an unnamed file before either is asked for a named one.
    for (const std::string& place : places) {
        FileHandle unnamed = openFile(place, O_RDWR | O_TMPFILE, 0600);
        if (unnamed.isOpen()) {
            file = std::move(unnamed);
            return 0;
        }
    }
    // Each pass below either succeeds or overwrites this value, so the caller gets the error of
    // the last place tried.
    int error = ENOENT;
    for (const std::string& place : places) {
        const FileHandle directory = openDirectory(place);
        if (!directory.isOpen()) {
            error = errno;
            continue;
        }
        if ((error = createNamedScratchFile(directory, file)) == 0)
            return 0;
    }
    return error;
}

CopyResult copyBytes(const FileHandle& from, std::uint64_t fromOffset, const FileHandle& to, std::uint64_t toOffset,
                     std::uint64_t count)
{
    CopyResult result;
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, copyChunk)));
    std::uint64_t done = 0;
    while (done < count) {
        // 150000 bytes are copied as 65536, 65536 and 18928. With a count of 0 the buffer is empty
        // and the loop does not run.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, buffer.size()));
        std::size_t got = 0;
        if ((result.readError = from.readAt(fromOffset + done, buffer.data(), want, got)) != 0)
            return result;
        if (got < want) {
            result.readError = EIO; // the source ended before `count` bytes
            return result;
        }
        // Pieces are copied front to back. If both handles refer to one file and the ranges
        // overlap, data may only move toward the start; moving it up could overwrite bytes not yet
        // read.
        if ((result.writeError = to.writeAt(toOffset + done, buffer.data(), got)) != 0)
            return result;
        done += got;
    }
    return result;
}

} // namespace libraxis::lcp
