#pragma once
// What a package archive read from a file must satisfy before any member is
// used. Archives are downloads: a directory that lets members overlap, point
// into the header or the directory, claim sizes their data cannot produce, or
// share a name would let a small file fill a disk, give different contents
// to different operations, or make a later add write over the header. Such an
// archive is refused as damaged when it is opened, not when a member is
// extracted, so that every operation sees the same, sound archive.

#include "release/LcpFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis::lcp {

// Why an archive is refused; every reason is reported as a damaged archive.
enum class Damage {
    None,
    DirectoryInsideHeader,  // a member added later would be written over the header
    DirectoryOutsideFile,   // the directory begins beyond the end of the file
    BadMemberName,          // see isStorableMemberName
    DataOutsideDataArea,    // a member's data reaches into the header, the directory or past it
    OverlappingData,        // two members share bytes of compressed data
    SizeNotProducible,      // the recorded size is more than the compressed data can decode to
    DuplicateMemberName,    // two members land on the same file (see memberPlaceKey)
};

// The largest output a DCL implode stream of `compressedSize` bytes can decode
// to. The densest token is a copy of 518 bytes coded in 22 bits (the flag bit,
// a 7-bit length code with 8 extra bits, a 2-bit distance code and 4 low
// distance bits with a 1024-byte dictionary); a literal gives one byte for at
// least 5 bits. So no stream gives more than 518 bytes per 22 bits, about 188
// bytes per compressed byte.
std::uint64_t largestExplodedSize(std::uint32_t compressedSize);

// A member name that can be stored and read back: not empty, no line break
// (the list file keeps one member per line) and a file name at its end (a
// trailing `\` or `/` names a directory, which no member is).
bool isStorableMemberName(std::string_view name);

// Where a member lands below a destination, as the archive compares names:
// its path components (`\` and `/` separate them; empty and "." components
// are skipped), without regard to case. Two members with the same key would
// be extracted to the same file.
std::string memberPlaceKey(std::string_view name);

// The header alone: the directory may not begin inside the header.
Damage headerDamage(const ArchiveHeader& header);

// The directory as read from a file of `fileSize` bytes.
Damage directoryDamage(const ArchiveHeader& header, const std::vector<FileInfo>& members, std::uint64_t fileSize);

} // namespace libraxis::lcp
