#pragma once
// The file operations the program needs from the system, on native paths.
// Results are 0 for success or the system's error number (errno), as the
// program reports them. Behind an interface so that tests can make a copy or
// a directory creation fail.
//
// Every write of a whole file follows one rule for what already stands at the
// output path: a regular file (or nothing) is replaced atomically; a symbolic
// link is followed and its final target is replaced (the link stays a link); a
// character device or a FIFO is written through, opened and written in place
// (so `/dev/stdout` stays a device); a directory, a socket or a block device is
// refused (EISDIR for a directory, EINVAL for the others). A block device is
// refused rather than written through: it holds a file system or a disk
// label, never one of the program's files.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis::platform {

// What stands at a path.
enum class FileKind { missing, regular, directory, symbolicLink, other };

struct FileStatus {
    FileKind kind = FileKind::missing;
    // Why nothing is known of the path (EACCES, ELOOP, ...); 0 when it was
    // asked, also for a path that names nothing.
    int error = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNanoseconds = 0; // since 1970-01-01 UTC
    bool exists() const { return kind != FileKind::missing; }
    bool isRegularFile() const { return kind == FileKind::regular; }
    bool isDirectory() const { return kind == FileKind::directory; }
    // The same file or directory (device and inode), both existing.
    bool sameFileAs(const FileStatus& other) const
    {
        return exists() && other.exists() && device == other.device && inode == other.inode;
    }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Copies a regular file to the destination; a regular destination gets
    // the copy written beside it and renamed over it, so a failed copy leaves
    // an earlier destination whole.
    virtual int copyFile(const std::string& source, const std::string& destination) = 0;
    virtual int makeDirectory(const std::string& path) = 0;
    // Read-only removes every write permission; writable restores the owner's.
    virtual int setReadOnly(const std::string& path, bool readOnly) = 0;
    // Replaces the file with `bytes`: written to a temporary file beside it,
    // flushed to disk and renamed over it, so a failed write leaves the
    // previous file whole. The file keeps its permissions; a new one gets the
    // usual ones.
    virtual int writeFileAtomically(const std::string& path, std::string_view bytes) = 0;
    // As writeFileAtomically, the file getting `permissions` (chmod bits).
    virtual int writeFileWithPermissions(const std::string& path, std::string_view bytes, unsigned permissions) = 0;

    // What the path leads to, symbolic links followed.
    virtual FileStatus status(const std::string& path) = 0;
    // What stands at the path itself: a symbolic link is reported as one.
    virtual FileStatus linkStatus(const std::string& path) = 0;
    // Renames in one step (rename(2)): EXDEV across file systems.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // Removes a file or a symbolic link (never what it leads to, never a
    // directory): ENOENT when there is none.
    virtual int removeFile(const std::string& path) = 0;
    // Removes a directory with everything in it (symbolic links in it are
    // removed, not followed), or a file; 0 when there is nothing there.
    virtual int removeTree(const std::string& path) = 0;
    // Makes the directory and the missing ones above it; 0 when it already
    // is a directory.
    virtual int makeDirectories(const std::string& path) = 0;
    // The names in a directory (without "." and ".."), in the order the
    // system lists them; `names` is empty when the error number is returned.
    virtual int listDirectory(const std::string& path, std::vector<std::string>& names) = 0;
};

// One thing found by walkTree.
struct TreeEntry {
    std::string path;     // the root's path followed by the relative one
    std::string relative; // below the root, with `/` separators
    FileKind kind;        // symbolic links not followed
};

// Visits everything below `root` (not the root itself) through fileSystem():
// depth first, each directory's entries in the order the system lists them,
// the entries of a directory right after the directory. Symbolic links are
// not followed into directories. 0, or the error number of the first
// directory that cannot be listed; the walk stops there and `failedAt` says
// which (relative to the root, "." for the root itself).
int walkTree(const std::string& root, const std::function<void(const TreeEntry&)>& visit, std::string& failedAt);

// The whole content of a regular file of at most `maxBytes` bytes; the error
// number when it cannot be read. Anything else is refused without waiting for
// data: a FIFO, a device or a socket (EINVAL), a directory (EISDIR), a file
// larger than `maxBytes` (EFBIG, also when it grows past it while being read).
int readWholeFile(const std::string& path, std::string& content, std::size_t maxBytes);

// A regular file read a piece at a time, with readWholeFile's refusals:
// `open` refuses what readWholeFile refuses, and a file that grows past the
// limit while it is read fails with EFBIG.
class FileReadStream {
public:
    FileReadStream() = default;
    ~FileReadStream();
    FileReadStream(const FileReadStream&) = delete;
    FileReadStream& operator=(const FileReadStream&) = delete;

    // 0, or the error number.
    int open(const std::string& path, std::size_t maxBytes);
    // Up to `size` bytes into `buffer`: how many were read, 0 at the end,
    // -1 on an error (error() says which; every later read fails too).
    long read(char* buffer, std::size_t size);
    int error() const { return error_; }
    // The size the file had when it was opened (0 for files whose size the
    // system does not know, as those of /proc).
    std::size_t sizeWhenOpened() const { return sizeWhenOpened_; }

private:
    int fd_ = -1;
    std::size_t sizeWhenOpened_ = 0;
    std::size_t maxBytes_ = 0;
    std::size_t readSoFar_ = 0;
    int error_ = 0;
};

// The system's file operations. Fakes in the tests derive from it and
// change only the calls they are about.
class SystemFileSystem : public FileSystem {
public:
    int copyFile(const std::string& source, const std::string& destination) override;
    int makeDirectory(const std::string& path) override;
    int setReadOnly(const std::string& path, bool readOnly) override;
    int writeFileAtomically(const std::string& path, std::string_view bytes) override;
    int writeFileWithPermissions(const std::string& path, std::string_view bytes, unsigned permissions) override;
    FileStatus status(const std::string& path) override;
    FileStatus linkStatus(const std::string& path) override;
    int rename(const std::string& from, const std::string& to) override;
    int removeFile(const std::string& path) override;
    int removeTree(const std::string& path) override;
    int makeDirectories(const std::string& path) override;
    int listDirectory(const std::string& path, std::vector<std::string>& names) override;
};

// The process-wide file system; tests replace it (nullptr restores it).
FileSystem& fileSystem();
void setFileSystem(FileSystem* fs);

// What tells one version of a file from another without reading it: the
// file (device and inode: an atomic save gives a new one), its size and the
// time of its last change. Another process's save of the file changes it.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const std::string& path);

// The directory for temporary files, ending with `/`.
std::string temporaryDirectory();

// The user's documents folder (the desktop's, as XDG user-dirs names it);
// the home directory when that folder does not exist. Without a trailing `/`.
std::string documentsDirectory();

} // namespace libraxis::platform
