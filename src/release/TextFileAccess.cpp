#include "release/TextFileAccess.h"

#include "platform/FileSystem.h"
#include "platform/NativePath.h"


#include <cerrno>
#include <fstream>
#include <sys/stat.h>

namespace libraxis {

TextFileLoad loadTextFile(std::string_view storedPath, std::size_t maxBytes, std::string& text)
{
    text.clear();
    const std::string native = platform::toNativePath(storedPath);
    struct stat info;
    if (native.empty() || ::stat(native.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR || native.empty() ? TextFileLoad::Missing : TextFileLoad::Unreadable;
    if (!S_ISREG(info.st_mode))
        return TextFileLoad::Unreadable;

    std::ifstream in(native, std::ios::binary);
    if (!in)
        return TextFileLoad::Unreadable;
    // Read in blocks rather than trusting the size stat() gave: the file may
    // grow meanwhile, and the limit must hold whatever it does.
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxBytes)
            return TextFileLoad::Unreadable;
    }
    if (in.bad())
        return TextFileLoad::Unreadable;
    return TextFileLoad::Loaded;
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
