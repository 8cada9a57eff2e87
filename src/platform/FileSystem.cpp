#include "platform/FileSystem.h"

#include "platform/PartialFiles.h"

#include <QDir>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace libraxis::platform {
namespace {

std::atomic<FileSystem*> overrideFs{nullptr};

// The process's file creation mask, read without changing it (setting it to
// read it would race with other threads creating files).
mode_t currentUmask()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    mode_t mask = 022;
    if (!status)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { int fd = fd_; fd_ = -1; return fd; }
private:
    int fd_;
};

int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int copyContents(int from, int to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (int error = writeAll(to, buffer.data(), static_cast<std::size_t>(got)))
            return error;
    }
}

// Replaces `path` with what `fill` writes to a temporary file beside it: the
// file gets `mode`, is flushed to disk and renamed over `path`, so a failure
// at any step leaves the previous file whole (and no temporary file behind).
template <typename Fill>
int replaceFile(const std::string& path, mode_t mode, Fill fill)
{
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    removeStalePartialFiles(directory.empty() ? std::string(".") : directory);
    std::string temp = directory + partialFileName(path.substr(slash == std::string::npos ? 0 : slash + 1), "XXXXXX");
    FileDescriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return errno;
    int error = fill(out.get());
    if (!error && ::fchmod(out.get(), mode) != 0)
        error = errno;
    if (!error && ::fsync(out.get()) != 0)
        error = errno;
    if (::close(out.release()) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(temp.c_str());
    return error;
}

} // namespace

int SystemFileSystem::copyFile(const std::string& source, const std::string& destination)
{
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return errno;
    struct stat info;
    if (::fstat(in.get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EISDIR;
    return replaceFile(destination, (info.st_mode & 0777) | S_IWUSR,
                       [&in](int out) { return copyContents(in.get(), out); });
}

int SystemFileSystem::writeFileAtomically(const std::string& path, std::string_view bytes)
{
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat info;
    const mode_t mode = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : mode_t(0666 & ~currentUmask());
    return replaceFile(path, mode, [bytes](int out) { return writeAll(out, bytes.data(), bytes.size()); });
}

int readWholeFile(const std::string& path, std::string& content)
{
    FileDescriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return errno;
    struct stat info;
    if (::fstat(in.get(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    content.clear();
    if (info.st_size > 0)
        content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

int SystemFileSystem::makeDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int SystemFileSystem::setReadOnly(const std::string& path, bool readOnly)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return errno;
    mode_t mode = info.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

FileSystem& fileSystem()
{
    static SystemFileSystem systemFs;
    FileSystem* fs = overrideFs.load();
    return fs ? *fs : systemFs;
}

void setFileSystem(FileSystem* fs)
{
    overrideFs.store(fs);
}

std::string temporaryDirectory()
{
    std::string dir = QDir::tempPath().toStdString();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace libraxis::platform
