/*
 * Loads and saves files by mapping the stored path to a native one, giving up if that is empty,
 * and reducing the platform's error number to an enum or a bool. Loading leaves line ends alone;
 * withLfLineEnds converts text already in memory.
 */
#include "release/TextFileAccess.h"

#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <cerrno>

namespace libraxis {

TextFileLoad loadTextFile(std::string_view storedPath, std::size_t maxBytes, std::string& text)
{
    text.clear();
    const std::string native = platform::toNativePath(storedPath);
    if (native.empty())
        return TextFileLoad::Missing;
    switch (platform::readWholeFile(native, text, maxBytes)) {
    case 0:
        return TextFileLoad::Loaded;
    case ENOENT:
    // A parent in the path is not a directory, so the file cannot exist either.
    case ENOTDIR:
        return TextFileLoad::Missing;
    default:
        return TextFileLoad::Unreadable;
    }
}

std::string withLfLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\r') {
            out += text[i++];
            continue;
        }
        std::size_t run = i;
        while (run < text.size() && text[run] == '\r')
            ++run;
        // "a\r\r\nb" becomes "a\nb", while "a\rb" and CRs at the very end are kept.
        if (run == text.size() || text[run] != '\n')
            out.append(text.substr(i, run - i)); // CRs inside a line stay
        i = run;
    }
    return out;
}

bool saveFileAtomically(std::string_view storedPath, std::string_view bytes)
{
    const std::string native = platform::toNativePath(storedPath);
    return !native.empty() && platform::fileSystem().writeFileAtomically(native, bytes) == 0;
}

} // namespace libraxis
