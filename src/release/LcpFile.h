#pragma once
// Compressed package archives (.lcp): single files that hold up to 2000
// members, each compressed on its own with the DCL implode codec. Packages and
// parts of the library are delivered in them; opening an item extracts single
// members, the package workflows extract all members but one, and copying a
// bookshelf creates an archive and adds files to it.
//
// Layout and name rules: release/LcpFormat.h; the decisions behind this class:
// docs/files/package-archives.md.
//
// Every operation returns an error code, 0 for success, and never shows a
// message. Paths are stored paths (`\` or `/`, drive prefixes mapped through
// the drive table, names in any case; see platform/NativePath.h); member names
// are stored with `\`.

#include "common/ErrorCodes.h"
#include "release/LcpFormat.h"
#include "release/LcpIo.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

class LXSCompressedFile {
public:
    LXSCompressedFile();
    ~LXSCompressedFile();
    LXSCompressedFile(const LXSCompressedFile&) = delete;
    LXSCompressedFile& operator=(const LXSCompressedFile&) = delete;

    // Opens an existing archive, read-only when `readOnly` is not 0, and reads
    // its header and directory. An archive whose members overlap, lie outside
    // the data area, claim sizes their data cannot produce, share a name or
    // carry a name that cannot be stored is refused as damaged (701). On
    // failure the archive is closed; the records read before the error stay
    // in members().
    ErrorCodes Open(const char* path, int readOnly);
    // Creates (or empties) an archive, writable. Nothing is written before the
    // first member is added: an archive closed without members is an empty file.
    ErrorCodes Create(const char* path);
    ErrorCodes Close();

    // Compresses the file and appends it as the last member. A name that
    // holds a line break, ends in a separator or lands on the file of a member
    // already there is refused (702) before anything is written. On failure
    // the archive's header and directory are as they were.
    ErrorCodes AddFile(const char* path, int keepPath);

    // Extracts the first member of that name (any case). With `destinationIsFile`
    // the member is written to `destination` itself; otherwise below the
    // directory `destination` (the current directory when there is none).
    ErrorCodes ExtractFile(const char* name, const char* destination, int destinationIsFile);
    // Every member in directory order, stopping at the first error.
    ErrorCodes ExtractAllFiles(const char* directory);
    // Every member except those named `exceptName` (any case).
    ErrorCodes ExtractAllFilesExcept(const char* directory, const char* exceptName);

    // `found` is 1 when a member of that name (any case) exists; 704 when no
    // archive is open.
    ErrorCodes FindFile(const char* name, int& found);

    // Removes the first member of that name. The archive is rebuilt into a new
    // file beside it that replaces it in one step, so a failed or interrupted
    // rebuild leaves the archive as it was.
    ErrorCodes DeleteFile(const char* name);

    // The member list, printed only while an archive is open.
    void ViewFiles(std::ostream& out = std::cout) const;
    void DetailedViewFiles(std::ostream& out = std::cout) const;

    // Writes the list file of the members to `path` (or "List.lst" in the
    // current directory when `path` cannot be written); a message goes to
    // `messages` when neither can.
    void BuildListFile(const char* path, std::ostream& messages = std::cout) const;

    bool isOpen() const { return archive_.isOpen(); }
    const ArchiveHeader& header() const { return header_; }
    const std::vector<FileInfo>& members() const { return members_; }
    // The archive path after the name rule of Open or Create.
    const std::string& path() const { return path_; }

private:
    enum class Access { ReadOnly, ReadWrite };

    ErrorCodes openArchive(std::string_view path, Access access, bool create);
    ErrorCodes ReadArchiveHeader();
    ErrorCodes ReadFileInfo();
    // Refuses, as a damaged archive, a directory whose members cannot be
    // trusted (see release/LcpIntegrity.h).
    ErrorCodes checkDirectory() const;
    ErrorCodes WriteArchiveHeader(const lcp::FileHandle& stream, const ArchiveHeader& header) const;
    ErrorCodes WriteFileInfo(const lcp::FileHandle& stream, std::uint64_t offset,
                             const std::vector<FileInfo>& members) const;
    ErrorCodes CompressFile(const lcp::FileHandle& source, const lcp::FileHandle& target, FileInfo& info) const;
    ErrorCodes AppendFile(const lcp::FileHandle& source, std::uint32_t offset, std::uint32_t count) const;
    ErrorCodes Extract(const FileInfo& record, const char* destination, int destinationIsFile) const;
    ErrorCodes extractInto(const FileInfo& record, lcp::FileHandle& target) const;
    ErrorCodes extractMembers(const char* directory, const char* exceptName) const;
    ErrorCodes FileSize(std::uint64_t& size) const;
    // Puts the header and directory of the last successful state back after a
    // failed AddFile, and cuts off what the attempt appended.
    void restoreAfterFailedAdd(std::uint64_t originalSize) const;
    const FileInfo* findMember(std::string_view name) const;
    // True when a member would be extracted to the same file as `name`.
    bool landsOnAMember(std::string_view name) const;
    void printSizeLine(std::ostream& out, const FileInfo& member) const;

    ArchiveHeader header_;
    std::vector<FileInfo> members_; // in directory order; at most lcp::maxEntries
    std::string path_;              // as given, after the name rule
    std::string nativePath_;
    lcp::FileHandle archive_;
    Access access_ = Access::ReadOnly;
};

// Adds every file that matches the wildcard pattern (`*` and `?`, any case, in
// its last component) with its path kept, descending into every matching
// subdirectory whose name does not begin with "."; names are taken in sorted
// order and symbolic links to directories are not followed. Prints
// "File %s added\n" or "Error adding file %s, reason %d\n" for each file.
// Returns 0 when every file was added, else the code of the last failure.
ErrorCodes Recurse(LXSCompressedFile& archive, const std::string& pattern, std::ostream& out = std::cout);

} // namespace libraxis
