/*
 * Turns a stored path, with its drive letter and backslashes, into a path of this system.
 * toNativePath() replaces the drive by the directory the registry store names for it, changes the
 * separators and hands the result to resolveCaseInsensitive(), which matches each component
 * against the names on disk. The result depends on what the directories hold at the time of the
 * call.
 */
#include "platform/NativePath.h"

#include "text/CaseInsensitive.h"
#include "platform/RegistryStore.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace libraxis::platform {
namespace {

// lstat() does not follow a link in the last component, so a symbolic link counts as existing even
// when its target is missing.
bool existsExactly(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case; the
// smallest such name when several do, so the choice does not depend on the
// order the file system lists them.
std::optional<std::string> findEntryIgnoringCase(const std::string& dir, std::string_view name)
{
    // An empty `dir` comes from the first component of a relative path and stands for the current
    // directory.
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!handle)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(handle.get())) {
        const std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..")
            continue;
        if (iequals(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    return best;
}

} // namespace

bool hasDrivePrefix(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

std::optional<std::string> mappedDrive(char letter)
{
    const std::string name{toUpperAscii(letter), ':'};
    std::string dir;
    // An empty directory counts as no mapping; otherwise "C:\x" would become "/x", a path from the
    // root.
    if (!defaultRegistryStore().getString(RegistryRoot::LocalMachine, std::string(driveTableKey), name, dir)
        || dir.empty())
        return std::nullopt;
    return dir;
}

std::string toNativeSeparators(std::string_view storedPath)
{
    std::string native(storedPath);
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return native;
}

// With "/srv/Data" on disk, "/srv/DATA/New.txt" becomes "/srv/Data/New.txt" even if no such file
// exists yet: what cannot be matched keeps its spelling.
std::string resolveCaseInsensitive(const std::string& nativePath)
{
    if (nativePath.empty() || existsExactly(nativePath))
        return nativePath;

    std::string resolved;
    std::size_t pos = 0;
    if (nativePath.front() == '/') {
        resolved = "/";
        pos = 1;
    }
    // Cleared at the first component without a match: the rest is then taken as written and no
    // more directories are listed.
    bool matching = true;
    while (pos <= nativePath.size()) {
        std::size_t end = nativePath.find('/', pos);
        if (end == std::string::npos)
            end = nativePath.size();
        const std::string_view component(nativePath.data() + pos, end - pos);
        pos = end + 1;
        if (component.empty()) // doubled or trailing separator
            continue;

        // Taken before the separator is added, so it names the directory to list.
        const std::string parent = resolved;
        if (!resolved.empty() && resolved.back() != '/')
            resolved += '/';
        std::string candidate = resolved + std::string(component);
        // An exact name wins over one that differs in case; the directory is listed only when
        // there is none.
        if (matching && component != "." && component != ".." && !existsExactly(candidate)) {
            if (auto found = findEntryIgnoringCase(parent, component))
                candidate = resolved + *found;
            else
                matching = false;
        }
        resolved = std::move(candidate);
    }
    // The loop skips empty components, so a trailing separator has to be put back here.
    if (nativePath.size() > 1 && nativePath.back() == '/' && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

std::string toNativePath(std::string_view storedPath)
{
    if (storedPath.empty())
        return {};
    std::string native;
    if (hasDrivePrefix(storedPath)) {
        const auto dir = mappedDrive(storedPath[0]);
        // A drive without a mapping gives an empty path, the same as an empty input.
        if (!dir)
            return {};
        native = *dir;
        std::string rest = toNativeSeparators(storedPath.substr(2));
        // With "C:" mapped to "/srv/c", "C:Data" needs the separator added, while "C:\Data" brings
        // its own; both give "/srv/c/Data".
        if (!rest.empty() && rest.front() != '/' && (native.empty() || native.back() != '/'))
            native += '/';
        native += rest;
    } else {
        native = toNativeSeparators(storedPath);
    }
    return resolveCaseInsensitive(native);
}

} // namespace libraxis::platform
