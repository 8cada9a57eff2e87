/*
 * Turns the archive header and the directory records into their exact bytes and back, and derives
 * archive and member names from paths. Encoding and decoding share one set of field offsets and
 * one pair of integer helpers, so a changed offset moves the field in both directions at once.
 * Decoding takes whatever the bytes hold and reports no error, so a caller has to check the
 * signature and the values itself. Nothing here keeps state or touches a file.
 */
#include "release/LcpFormat.h"

#include "text/CaseInsensitive.h"

#include <algorithm>
#include <cstring>

namespace libraxis {
namespace {

// Shifting puts the lowest byte first on any machine: 284 (0x011C) becomes the bytes 1C 01 00 00.
void putUint32(char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t getUint32(const char* at)
{
    std::uint32_t value = 0;
    // The step through unsigned char matters where char is signed: byte 0x80 would otherwise widen
    // to 0xFFFFFF80, and its extra bits would spoil the higher bytes.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return value;
}

// Field offsets of the header.
constexpr std::size_t versionAt = 10;
constexpr std::size_t entryCountAt = 14;
// The last field ends at 18 + 4 = 22, which is lcp::headerSize. The integers start at 10 and are
// not aligned, so they must be accessed byte by byte.
constexpr std::size_t fileInfoOffsetAt = 18;

// Field offsets of a directory record.
constexpr std::size_t offsetAt = 0;
constexpr std::size_t nameAt = 4;
// The name field ends here: 4 + 260 = 264.
constexpr std::size_t modifyTimeAt = 264;
constexpr std::size_t accessTimeAt = 268;
constexpr std::size_t compressedSizeAt = 272;
constexpr std::size_t uncompressedSizeAt = 276;
// 280 + 4 = 284, lcp::fileInfoSize, so the fields fill the record without a gap.
constexpr std::size_t crcAt = 280;

} // namespace

ArchiveHeader ArchiveHeader::empty()
{
    ArchiveHeader header;
    std::copy(lcp::signature.begin(), lcp::signature.end(), header.signature.begin());
    header.version = lcp::createdVersion;
    header.entryCount = 0;
    // With no members the directory begins right behind the header, at 22, the smallest offset
    // that headerDamage accepts.
    header.fileInfoOffset = lcp::headerSize;
    return header;
}

bool ArchiveHeader::hasSignature() const
{
    // A zero inside the field ends the text early, and the signature has none,
    // so comparing all ten characters is the same as comparing up to the zero.
    return std::string_view(signature.data(), signature.size()) == lcp::signature;
}

HeaderBytes encodeHeader(const ArchiveHeader& header)
{
    HeaderBytes bytes{};
    std::copy(header.signature.begin(), header.signature.end(), bytes.begin());
    putUint32(bytes.data() + versionAt, header.version);
    putUint32(bytes.data() + entryCountAt, header.entryCount);
    putUint32(bytes.data() + fileInfoOffsetAt, header.fileInfoOffset);
    return bytes;
}

ArchiveHeader decodeHeader(const HeaderBytes& bytes)
{
    ArchiveHeader header;
    std::copy_n(bytes.begin(), lcp::signatureSize, header.signature.begin());
    header.version = getUint32(bytes.data() + versionAt);
    header.entryCount = getUint32(bytes.data() + entryCountAt);
    header.fileInfoOffset = getUint32(bytes.data() + fileInfoOffsetAt);
    return header;
}

FileInfoBytes encodeFileInfo(const FileInfo& info)
{
    // These zeros are the padding behind a short name; without the braces those bytes would be
    // indeterminate.
    FileInfoBytes bytes{};
    putUint32(bytes.data() + offsetAt, info.offset);
    // Names this program adds fit with their zero; a name read from an archive
    // made elsewhere that fills the whole field keeps all its characters.
    std::memcpy(bytes.data() + nameAt, info.name.data(), std::min(info.name.size(), lcp::nameFieldSize));
    putUint32(bytes.data() + modifyTimeAt, info.modifyTime);
    putUint32(bytes.data() + accessTimeAt, info.accessTime);
    putUint32(bytes.data() + compressedSizeAt, info.compressedSize);
    putUint32(bytes.data() + uncompressedSizeAt, info.uncompressedSize);
    putUint32(bytes.data() + crcAt, info.crc);
    return bytes;
}

FileInfo decodeFileInfo(const FileInfoBytes& bytes)
{
    FileInfo info;
    info.offset = getUint32(bytes.data() + offsetAt);
    const char* name = bytes.data() + nameAt;
    // The bound stops the scan at the end of the field; a name without a zero would otherwise run
    // on into the time fields.
    info.name.assign(name, ::strnlen(name, lcp::nameFieldSize));
    info.modifyTime = getUint32(bytes.data() + modifyTimeAt);
    info.accessTime = getUint32(bytes.data() + accessTimeAt);
    info.compressedSize = getUint32(bytes.data() + compressedSizeAt);
    info.uncompressedSize = getUint32(bytes.data() + uncompressedSizeAt);
    info.crc = getUint32(bytes.data() + crcAt);
    return info;
}

std::string archiveNameForOpen(std::string_view path)
{
    std::string name(path);
    if (name.find('.') == std::string::npos)
        name += ".lcp";
    return name;
}

std::string archiveNameForCreate(std::string_view path)
{
    std::string name(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        name += ".lcp";
        return name;
    }
    // This view refers to the characters of name, so it must not be used after the append below,
    // which may move them.
    const std::string_view extension = std::string_view(name).substr(dot);
    // Just the beginning is compared, so "a.lcp2" stays as it is. A dot in a directory counts too:
    // "dir.old\pkg" gives ".old\pkg" here and becomes "dir.old\pkg.lcp".
    if (!istartsWith(extension, ".lcp") && !istartsWith(extension, ".lcl"))
        name += ".lcp";
    return name;
}

std::string storedMemberName(std::string_view sourcePath, bool keepPath)
{
    std::string name;
    if (keepPath) {
        const std::size_t colon = sourcePath.find(':');
        name = std::string(colon == std::string_view::npos ? sourcePath : sourcePath.substr(colon + 1));
    } else {
        // A path that ends in a separator gives an empty name, which isStorableMemberName refuses.
        const std::size_t last = sourcePath.find_last_of("\\/");
        name = std::string(last == std::string_view::npos ? sourcePath : sourcePath.substr(last + 1));
    }
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

} // namespace libraxis
