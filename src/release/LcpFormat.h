#pragma once
// The byte layout of a compressed package archive (.lcp) and the rules that
// turn paths into archive and member names.
//
//   offset 0   ArchiveHeader, 22 bytes
//   offset 22  the compressed data of every member, back to back, in the
//              order the members were added
//   fileInfoOffset  the member directory: one 284-byte FileInfo per member
//
// Every integer is unsigned 32-bit little-endian; offsets are absolute. The
// records are serialized field by field, never by copying structures, so the
// layout does not depend on the compiler's padding or the machine's byte order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace libraxis {

namespace lcp {

inline constexpr std::string_view signature = "LXSLCP    "; // ten characters, no terminating zero
inline constexpr std::size_t signatureSize = 10;
inline constexpr std::size_t headerSize = 22;
inline constexpr std::size_t fileInfoSize = 284;
inline constexpr std::size_t nameFieldSize = 260;
// A name must fit the name field together with its terminating zero.
inline constexpr std::size_t longestName = nameFieldSize - 1;
// The archive path is limited like a member name.
inline constexpr std::size_t longestArchivePath = nameFieldSize - 1;
inline constexpr std::uint32_t maxEntries = 2000;
inline constexpr std::uint32_t createdVersion = 2;
// Offsets and sizes are 32-bit: nothing in an archive may lie beyond this.
inline constexpr std::uint64_t largestOffset = 0xFFFFFFFFu;

} // namespace lcp

struct ArchiveHeader {
    std::array<char, lcp::signatureSize> signature{};
    std::uint32_t version = 0;
    std::uint32_t entryCount = 0;
    std::uint32_t fileInfoOffset = 0;

    // The header of a new, empty archive.
    static ArchiveHeader empty();
    bool hasSignature() const;
};

// One member of the directory.
struct FileInfo {
    std::uint32_t offset = 0;
    std::string name; // at most lcp::nameFieldSize characters; AddFile stores at most lcp::longestName
    std::uint32_t modifyTime = 0;
    std::uint32_t accessTime = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t crc = 0;

    bool operator==(const FileInfo&) const = default;
};

using HeaderBytes = std::array<char, lcp::headerSize>;
using FileInfoBytes = std::array<char, lcp::fileInfoSize>;

HeaderBytes encodeHeader(const ArchiveHeader& header);
ArchiveHeader decodeHeader(const HeaderBytes& bytes);

// The rest of the name field is filled with zeros, so equal records give equal
// bytes. A name of the field's full length (read from an archive made
// elsewhere) is written back without a zero; a longer one is cut, which
// AddFile prevents by refusing names longer than lcp::longestName.
FileInfoBytes encodeFileInfo(const FileInfo& info);
// The name ends at the first zero of its field, or with the field when an
// archive made elsewhere left no zero.
FileInfo decodeFileInfo(const FileInfoBytes& bytes);

// The archive path `Open` uses: ".lcp" is appended when the path holds no "."
// at all, so "pkg" opens "pkg.lcp" but "dir.old\pkg" is taken as it is.
std::string archiveNameForOpen(std::string_view path);

// The archive path `Create` uses: ".lcp" is appended unless the text from the
// last "." begins with ".lcp" or ".lcl" (any case), so "name.dat" becomes
// "name.dat.lcp".
std::string archiveNameForCreate(std::string_view path);

// The member name `AddFile` stores for a source path. With keepPath, the path
// after its drive (the first ":"), so "C:\dir\file.txt" is stored as
// "\dir\file.txt"; otherwise the file name alone. Both `\` and `/` separate
// directories; stored names always use `\`.
std::string storedMemberName(std::string_view sourcePath, bool keepPath);

} // namespace libraxis
