/*
 * Keeps a package archive in step with its in-memory copy: a header at offset 0, then the members'
 * data, then the directory of records. Opening reads the header, uses its count and offset to read
 * the directory, and checks the two together; extraction, searching, adding and deleting then work
 * from header_ and members_. Adding writes new data where the directory stood and puts a longer
 * directory behind it, while deleting builds a second file and renames it into place. In both
 * cases header_ changes after the disk has been written, so it describes the last successful
 * state. Compression and decompression run through callbacks that tie the codec to source and
 * target objects, whose counts and checksums supply or verify the record.
 */
#include "release/LcpFile.h"

#include "text/CaseInsensitive.h"
#include "common/FileUtil.h"
#include "platform/NativePath.h"
#include "release/DclCodec.h"
#include "release/LcpIntegrity.h"
#include "release/LcpTarget.h"
#include "release/LcpTransfer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>

namespace libraxis {
namespace {

// O_NONBLOCK only keeps open(2) from waiting on a FIFO named as an archive or
// source; it changes nothing for the regular files that are accepted.
constexpr int openFlags = O_NONBLOCK;

bool isRegularFile(const lcp::FileHandle& file, struct stat& info)
{
    // Asks the open descriptor rather than the path, so the file examined is the one later read or
    // written. The mode is looked at only when fstat has filled `info`.
    return ::fstat(file.fd(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint32_t clampTime(std::int64_t seconds)
{
    // Clamps before narrowing: a time of -5 (before 1970) becomes 0, where a plain cast would give
    // 4294967291.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds, 0, lcp::largestOffset));
}

// Creates every missing directory of a stored directory path.
bool VerifyOrCreateDirectory(std::string_view directory)
{
    // An empty path counts as already present, so nothing is created for it.
    return directory.empty() || CreateDirectoryPath(directory) == 0;
}

// The real location of the archive, so that a rebuild replaces the file a
// symbolic link points to rather than the link.
std::string resolvedPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // If the path cannot be resolved, it is used as given.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

} // namespace

LXSCompressedFile::LXSCompressedFile() : header_(ArchiveHeader::empty()) {}

LXSCompressedFile::~LXSCompressedFile() = default;

ErrorCodes LXSCompressedFile::Open(const char* path, int readOnly)
{
    // Returns before openArchive, so a null or empty path leaves an archive that is already open
    // untouched.
    if (!path || !*path)
        return LcpNotFoundError;
    try {
        return openArchive(archiveNameForOpen(path), readOnly ? Access::ReadOnly : Access::ReadWrite, false);
    } catch (const std::bad_alloc&) {
        // Memory can run out after archive_ has been assigned, while the records are read; closing
        // it keeps isOpen() from reporting a half-loaded archive.
        archive_.close();
        return OutOfMemory;
    }
}

ErrorCodes LXSCompressedFile::Create(const char* path)
{
    if (!path || !*path)
        return LcpNotFoundError;
    return openArchive(archiveNameForCreate(path), Access::ReadWrite, true);
}

ErrorCodes LXSCompressedFile::Close()
{
    // Releases the file alone. Nothing is waiting to be written, since AddFile and DeleteFile
    // finish their writes before returning, and header_, members_ and path_ stay readable until
    // the next open.
    archive_.close();
    return NoError;
}

ErrorCodes LXSCompressedFile::openArchive(std::string_view path, Access access, bool create)
{
    // The old state is dropped before anything can fail, so a failed open does not show the
    // previous archive's header or members.
    Close();
    header_ = ArchiveHeader::empty();
    members_.clear();
    path_ = std::string(path);
    if (path_.size() > lcp::longestArchivePath)
        return LcpReadError;
    nativePath_ = platform::toNativePath(path_);
    if (nativePath_.empty())
        return LcpReadError;

    // Write access uses O_RDWR because extraction and the copying in DeleteFile read through this
    // same handle.
    const int flags = create ? (O_RDWR | O_CREAT | O_TRUNC) : (access == Access::ReadOnly ? O_RDONLY : O_RDWR);
    lcp::FileHandle file = lcp::openFile(nativePath_, flags | openFlags);
    struct stat info;
    if (!file.isOpen() || !isRegularFile(file, info))
        return LcpReadError;
    // Taken over only after the checks; until here a refused file leaves the object closed.
    archive_ = std::move(file);
    access_ = access;
    // A new file has no header to read. The empty one set above serves in memory until the first
    // AddFile writes a header to disk.
    if (create)
        return NoError;

    // The order matters: the header tells where the directory lies and how many records it has,
    // and the check needs both. The first error ends the chain and closes the archive.
    ErrorCodes result = ReadArchiveHeader();
    if (result == NoError)
        result = ReadFileInfo();
    if (result == NoError)
        result = checkDirectory();
    if (result != NoError)
        archive_.close();
    return result;
}

ErrorCodes LXSCompressedFile::checkDirectory() const
{
    std::uint64_t size = 0;
    if (FileSize(size) != NoError)
        return LcpReadError;
    return lcp::directoryDamage(header_, members_, size) == lcp::Damage::None ? NoError : LcpReadError;
}

ErrorCodes LXSCompressedFile::ReadArchiveHeader()
{
    HeaderBytes bytes{};
    std::size_t got = 0;
    if (archive_.readAt(0, bytes.data(), bytes.size(), got) != 0)
        return LcpReadError;
    // A short read is told apart from a failed one. A file with fewer bytes than a header, such as
    // an archive created and closed without members, ends here.
    if (got < bytes.size())
        return UnexpectedEndOfFile;
    header_ = decodeHeader(bytes);
    if (!header_.hasSignature())
        return LcpSignatureError;
    // Checked before the directory is read: records read from inside the
    // header would be nonsense, and a later add would write over it.
    if (lcp::headerDamage(header_) != lcp::Damage::None)
        return LcpReadError;
    return NoError;
}

ErrorCodes LXSCompressedFile::ReadFileInfo()
{
    // Tested before the reserve below, so a damaged count cannot ask for a huge allocation.
    if (header_.entryCount > lcp::maxEntries)
        return LcpReadError;
    members_.reserve(header_.entryCount);
    for (std::uint32_t i = 0; i < header_.entryCount; ++i) {
        FileInfoBytes bytes{};
        std::size_t got = 0;
        // Computed in 64 bits, so an offset near the 32-bit limit does not wrap. Record 2 starts
        // two record sizes behind fileInfoOffset.
        const std::uint64_t at = header_.fileInfoOffset + std::uint64_t{i} * lcp::fileInfoSize;
        if (archive_.readAt(at, bytes.data(), bytes.size(), got) != 0)
            return LcpReadError;
        if (got < bytes.size())
            return UnexpectedEndOfFile;
        members_.push_back(decodeFileInfo(bytes));
    }
    return NoError;
}

ErrorCodes LXSCompressedFile::WriteArchiveHeader(const lcp::FileHandle& stream, const ArchiveHeader& header) const
{
    // Takes the header as a parameter because AddFile and DeleteFile write one that header_ does
    // not hold yet.
    const HeaderBytes bytes = encodeHeader(header);
    return stream.writeAt(0, bytes.data(), bytes.size()) == 0 ? NoError : LcpWriteError;
}

ErrorCodes LXSCompressedFile::WriteFileInfo(const lcp::FileHandle& stream, std::uint64_t offset,
                                            const std::vector<FileInfo>& members) const
{
    // The records are joined in memory first, so the directory goes out in a single write.
    std::string directory;
    directory.reserve(members.size() * lcp::fileInfoSize);
    for (const FileInfo& member : members) {
        const FileInfoBytes bytes = encodeFileInfo(member);
        directory.append(bytes.data(), bytes.size());
    }
    return stream.writeAt(offset, directory.data(), directory.size()) == 0 ? NoError : LcpWriteError;
}

ErrorCodes LXSCompressedFile::FileSize(std::uint64_t& size) const
{
    return archive_.size(size) == 0 ? NoError : LcpReadError;
}

const FileInfo* LXSCompressedFile::findMember(std::string_view name) const
{
    // A linear search in which the first match wins. The pointer refers into members_ and becomes
    // invalid when that vector is changed or replaced.
    for (const FileInfo& member : members_)
        if (iequals(member.name, name))
            return &member;
    return nullptr;
}

bool LXSCompressedFile::landsOnAMember(std::string_view name) const
{
    // Compares place keys instead of spellings, so two names that differ as text still clash when
    // their keys are equal.
    const std::string key = lcp::memberPlaceKey(name);
    return std::any_of(members_.begin(), members_.end(),
                       [&key](const FileInfo& member) { return lcp::memberPlaceKey(member.name) == key; });
}

// ---------------------------------------------------------------- adding

ErrorCodes LXSCompressedFile::AddFile(const char* path, int keepPath)
{
    if (!isOpen() || !path || !*path)
        return LcpNotFoundError;
    if (header_.entryCount >= lcp::maxEntries)
        return LcpArchiveFull;
    if (access_ == Access::ReadOnly)
        return LcpWriteError;
    try {
        FileInfo info;
        info.name = storedMemberName(path, keepPath != 0);
        // A longer name would have to be cut, and then name another file.
        if (info.name.size() > lcp::longestName)
            return LcpWriteError;
        // Open refuses an archive with such a name: adding it would damage the archive.
        if (!lcp::isStorableMemberName(info.name) || landsOnAMember(info.name))
            return LcpWriteError;

        lcp::FileHandle source = lcp::openFile(platform::toNativePath(path), O_RDONLY | openFlags);
        struct stat sourceInfo;
        if (!source.isOpen() || !isRegularFile(source, sourceInfo))
            return LcpReadError;
        // These times were read before compression starts, so reading the source does not affect
        // the access time that is recorded.
        info.modifyTime = clampTime(sourceInfo.st_mtime);
        info.accessTime = clampTime(sourceInfo.st_atime);

        // Compressing into a scratch file gives the compressed size before the archive is touched,
        // and a failure up to that point needs no repair.
        lcp::FileHandle scratch;
        if (lcp::createScratchFile(scratch) != 0)
            return LcpReadError;
        if (const ErrorCodes result = CompressFile(source, scratch, info); result != NoError)
            return result;

        // With the directory at 1000 and 250 compressed bytes, the data takes 1000 to 1249 and the
        // new directory starts at 1250. The sum is 64-bit so that the limit test sees the true
        // value.
        const std::uint64_t newDirectoryOffset = std::uint64_t{header_.fileInfoOffset} + info.compressedSize;
        if (newDirectoryOffset > lcp::largestOffset)
            return LcpWriteError; // the directory's offset would not fit its field

        std::uint64_t originalSize = 0;
        if (FileSize(originalSize) != NoError)
            return LcpReadError;

        info.offset = header_.fileInfoOffset;
        // A copy is changed, because restoreAfterFailedAdd needs the old count and offset still in
        // header_.
        ArchiveHeader header = header_;
        header.entryCount += 1;
        header.fileInfoOffset = static_cast<std::uint32_t>(newDirectoryOffset);

        // The data overwrites the directory on disk, and the header is written
        // last; until then a failure can put the previous state back.
        members_.push_back(info);
        ErrorCodes result = AppendFile(scratch, info.offset, info.compressedSize);
        if (result == NoError)
            result = WriteFileInfo(archive_, header.fileInfoOffset, members_);
        if (result == NoError)
            result = WriteArchiveHeader(archive_, header);
        if (result != NoError) {
            // The new record must go before the restore, which writes members_ back as the
            // directory.
            members_.pop_back();
            restoreAfterFailedAdd(originalSize);
            return result;
        }
        header_ = header;
        return NoError;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

ErrorCodes LXSCompressedFile::CompressFile(const lcp::FileHandle& source, const lcp::FileHandle& target,
                                           FileInfo& info) const
{
    // This size serves for an early refusal and to recognise an empty file; the sizes recorded
    // come from the counters below.
    struct stat sourceInfo;
    if (::fstat(source.fd(), &sourceInfo) != 0)
        return LcpReadError;
    if (static_cast<std::uint64_t>(sourceInfo.st_size) > lcp::largestOffset)
        return LcpWriteError; // the sizes of a member are 32-bit

    lcp::SourceFile in(source);
    lcp::CompressedTarget out(target);
    dcl::Result result = dcl::Result::Ok;
    // An empty file has no compressed data at all: both sizes and the CRC are 0.
    if (sourceInfo.st_size > 0)
        result = dcl::implode([&in](char* buffer, std::size_t size) { return in.ReadBuff(buffer, size); },
                              [&out](const char* buffer, std::size_t size) { return out.WriteBuff(buffer, size); },
                              dcl::LiteralMode::Binary, 4096);
    // Flushed before error(), written() and crc() are consulted, so that they account for the
    // whole stream.
    const bool flushed = out.flush();
    // Tested first because a failed read can also make implode fail; the caller then gets the read
    // error, not a write error.
    if (in.error() != 0)
        return LcpReadError;
    if (in.tooLarge() || !flushed || out.error() != 0 || result != dcl::Result::Ok
        || out.written() > lcp::largestOffset)
        return LcpWriteError;

    // What was read, not the size seen before: a file that changed meanwhile
    // is still recorded as the stream holds it.
    info.uncompressedSize = static_cast<std::uint32_t>(in.delivered());
    info.compressedSize = static_cast<std::uint32_t>(out.written());
    // The checksum covers the compressed bytes, which is what extractInto compares when it reads
    // them back from the archive.
    info.crc = out.crc();
    return NoError;
}

ErrorCodes LXSCompressedFile::AppendFile(const lcp::FileHandle& source, std::uint32_t offset,
                                         std::uint32_t count) const
{
    // The scratch file is copied from its start. A failure on either side of the copy is reported
    // as a write error.
    return lcp::copyBytes(source, 0, archive_, offset, count).ok() ? NoError : LcpWriteError;
}

void LXSCompressedFile::restoreAfterFailedAdd(std::uint64_t originalSize) const
{
    // A smaller size means the archive had no header yet, as after Create; cutting it back, for
    // example to 0 bytes, is then the whole repair. Otherwise the old directory is written again
    // where the new data had covered it, before the tail is cut off.
    if (originalSize >= lcp::headerSize) {
        WriteFileInfo(archive_, header_.fileInfoOffset, members_);
        WriteArchiveHeader(archive_, header_);
    }
    archive_.truncate(originalSize);
}

// ---------------------------------------------------------------- extracting

ErrorCodes LXSCompressedFile::ExtractFile(const char* name, const char* destination, int destinationIsFile)
{
    if (!isOpen())
        return LcpReadError;
    const FileInfo* member = name ? findMember(name) : nullptr;
    if (!member)
        return LcpNotFoundError;
    return Extract(*member, destination, destinationIsFile);
}

ErrorCodes LXSCompressedFile::ExtractAllFiles(const char* directory)
{
    return extractMembers(directory, nullptr);
}

ErrorCodes LXSCompressedFile::ExtractAllFilesExcept(const char* directory, const char* exceptName)
{
    return extractMembers(directory, exceptName);
}

ErrorCodes LXSCompressedFile::extractMembers(const char* directory, const char* exceptName) const
{
    if (!isOpen())
        return LcpReadError;
    for (std::uint32_t i = 0; i < header_.entryCount; ++i) {
        // Guards the index if the header counts more members than were loaded.
        if (i >= members_.size())
            return MissingMemberRecord;
        const FileInfo& member = members_[i];
        if (exceptName && iequals(member.name, exceptName))
            continue;
        // Members extracted before the failing one remain on disk.
        if (const ErrorCodes result = Extract(member, directory, 0); result != NoError)
            return result;
    }
    return NoError;
}

ErrorCodes LXSCompressedFile::Extract(const FileInfo& record, const char* destination, int destinationIsFile) const
{
    std::uint64_t size = 0;
    if (FileSize(size) != NoError)
        return LcpReadError;
    // The sum is 64-bit: offset 4294967000 plus 500 bytes gives 4294967500 and is refused, where
    // 32 bits would wrap to 204 and pass.
    if (record.offset >= size || std::uint64_t{record.offset} + record.compressedSize > size)
        return LcpReadError;

    lcp::ExtractionTarget target;
    const bool hasDestination = destination && *destination;
    // Without a destination, `destinationIsFile` has no effect and the member goes below the
    // current directory.
    if (hasDestination && destinationIsFile) {
        std::string directory, fileName;
        SplitPathName(destination, directory, fileName, 0);
        if (!VerifyOrCreateDirectory(directory))
            return LcpCreateError;
        const std::string native = platform::toNativePath(destination);
        if (native.empty() || !lcp::targetFile(native, target))
            return LcpCreateError;
    } else {
        // Without a destination the member goes below the current directory:
        // a stored name never chooses where on the disk it lands.
        const std::string directory = hasDestination ? std::string(destination) : std::string(".");
        if (!VerifyOrCreateDirectory(directory))
            return LcpCreateError;
        const std::string native = platform::toNativePath(directory);
        if (native.empty() || !lcp::targetBelow(native, record.name, target))
            return LcpCreateError;
    }

    // The member is written beside its target and takes the target's name only
    // when it is complete and correct, so a damaged member leaves no partial
    // file behind and an earlier file of that name whole.
    lcp::PendingFile pending;
    if (pending.create(target.directory, target.name, 0666) != 0)
        return LcpCreateError;
    if (const ErrorCodes result = extractInto(record, pending.file()); result != NoError)
        return result;
    // futimens expects the access time first, then the modification time. They are set after the
    // data is written, since writing would change them, and before the commit, so the file appears
    // under its name with its times in place.
    const struct timespec times[2] = {{static_cast<time_t>(record.accessTime), 0},
                                      {static_cast<time_t>(record.modifyTime), 0}};
    if (::futimens(pending.file().fd(), times) != 0 || pending.commit(lcp::PendingFile::Flush::No) != 0)
        return LcpCreateError;
    return NoError;
}

ErrorCodes LXSCompressedFile::extractInto(const FileInfo& record, lcp::FileHandle& target) const
{
    // A member made from an empty file has no data: nothing to decompress.
    if (record.compressedSize == 0)
        return (record.crc == 0 && record.uncompressedSize == 0) ? NoError : LcpReadError;

    // The source is confined to this member's range and the target to its recorded size; a stream
    // that expands further shows up as overflowed().
    lcp::MemberSource in(archive_, record.offset, record.compressedSize);
    lcp::BoundedTarget out(target, record.uncompressedSize);
    const dcl::Result result
        = dcl::explode([&in](char* buffer, std::size_t size) { return in.ReadBuff(buffer, size); },
                       [&out](const char* buffer, std::size_t size) { return out.WriteBuff(buffer, size); });
    const bool flushed = out.flush();
    // Target errors come first, because a failed write also stops explode and would otherwise be
    // reported as a damaged member.
    if (out.error() != 0 || !flushed)
        return LcpCreateError; // the target could not take the data
    if (result != dcl::Result::Ok || out.overflowed())
        return LcpReadError;
    // The decoder can reach its end code before the last stored byte; the rest is read so that the
    // checksum covers the full compressed size.
    in.drain();
    // Too much output was caught above; the comparison of sizes here also catches a stream that
    // ends too early.
    if (in.failed() || in.crc() != record.crc || out.written() != record.uncompressedSize)
        return LcpReadError;
    return NoError;
}

// ---------------------------------------------------------------- finding and deleting

ErrorCodes LXSCompressedFile::FindFile(const char* name, int& found)
{
    // Set before any return, so the caller has a defined value even on an error. A name that is
    // not present is no error: the result is NoError with `found` 0.
    found = 0;
    if (!isOpen())
        return LcpNotFoundError;
    found = (name && findMember(name)) ? 1 : 0;
    return NoError;
}

ErrorCodes LXSCompressedFile::DeleteFile(const char* name)
{
    if (!isOpen() || !name)
        return LcpNotFoundError;
    // Both loops below recognise the removed record by its address, so another member with an
    // equal name is kept. For that, members_ must stay unchanged until the rebuild is complete.
    const FileInfo* removed = findMember(name);
    if (!removed)
        return LcpNotFoundError;
    if (access_ == Access::ReadOnly)
        return LcpWriteError;

    std::uint64_t size = 0;
    struct stat info;
    if (FileSize(size) != NoError || ::fstat(archive_.fd(), &info) != 0)
        return LcpReadError;

    // The new directory: the remaining members, moved up to close the gap.
    std::vector<FileInfo> kept;
    kept.reserve(members_.size());
    // Members are packed from the end of the header: kept sizes of 300 and 200 get the offsets
    // headerSize and headerSize + 300, and the directory goes to headerSize + 500.
    std::uint64_t position = lcp::headerSize;
    for (const FileInfo& member : members_) {
        if (&member == removed)
            continue;
        if (std::uint64_t{member.offset} + member.compressedSize > size)
            return LcpReadError; // a member's data lies past the end: a damaged archive
        FileInfo moved = member;
        // The cast loses nothing, because the limit test below was passed for this position in the
        // previous round.
        moved.offset = static_cast<std::uint32_t>(position);
        position += member.compressedSize;
        if (position > lcp::largestOffset)
            return LcpReadError; // members overlap: a damaged archive
        kept.push_back(std::move(moved));
    }
    ArchiveHeader header = header_;
    header.entryCount = static_cast<std::uint32_t>(kept.size());
    header.fileInfoOffset = static_cast<std::uint32_t>(position);

    // Rebuilt beside the archive, on the same volume, then renamed over it.
    std::string directory, fileName;
    lcp::splitNativePath(resolvedPath(nativePath_), directory, fileName);
    // Creating the new file and reopening it both go through this handle, so they work in the same
    // directory even if its path changes meanwhile.
    const lcp::FileHandle folder = lcp::openDirectory(directory);
    lcp::PendingFile rebuilt;
    // The file starts out private to its owner and then gets the archive's permission bits through
    // fchmod, which the umask does not reduce.
    if (!folder.isOpen() || rebuilt.create(folder, fileName, 0600) != 0
        || ::fchmod(rebuilt.file().fd(), info.st_mode & 07777) != 0)
        return LcpWriteError;
    // Here the header can go first, unlike in AddFile: the file does not carry the archive's name
    // until the commit.
    if (const ErrorCodes result = WriteArchiveHeader(rebuilt.file(), header); result != NoError)
        return result;
    // Runs through `kept` in step with members_, pairing each old offset with its new one; both
    // loops must skip the same record.
    std::size_t index = 0;
    for (const FileInfo& member : members_) {
        if (&member == removed)
            continue;
        const FileInfo& moved = kept[index++];
        const lcp::CopyResult copy
            = lcp::copyBytes(archive_, member.offset, rebuilt.file(), moved.offset, member.compressedSize);
        if (!copy.ok())
            return copy.readError ? LcpReadError : LcpWriteError;
    }
    if (const ErrorCodes result = WriteFileInfo(rebuilt.file(), header.fileInfoOffset, kept); result != NoError)
        return result;
    if (rebuilt.commit() != 0)
        return LcpWriteError;

    // After the rename archive_ still refers to the replaced file, so the new one has to be opened
    // by name.
    lcp::FileHandle reopened(::openat(folder.fd(), fileName.c_str(), O_RDWR | O_CLOEXEC | openFlags));
    // The deletion already stands on disk at this point. The archive is closed because the old
    // handle and directory no longer match the file of that name.
    if (!reopened.isOpen()) {
        archive_.close();
        return LcpReadError;
    }
    archive_ = std::move(reopened);
    header_ = header;
    // Replacing the vector ends the life of the record `removed` points to, so this comes after
    // its last use.
    members_ = std::move(kept);
    return NoError;
}

} // namespace libraxis
