#pragma once
// File access for the package archive: descriptors with positioned reads and
// writes, files that replace their target only when complete, and the
// unnamed scratch file that holds a member while it is compressed.
//
// Results are the system's error numbers (errno), 0 for success; the archive
// class turns them into its error codes.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace libraxis::lcp {

// An open file descriptor, closed with the object.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { close(); }
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int release();
    void close();

    // Reads `size` bytes at `offset`; `got` is smaller only at the end of the file.
    int readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) const;
    int writeAt(std::uint64_t offset, const char* data, std::size_t size) const;
    int size(std::uint64_t& bytes) const;
    int truncate(std::uint64_t bytes) const;

private:
    int fd_ = -1;
};

// open(2) with O_CLOEXEC; the handle is closed and errno set on failure.
FileHandle openFile(const std::string& path, int flags, mode_t mode = 0666);

// Splits a native path into its directory (".", when it has none) and the last
// component.
void splitNativePath(const std::string& path, std::string& directory, std::string& name);

// Opens a directory for use with the *at functions.
FileHandle openDirectory(const std::string& path);

// A new file in a directory that takes its final name only when complete:
// `commit` renames it over the final name in one step, so readers see either
// the old file or the whole new one. A file that is not committed is removed.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates a file under a partial-file name for `finalName` in `directory`
    // (see platform/PartialFiles.h), with `mode` as the process's file
    // creation mask allows. Partial files that killed writers left in the
    // directory are removed first.
    int create(const FileHandle& directory, const std::string& finalName, mode_t mode);
    FileHandle& file() { return file_; }
    // `flush` first writes the data to disk, so that even a crash right after
    // the rename cannot leave an empty file under the final name. Files that can
    // be made again (extracted members) skip it: it costs a disk round trip each.
    enum class Flush { ToDisk, No };
    int commit(Flush flush = Flush::ToDisk);
    void discard();

private:
    FileHandle directory_; // a duplicate of the caller's, so the file outlives it safely
    std::string tempName_;
    std::string finalName_;
    FileHandle file_;
};

// A scratch file that no name refers to, so that nothing is left behind
// however the process ends: an unnamed file (O_TMPFILE) in the temporary
// directory, or in the current directory when that fails; where the file
// system has no unnamed files, a named one (createNamedScratchFile).
int createScratchFile(FileHandle& file);

// A scratch file in `directory` under a partial-file name (see
// platform/PartialFiles.h), unlinked as soon as it is open. A process killed
// between the two steps leaves a file the next call recognises and removes,
// together with every other partial file of an ended writer there.
int createNamedScratchFile(const FileHandle& directory, FileHandle& file);

// Copies `count` bytes between two files at the given offsets.
struct CopyResult {
    int readError = 0;   // errno, or EIO when the source ends early
    int writeError = 0;
    bool ok() const { return readError == 0 && writeError == 0; }
};
CopyResult copyBytes(const FileHandle& from, std::uint64_t fromOffset, const FileHandle& to, std::uint64_t toOffset,
                     std::uint64_t count);

} // namespace libraxis::lcp
