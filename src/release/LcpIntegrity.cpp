/*
 * Decides whether a decoded directory agrees with itself and with the size of its file. It works
 * on the values passed in and reads no file. directoryDamage runs the checks in a fixed order and
 * returns the first failure, so an archive with several kinds of damage reports one. The directory
 * offset is checked first because the members' data is then measured against it.
 */
#include "release/LcpIntegrity.h"

#include "text/CaseInsensitive.h"
#include "release/LcpTarget.h"

#include <algorithm>
#include <utility>

namespace libraxis::lcp {
namespace {

// The densest token: a 518-byte copy in 22 bits (see largestExplodedSize).
constexpr std::uint64_t longestCopy = 518;
constexpr std::uint64_t bitsOfLongestCopy = 22;

bool nameIsStorable(const FileInfo& member)
{
    return isStorableMemberName(member.name);
}

// Compressed data lies between the header and the directory. An empty member
// has no data, but its offset still points into that area.
bool dataInsideDataArea(const FileInfo& member, std::uint32_t directoryOffset)
{
    // The sum is widened before adding: in 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to
    // 0x10 and pass the test below.
    const std::uint64_t end = std::uint64_t{member.offset} + member.compressedSize;
    return member.offset >= headerSize && end <= directoryOffset;
}

bool sizeIsProducible(const FileInfo& member)
{
    return member.uncompressedSize <= largestExplodedSize(member.compressedSize);
}

// Once the spans are sorted by begin, comparing neighbours is enough: if a span overlaps any later
// one, it also overlaps the next, which begins no later. Ends are exclusive, so 22-100 and 100-150
// do not overlap.
bool dataOverlaps(const std::vector<FileInfo>& members)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans; // begin, end
    spans.reserve(members.size());
    // An empty member shares no bytes, but its offset may fall inside another member's data and
    // would then count as an overlap.
    for (const FileInfo& member : members)
        if (member.compressedSize > 0)
            spans.emplace_back(member.offset, std::uint64_t{member.offset} + member.compressedSize);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return true;
    return false;
}

bool namesRepeat(const std::vector<FileInfo>& members)
{
    std::vector<std::string> keys;
    keys.reserve(members.size());
    for (const FileInfo& member : members)
        keys.push_back(memberPlaceKey(member.name));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

} // namespace

std::uint64_t largestExplodedSize(std::uint32_t compressedSize)
{
    // Multiplying before dividing keeps the precision: 11 bytes are 88 bits, room for 4 copies, so
    // 2072 bytes. The product stays below 2^45 and cannot overflow. Size 0 gives 0, so a member
    // without data must also record an uncompressed size of 0.
    return std::uint64_t{compressedSize} * 8 * longestCopy / bitsOfLongestCopy;
}

bool isStorableMemberName(std::string_view name)
{
    // The test for an empty name has to come first, since back() is undefined on an empty view.
    return !name.empty() && name.find_first_of("\r\n") == std::string_view::npos && name.back() != '\\'
        && name.back() != '/';
}

std::string memberPlaceKey(std::string_view name)
{
    std::string key;
    for (const std::string_view component : splitComponents(name)) {
        if (!key.empty())
            key += '\\';
        for (const char c : component)
            key += toLowerAscii(c);
    }
    return key;
}

Damage headerDamage(const ArchiveHeader& header)
{
    return header.fileInfoOffset < headerSize ? Damage::DirectoryInsideHeader : Damage::None;
}

Damage directoryDamage(const ArchiveHeader& header, const std::vector<FileInfo>& members, std::uint64_t fileSize)
{
    if (const Damage damage = headerDamage(header); damage != Damage::None)
        return damage;
    // A directory exactly at the end of the file passes, as in an empty archive of 22 bytes.
    if (header.fileInfoOffset > fileSize)
        return Damage::DirectoryOutsideFile;
    if (!std::all_of(members.begin(), members.end(), nameIsStorable))
        return Damage::BadMemberName;
    for (const FileInfo& member : members)
        if (!dataInsideDataArea(member, header.fileInfoOffset))
            return Damage::DataOutsideDataArea;
    if (dataOverlaps(members))
        return Damage::OverlappingData;
    if (!std::all_of(members.begin(), members.end(), sizeIsProducible))
        return Damage::SizeNotProducible;
    if (namesRepeat(members))
        return Damage::DuplicateMemberName;
    return Damage::None;
}

} // namespace libraxis::lcp
