/*
 * Turns the directory and archive lines of a bookshelf's settings into records and back, as
 * tab-separated fields ending in the path. The two write() overrides put out the tag letter, while
 * their read() counterparts start after it, at the index.
 */
#include "library/FileContainerRecord.h"

#include <charconv>

namespace libraxis {
namespace {

constexpr std::size_t maxPathField = 259;

void appendIndex(std::string& out, std::int32_t index)
{
    // The longest result, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room and its error code needs no check.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, index);
    out.append(buffer, result.ptr);
}

} // namespace

bool FileContainerRecord::read(TextScanner& in, unsigned)
{
    return !in.failed();
}

void FileContainerRecord::write(std::string&, unsigned) const {}

const std::string& FileContainerRecord::containerPath() const
{
    static const std::string none;
    return none;
}

bool DirectoryRecord::read(TextScanner& in, unsigned)
{
    if (!in.readNumber(index))
        return false;
    in.get(); // the tab
    in.readLine(path, maxPathField);
    return !in.failed();
}

void DirectoryRecord::write(std::string& out, unsigned) const
{
    out += 'D';
    out += tab;
    writeUntagged(out);
}

void DirectoryRecord::writeUntagged(std::string& out) const
{
    appendIndex(out, index);
    out += tab;
    out += path;
    out += endOfLine;
}

bool ArchiveRecord::read(TextScanner& in, unsigned)
{
    if (!in.readNumber(index))
        return false;
    in.get(); // the tab
    const int kind = in.getNonSpace();
    in.get(); // the tab
    // Every letter but L or l becomes 0, and write() puts out U for 0, so a line read with x is
    // saved with U.
    archiveKind = (kind == 'L' || kind == 'l') ? libraryArchive : 0;
    in.readLine(path, maxPathField);
    return !in.failed();
}

void ArchiveRecord::write(std::string& out, unsigned) const
{
    out += 'A';
    out += tab;
    appendIndex(out, index);
    out += tab;
    out += archiveKind == libraryArchive ? 'L' : 'U';
    out += tab;
    out += path;
    out += endOfLine;
}

} // namespace libraxis
