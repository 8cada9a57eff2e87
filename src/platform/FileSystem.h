#pragma once
// The file operations the program needs from the system, on native paths.
// Results are 0 for success or the system's error number (errno), as the
// program reports them. Behind an interface so that tests can make a copy or
// a directory creation fail.

#include <string>
#include <string_view>

namespace libraxis::platform {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Copies a regular file, replacing the destination; the copy is written
    // beside the destination and renamed over it, so a failed copy leaves an
    // earlier destination whole.
    virtual int copyFile(const std::string& source, const std::string& destination) = 0;
    virtual int makeDirectory(const std::string& path) = 0;
    // Read-only removes every write permission; writable restores the owner's.
    virtual int setReadOnly(const std::string& path, bool readOnly) = 0;
    // Replaces the file with `bytes`: written to a temporary file beside it,
    // flushed to disk and renamed over it, so a failed write leaves the
    // previous file whole.
    virtual int writeFileAtomically(const std::string& path, std::string_view bytes) = 0;
};

// The whole content of a file; the error number when it cannot be read.
int readWholeFile(const std::string& path, std::string& content);

class SystemFileSystem final : public FileSystem {
public:
    int copyFile(const std::string& source, const std::string& destination) override;
    int makeDirectory(const std::string& path) override;
    int setReadOnly(const std::string& path, bool readOnly) override;
    int writeFileAtomically(const std::string& path, std::string_view bytes) override;
};

// The process-wide file system; tests replace it (nullptr restores it).
FileSystem& fileSystem();
void setFileSystem(FileSystem* fs);

// The directory for temporary files, ending with `/`.
std::string temporaryDirectory();

} // namespace libraxis::platform
