#include "release/LcpTarget.h"

#include "text/CaseInsensitive.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace libraxis::lcp {
namespace {


// The entry of the directory whose name equals `name` without regard to case;
// the smallest one when several do, so the choice does not depend on the order
// the file system lists them.
std::optional<std::string> findEntryIgnoringCase(int directory, std::string_view name)
{
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::fdopendir(fd), ::closedir);
    if (!handle) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(handle.get())) {
        const std::string_view candidate(entry->d_name);
        if (candidate != "." && candidate != ".." && iequals(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    return best;
}

enum class Lookup { Found, Missing, Failed };

// The name under which `component` exists in the directory (itself, or the
// same name in another case), with its status, never following a link.
Lookup lookUp(int directory, std::string_view component, std::string& existing, struct stat& info)
{
    existing = std::string(component);
    if (::fstatat(directory, existing.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return Lookup::Found;
    if (errno != ENOENT)
        return Lookup::Failed;
    const auto other = findEntryIgnoringCase(directory, component);
    if (!other)
        return Lookup::Missing;
    existing = *other;
    return ::fstatat(directory, existing.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? Lookup::Found : Lookup::Failed;
}

// Opens (creating when missing) the subdirectory `component`, never through a link.
FileHandle enterSubdirectory(const FileHandle& directory, std::string_view component)
{
    std::string name;
    struct stat info;
    switch (lookUp(directory.fd(), component, name, info)) {
    case Lookup::Found:
        if (!S_ISDIR(info.st_mode)) // a symbolic link, a file or anything else
            return FileHandle();
        break;
    case Lookup::Missing:
        if (::mkdirat(directory.fd(), name.c_str(), 0777) != 0 && errno != EEXIST)
            return FileHandle();
        break;
    case Lookup::Failed:
        return FileHandle();
    }
    // O_NOFOLLOW: a link put in the directory's place meanwhile is refused, not followed.
    return FileHandle(::openat(directory.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The name to write the final component to: a new name, or an existing
// regular file in any case, which is replaced; a link, a directory or a
// special file is refused.
bool finalName(const FileHandle& directory, std::string_view component, std::string& name)
{
    struct stat info;
    switch (lookUp(directory.fd(), component, name, info)) {
    case Lookup::Found:
        return S_ISREG(info.st_mode);
    case Lookup::Missing:
        return true;
    case Lookup::Failed:
        break;
    }
    return false;
}

} // namespace

std::vector<std::string_view> splitComponents(std::string_view name)
{
    std::vector<std::string_view> components;
    std::size_t pos = 0;
    while (pos <= name.size()) {
        std::size_t end = name.find_first_of("\\/", pos);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view component = name.substr(pos, end - pos);
        if (!component.empty() && component != ".")
            components.push_back(component);
        pos = end + 1;
    }
    return components;
}

bool targetBelow(const std::string& directory, std::string_view memberName, ExtractionTarget& target)
{
    const std::vector<std::string_view> components = splitComponents(memberName);
    if (components.empty() || platform::hasDrivePrefix(components.front()))
        return false;
    for (std::string_view component : components)
        if (component == "..")
            return false;

    FileHandle current = openDirectory(directory);
    for (std::size_t i = 0; i + 1 < components.size() && current.isOpen(); ++i)
        current = enterSubdirectory(current, components[i]);
    if (!current.isOpen())
        return false;

    std::string name;
    if (!finalName(current, components.back(), name))
        return false;
    target.directory = std::move(current);
    target.name = std::move(name);
    return true;
}

bool targetFile(const std::string& path, ExtractionTarget& target)
{
    std::string directory, name;
    splitNativePath(path, directory, name);
    if (name.empty())
        return false;
    FileHandle handle = openDirectory(directory);
    if (!handle.isOpen())
        return false;
    struct stat info;
    if (::fstatat(handle.fd(), name.c_str(), &info, 0) == 0 && !S_ISREG(info.st_mode))
        return false;
    target.directory = std::move(handle);
    target.name = std::move(name);
    return true;
}

} // namespace libraxis::lcp
