// The listings of LXSCompressedFile: the two member lists for people and the
// list file that extract groups read.

#include "release/LcpFile.h"

#include "platform/NativePath.h"

#include <cstdarg>
#include <cstdio>

namespace libraxis {
namespace {

// Declared separately because GCC does not accept the attribute behind the declarator of a
// definition; it makes the compiler check the arguments against the pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    const int length = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had. A result of 300 is clamped to
    // the 255 characters the buffer really holds, and a negative one gives an empty string. Member
    // names can be longer than that, so the listings send them straight to the stream.
    return std::string(buffer, length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1) : 0);
}

constexpr std::string_view listFileSignature = "Libraxis_Extract_List 1\n";
constexpr const char* fallbackListFile = "List.lst";

bool writeListFile(const std::string& nativePath, const std::string& text)
{
    if (nativePath.empty())
        return false;
    std::string directory, name;
    lcp::splitNativePath(nativePath, directory, name);
    const lcp::FileHandle folder = lcp::openDirectory(directory);
    lcp::PendingFile list;
    // The chain stops at the first failure, and the destructor of list then removes the partial
    // file; an existing list file stays untouched until commit renames over it.
    return !name.empty() && folder.isOpen() && list.create(folder, name, 0666) == 0
        && list.file().writeAt(0, text.data(), text.size()) == 0 && list.commit() == 0;
}

} // namespace

void LXSCompressedFile::printSizeLine(std::ostream& out, const FileInfo& member) const
{
    const long size = static_cast<long>(member.uncompressedSize);
    const long compressed = static_cast<long>(member.compressedSize);
    // Handled apart because the ratio below would divide by zero.
    if (member.uncompressedSize == 0) {
        out << format("  Size = %ld bytes\tCompressed = %ld bytes\tRatio = 0%%\n\n", size, compressed);
        return;
    }
    // The share that remains after compression: 250 of 1000 bytes gives 25.00%, and data that grew
    // gives more than 100%.
    const double ratio = static_cast<double>(member.compressedSize) * 100.0 / member.uncompressedSize;
    out << format("  Size = %ld bytes\tCompressed = %ld bytes\tRatio = %3.2f%%\n\n", size, compressed, ratio);
}

void LXSCompressedFile::ViewFiles(std::ostream& out) const
{
    if (!isOpen())
        return;
    for (std::uint32_t i = 0; i < header_.entryCount; ++i) {
        // The loop follows the header's count, which is held apart from the member list; this test
        // keeps a count that is too large from indexing past the list.
        if (i >= members_.size()) {
            out << "Program internal error\n";
            return;
        }
        out << "File: " << members_[i].name << ":\n";
        printSizeLine(out, members_[i]);
    }
}

void LXSCompressedFile::DetailedViewFiles(std::ostream& out) const
{
    if (!isOpen())
        return;
    // The value shown as First Offset is where the directory begins, 0x16 in a new, empty archive.
    out << format("\nVersion: %d\tEntries: %d\tHeader Size: %d\tFirst Offset: 0x%x\n",
                  static_cast<int>(header_.version), static_cast<int>(header_.entryCount),
                  static_cast<int>(lcp::headerSize), header_.fileInfoOffset);
    for (std::uint32_t i = 0; i < header_.entryCount; ++i) {
        if (i >= members_.size()) {
            out << "Program internal error\n";
            return;
        }
        const FileInfo& member = members_[i];
        out << "File: " << member.name << ":\n";
        out << format("  CRC: 0x%lx\t", static_cast<unsigned long>(member.crc));
        out << format("  Offset: 0x%x\n", member.offset);
        printSizeLine(out, member);
    }
}

void LXSCompressedFile::BuildListFile(const char* path, std::ostream& messages) const
{
    if (!isOpen())
        return;
    std::string text(listFileSignature);
    // Each member gives one line with its name twice, such as "a.txt|a.txt|".
    for (const FileInfo& member : members_)
        text += member.name + "|" + member.name + "|\n";

    // A null or empty path goes straight to the fallback name.
    const bool hasPath = path && *path;
    if (hasPath && writeListFile(platform::toNativePath(path), text))
        return;
    // Also tried when the given path could not be written. Success under either name prints
    // nothing; the message appears when both fail and names the path that was asked for.
    if (writeListFile(fallbackListFile, text))
        return;
    messages << "Unable to open list file " << (hasPath ? path : "") << "\n";
}

} // namespace libraxis
