#include "platform/FileSystem.h"

#include "platform/PartialFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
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
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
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

bool isWrittenThrough(mode_t type) { return S_ISCHR(type) || S_ISFIFO(type); }

// Writes what `fill` writes straight into an existing character device or
// FIFO: there is nothing to rename over, and replacing it with a regular file
// would break what the device is for (`/dev/stdout`, a pipe to a reader).
template <typename Fill>
int writeThrough(const std::string& path, Fill fill)
{
    FileDescriptor out(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (out.get() < 0)
        return errno;
    struct stat info;
    if (::fstat(out.get(), &info) != 0)
        return errno;
    if (!isWrittenThrough(info.st_mode))
        return EAGAIN; // replaced by something else since it was looked at; nothing written
    int error = fill(out.get());
    if (::close(out.release()) != 0 && !error)
        error = errno;
    return error;
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int readLink(const std::string& path, std::string& target)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0)
        return errno;
    if (static_cast<std::size_t>(length) >= buffer.size())
        return ENAMETOOLONG;
    target.assign(buffer.data(), static_cast<std::size_t>(length));
    return 0;
}

// Where a whole-file write goes: the path after its symbolic links, and
// whether what stands there is replaced or written through.
struct OutputTarget {
    std::string path;
    bool writeThrough = false;
};

// The kernel's own limit on links followed in one lookup.
constexpr int maxLinksFollowed = 40;

// The name at the end of a path's chain of symbolic links, found by reading
// each link: the name a replacement is renamed to (or a new file created as).
int finalName(const std::string& path, std::string& name)
{
    std::string current = path;
    for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
        struct stat info;
        const bool exists = ::lstat(current.c_str(), &info) == 0;
        if (!exists && errno != ENOENT)
            return errno;
        if (!exists || !S_ISLNK(info.st_mode)) {
            name = current;
            return 0;
        }
        std::string link;
        if (int error = readLink(current, link))
            return error;
        current = !link.empty() && link.front() == '/' ? link : directoryOf(current) + link;
    }
    return ELOOP;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Decides by what the path leads to (stat follows every link, also the
// kernel's own links of /proc such as /dev/stdout, whose text names no file).
int resolveOutputTarget(const std::string& path, OutputTarget& target)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return errno;
        target.writeThrough = false; // a new file (a dangling link's target is created)
        return finalName(path, target.path);
    }
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (isWrittenThrough(info.st_mode)) {
        target = {path, true}; // opening the path itself follows every kind of link
        return 0;
    }
    if (!S_ISREG(info.st_mode))
        return EINVAL; // a socket or a block device
    target.writeThrough = false;
    if (int error = finalName(path, target.path))
        return error;
    // A link whose text does not lead to the file it opens (a /proc link to a
    // deleted file, or the chain changed meanwhile) has no name to rename to.
    struct stat named;
    if (::stat(target.path.c_str(), &named) != 0 || !sameFile(info, named))
        return EINVAL;
    return 0;
}

// Writes what `fill` writes to the output path by the rule of FileSystem.h;
// a replaced file gets `modeFor(its current permissions or -1 when new)`.
template <typename Mode, typename Fill>
int writeOutput(const std::string& path, Mode modeFor, Fill fill)
{
    OutputTarget target;
    if (int error = resolveOutputTarget(path, target))
        return error;
    if (target.writeThrough)
        return writeThrough(target.path, fill);
    struct stat info;
    const bool exists = ::stat(target.path.c_str(), &info) == 0;
    return replaceFile(target.path, modeFor(exists ? std::optional<mode_t>(info.st_mode & 07777) : std::nullopt), fill);
}

// Opens a regular file for reading. Anything else is refused before it is
// opened (a device may act on being opened), and a FIFO swapped in meanwhile
// is opened without waiting for a writer and refused then.
int openRegularFile(const std::string& path, FileDescriptor& in, struct stat& info)
{
    if (::stat(path.c_str(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    FileDescriptor opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (opened.get() < 0)
        return errno;
    if (::fstat(opened.get(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    const int flags = ::fcntl(opened.get(), F_GETFL);
    if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    in = std::move(opened);
    return 0;
}

} // namespace

int SystemFileSystem::copyFile(const std::string& source, const std::string& destination)
{
    FileDescriptor in(-1);
    struct stat info;
    if (int error = openRegularFile(source, in, info))
        return error;
    const mode_t mode = (info.st_mode & 0777) | S_IWUSR;
    return writeOutput(destination, [mode](std::optional<mode_t>) { return mode; },
                       [&in](int out) { return copyContents(in.get(), out); });
}

int SystemFileSystem::writeFileAtomically(const std::string& path, std::string_view bytes)
{
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    const auto keepOrDefault = [](std::optional<mode_t> current) {
        return current ? *current : mode_t(0666 & ~currentUmask());
    };
    return writeOutput(path, keepOrDefault, [bytes](int out) { return writeAll(out, bytes.data(), bytes.size()); });
}

int SystemFileSystem::writeFileWithPermissions(const std::string& path, std::string_view bytes, unsigned permissions)
{
    const mode_t mode = static_cast<mode_t>(permissions & 07777);
    return writeOutput(path, [mode](std::optional<mode_t>) { return mode; },
                       [bytes](int out) { return writeAll(out, bytes.data(), bytes.size()); });
}

namespace {

// Opens a regular file for reading it whole; EFBIG when it is already larger than the limit.
int openWithinLimit(const std::string& path, FileDescriptor& in, struct stat& info, std::size_t maxBytes)
{
    if (int error = openRegularFile(path, in, info))
        return error;
    return static_cast<std::uintmax_t>(info.st_size) > maxBytes ? EFBIG : 0;
}

} // namespace

int readWholeFile(const std::string& path, std::string& content, std::size_t maxBytes)
{
    content.clear();
    FileReadStream in;
    if (int error = in.open(path, maxBytes))
        return error;
    content.reserve(in.sizeWhenOpened());
    char buffer[1 << 16];
    for (;;) {
        const long got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            content.clear();
            return in.error();
        }
        if (got == 0)
            return 0;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

FileReadStream::~FileReadStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FileReadStream::open(const std::string& path, std::size_t maxBytes)
{
    FileDescriptor in(-1);
    struct stat info;
    if (int error = openWithinLimit(path, in, info, maxBytes))
        return error;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = in.release();
    sizeWhenOpened_ = static_cast<std::size_t>(info.st_size);
    maxBytes_ = maxBytes;
    readSoFar_ = 0;
    error_ = 0;
    return 0;
}

long FileReadStream::read(char* buffer, std::size_t size)
{
    if (error_ != 0 || fd_ < 0) {
        error_ = error_ != 0 ? error_ : EBADF;
        return -1;
    }
    // Never more than one byte past the limit: a file that grows while it
    // is read is refused as soon as it passes it.
    // (A limit as large as size_t can hold leaves room enough without the byte.)
    const std::size_t left = maxBytes_ - readSoFar_;
    const std::size_t room = left == static_cast<std::size_t>(-1) ? left : left + 1;
    const std::size_t wanted = size < room ? size : room;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error_ = errno;
            return -1;
        }
        readSoFar_ += static_cast<std::size_t>(got);
        if (readSoFar_ > maxBytes_) {
            error_ = EFBIG;
            return -1;
        }
        return static_cast<long>(got);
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

namespace {

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::directory;
    if (S_ISLNK(mode))
        return FileKind::symbolicLink;
    return FileKind::other;
}

FileStatus statusFrom(int result, const struct stat& info)
{
    FileStatus status;
    if (result != 0) {
        // A path that names nothing is a plain answer, not an error.
        status.error = errno == ENOENT || errno == ENOTDIR ? 0 : errno;
        return status;
    }
    status.kind = kindOf(info.st_mode);
    status.device = static_cast<unsigned long long>(info.st_dev);
    status.inode = static_cast<unsigned long long>(info.st_ino);
    status.size = static_cast<long long>(info.st_size);
    status.modifiedNanoseconds =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + static_cast<long long>(info.st_mtim.tv_nsec);
    return status;
}

} // namespace

FileStatus SystemFileSystem::status(const std::string& path)
{
    struct stat info {};
    const int result = ::stat(path.c_str(), &info);
    return statusFrom(result, info);
}

FileStatus SystemFileSystem::linkStatus(const std::string& path)
{
    struct stat info {};
    const int result = ::lstat(path.c_str(), &info);
    return statusFrom(result, info);
}

int SystemFileSystem::rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int SystemFileSystem::removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int SystemFileSystem::removeTree(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return error.value();
}

int SystemFileSystem::makeDirectories(const std::string& path)
{
    if (path.empty())
        return 0; // the working directory
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error.value();
}

int SystemFileSystem::listDirectory(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    DIR* directory = ::opendir(path.c_str());
    if (!directory)
        return errno;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry) {
            error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(directory);
    if (error)
        names.clear();
    return error;
}

namespace {

int walkBelow(const std::string& directory, const std::string& relative,
              const std::function<void(const TreeEntry&)>& visit, std::string& failedAt)
{
    std::vector<std::string> names;
    if (int error = fileSystem().listDirectory(directory, names)) {
        failedAt = relative.empty() ? "." : relative;
        return error;
    }
    const std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + '/';
    for (const std::string& name : names) {
        TreeEntry entry{prefix + name, relative.empty() ? name : relative + '/' + name, FileKind::missing};
        entry.kind = fileSystem().linkStatus(entry.path).kind;
        visit(entry);
        if (entry.kind == FileKind::directory)
            if (int error = walkBelow(entry.path, entry.relative, visit, failedAt))
                return error;
    }
    return 0;
}

} // namespace

int walkTree(const std::string& root, const std::function<void(const TreeEntry&)>& visit, std::string& failedAt)
{
    failedAt.clear();
    return walkBelow(root, {}, visit, failedAt);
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

FileStamp fileStamp(const std::string& path)
{
    FileStamp stamp;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<unsigned long long>(info.st_dev);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    stamp.size = static_cast<long long>(info.st_size);
    stamp.modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

std::string temporaryDirectory()
{
    // Qt gives an empty path when TMPDIR names a directory that does not
    // exist; "/" + name would then put temporary files into the root.
    std::string dir = QDir::tempPath().toStdString();
    struct stat info;
    if (dir.empty() || ::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        dir = "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::string documentsDirectory()
{
    const std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    struct stat info;
    if (!documents.empty() && ::stat(documents.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return documents;
    return QDir::homePath().toStdString();
}

} // namespace libraxis::platform
