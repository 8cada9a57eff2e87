/*
 * Works on stored paths: splits and tests them, creates directories, copies files, searches trees
 * and finds the command that opens a file type. Functions that touch the disk first convert the
 * stored path with platform::toNativePath and treat an empty result as a path that maps nowhere.
 * The volume queries go through absoluteNative, which puts the current directory before a relative
 * path. The command look-up runs from the registry to the desktop's default application and then
 * to xdg-open on PATH.
 */
#include "common/FileUtil.h"

#include "text/CaseInsensitive.h"
#include "common/Constants.h"
#include "common/Macros.h"
#include "common/Wildcard.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/RegistryStore.h"
#include "platform/Volumes.h"
#include "platform/XdgApplications.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace libraxis {
namespace {

// An empty result means the path maps nowhere, and callers must test for it. When the current
// directory cannot be read, the path comes back still relative.
std::string absoluteNative(std::string_view storedPath)
{
    std::string native = platform::toNativePath(storedPath);
    if (native.empty() || native.front() == '/')
        return native;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
        return native;
    return std::string(cwd) + "/" + native;
}

// stat follows symbolic links, so a link to a directory counts as one and CreateDirectoryPath can
// build below it.
bool isDirectory(const std::string& nativePath)
{
    struct stat info;
    return ::stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Removes trailing characters that belong to `set`.
void trimTrailing(std::string& text, std::string_view set)
{
    while (!text.empty() && set.find(text.back()) != std::string_view::npos)
        text.pop_back();
}

// An open command without the file placeholder and the viewer switches at its
// end ("%1" quoted or not, "/n", "/e", "-nohome"). Each is removed only as a
// whole word after a blank, so a program whose name ends in those letters
// (evince, kate, view-sh) keeps its name.
std::string withoutTrailingSwitches(std::string command)
{
    // The loop takes one word off the end per round, so the order of the switches does not matter:
    // `view /n "%1"` becomes `view /n`, then `view`. A single remaining word has no blank before
    // it and is kept whatever it is.
    static constexpr std::string_view trailingWords[] = {"\"%1\"", "%1", "/n", "/e", "-nohome"};
    for (;;) {
        trimTrailing(command, " \t");
        const std::size_t blank = command.find_last_of(" \t");
        if (blank == std::string::npos)
            return command;
        const std::string_view last = std::string_view(command).substr(blank + 1);
        if (std::find_if(std::begin(trailingWords), std::end(trailingWords),
                         [&](std::string_view word) { return iequals(last, word); })
            == std::end(trailingWords))
            return command;
        command.resize(blank);
    }
}

// Takes two steps: the default value under the extension names a file type, and that type's
// shell\open\command key holds the command. `command` is written only when both are found and not
// empty, which lets FindShellCommand promise to leave it unchanged on failure.
bool registryShellCommand(std::string_view extension, std::string& command)
{
    auto& registry = platform::defaultRegistryStore();
    std::string typeName;
    if (!registry.getString(platform::RegistryRoot::ClassesRoot, std::string(extension), "", typeName)
        || typeName.empty())
        return false;
    std::string open;
    if (!registry.getString(platform::RegistryRoot::ClassesRoot, typeName + "\\shell\\open\\command", "", open)
        || open.empty())
        return false;

    open = withoutTrailingSwitches(open);
    if (const auto root = platform::environmentValue("SystemRoot"))
        open = replace(open, "%SystemRoot%", *root);
    command = GetShortName(open);
    return true;
}

std::optional<std::string> findOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string_view dirs(path);
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty element between colons stands for the current directory: "/usr/bin::/bin" tries
        // /usr/bin, then ".", then /bin.
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Tries the exact name in `dir`, then the same name in another case, and goes into subdirectories
// last, so a match near the start wins over a deeper one. `result` is written only on success.
bool searchTree(const std::string& fileName, const std::string& dir, std::string& result, unsigned depth)
{
    // Symbolic links to directories are not followed, so a loop cannot trap the
    // search; the depth limit guards against pathological trees all the same.
    if (depth > 256)
        return false;
    std::string base = dir;
    if (base.empty() || base.back() != '/')
        base += '/';
    const std::string candidate = base + fileName;
    // A path that is too long ends this branch; the caller goes on with the next subdirectory.
    if (candidate.size() > maxPathLength())
        return false;

    struct stat info;
    if (::lstat(candidate.c_str(), &info) == 0) {
        result = candidate;
        return true;
    }
    // ENOENT just means that the exact name is absent, so the listing below is worth reading. Any
    // other error, such as a denied access, gives up this directory and its subtree.
    if (errno != ENOENT)
        return false;

    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(base.c_str()), ::closedir);
    if (!handle)
        return false;
    // Subdirectories are collected first and searched after the listing ends, because a name in
    // another case may still turn up later in this directory and has to come first.
    std::vector<std::string> subdirectories;
    std::string sameNameOtherCase;
    while (const dirent* entry = ::readdir(handle.get())) {
        const std::string name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat entryInfo;
        if (::lstat((base + name).c_str(), &entryInfo) != 0)
            continue;
        // lstat reports a link as a link, so links to directories are never descended into. A real
        // directory matches by its exact name above, but not by a name in another case.
        if (S_ISDIR(entryInfo.st_mode))
            subdirectories.push_back(name);
        else if (sameNameOtherCase.empty() && iequals(name, fileName))
            sameNameOtherCase = name;
    }
    // Names from CDs and Windows-made data differ in case only.
    if (!sameNameOtherCase.empty()) {
        result = base + sameNameOtherCase;
        return true;
    }
    for (const std::string& sub : subdirectories)
        if (searchTree(fileName, base + sub, result, depth + 1))
            return true;
    return false;
}

} // namespace

std::size_t maxPathLength()
{
    return PATH_MAX;
}

bool exists(std::string_view path)
{
    const std::string native = platform::toNativePath(path);
    return !native.empty() && ::access(native.c_str(), F_OK) == 0;
}

bool isEmpty(std::string_view text)
{
    return text.empty();
}

bool StringsMatch(std::string_view name, std::string_view pattern)
{
    if (pattern.find('?') == std::string_view::npos)
        return iequals(name, pattern);
    return wildcardMatch(name, pattern);
}

// With `keepSlash`, `C:\a\b.txt` gives `C:\a\` and `b.txt`; without it the directory is `C:\a`.
// `path` must not be a view of `directory`, which is overwritten before the file name is taken
// from `path`.
void SplitPathName(std::string_view path, std::string& directory, std::string& fileName, int keepSlash)
{
    const std::size_t last = path.find_last_of("\\/");
    if (last == std::string_view::npos) {
        directory.clear();
        fileName = std::string(path);
        return;
    }
    directory = std::string(path.substr(0, keepSlash ? last + 1 : last));
    fileName = std::string(path.substr(last + 1));
}

std::string GetShortName(std::string_view path)
{
    std::string result;
    result.reserve(path.size());
    for (char c : path)
        if (c != '"')
            result += c;
    return result;
}

int CreateDirectoryPath(std::string_view path)
{
    if (path.empty())
        return -1;
    const std::string native = platform::toNativePath(path);
    if (native.empty())
        return ENOENT; // a drive that maps nowhere
    if (native.size() > maxPathLength())
        return ENAMETOOLONG;

    // `prefix` grows by one component per round and empty components are skipped: "/a//b" checks
    // "/a" and then "/a/b". Directories made before a failure are left in place.
    std::string prefix;
    std::size_t pos = 0;
    if (native.front() == '/') {
        prefix = "/";
        pos = 1;
    }
    while (pos < native.size()) {
        std::size_t end = native.find('/', pos);
        if (end == std::string::npos)
            end = native.size();
        const std::string component = native.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty())
            continue;
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
        prefix += component;
        if (isDirectory(prefix))
            continue;
        const int error = platform::fileSystem().makeDirectory(prefix);
        // Another process may create the directory between the check and this call, so EEXIST is
        // fine as long as a directory is there now. A plain file of that name is still an error.
        if (error && !(error == EEXIST && isDirectory(prefix)))
            return error;
    }
    return 0;
}

int copyFile(std::string_view source, std::string_view destination)
{
    if (source.empty() || destination.empty() || iequals(source, destination))
        return -1;
    const std::string from = platform::toNativePath(source);
    if (from.empty())
        return ENOENT;

    const std::size_t lastSeparator = destination.find_last_of("\\/");
    // A separator at position 0 means the root directory, which needs no creating; its empty name
    // would make CreateDirectoryPath return -1.
    if (lastSeparator != std::string_view::npos && lastSeparator > 0) {
        const int error = CreateDirectoryPath(destination.substr(0, lastSeparator));
        if (error && error != EEXIST)
            return error;
    }
    const std::string to = platform::toNativePath(destination);
    if (to.empty())
        return ENOENT;
    // Two different spellings can map to one native file, which the comparison of the stored names
    // above cannot see. Copying a file onto itself has to be refused here, before the destination
    // is touched.
    if (to == from)
        return -1;
    if (::access(to.c_str(), F_OK) == 0)
        platform::fileSystem().setReadOnly(to, false);
    return platform::fileSystem().copyFile(from, to);
}

// The attribute is set only after a successful copy. An error from setReadOnly is returned as
// well, so a non-zero result can also mean that the copy exists but its attribute was not set.
int copyFile(std::string_view source, std::string_view destination, int readOnly)
{
    const int error = copyFile(source, destination);
    if (error)
        return error;
    return platform::fileSystem().setReadOnly(platform::toNativePath(destination), readOnly != 0);
}

std::string GetCDRomDrive()
{
    return platform::cdRomDrive();
}

std::string GetVolumeName(std::string_view path)
{
    const std::string native = absoluteNative(path);
    return native.empty() ? std::string() : platform::volumeLabel(native);
}

std::optional<std::string> FindFileTypeCommand(std::string_view extension)
{
    if (extension.empty())
        return std::nullopt;
    // Both sources are asked with the dot in front, so "pdf" and ".pdf" find the same entry.
    const std::string dotted = extension.front() == '.' ? std::string(extension) : "." + std::string(extension);
    if (std::string command; registryShellCommand(dotted, command))
        return command;
    return platform::defaultApplicationCommand(dotted);
}

bool FindShellCommand(std::string_view extension, std::string& command)
{
    if (extension.empty())
        return false;
    if (auto found = FindFileTypeCommand(extension)) {
        command = *found;
        return true;
    }
    if (auto opener = findOnPath("xdg-open")) {
        command = *opener;
        return true;
    }
    return false;
}

bool isCdRomFile(std::string_view path)
{
    // A path that still begins with the CD macro is decided by the macro alone, without asking for
    // a drive.
    if (containsMacro(path) && iequals(extractMacro(path), CDMacro))
        return true;
    const std::string native = absoluteNative(path);
    return !native.empty() && platform::driveTypeOf(native) == platform::DriveType::CdRom;
}

bool isLocalFile(std::string_view path)
{
    const std::string native = absoluteNative(path);
    if (native.empty())
        return true;
    // A RAM disk (tmpfs, ramfs) is a disk of this machine, and on Linux /tmp
    // and whole installations often lie on one: its files are local.
    switch (platform::driveTypeOf(native)) {
    case platform::DriveType::Remote:
    case platform::DriveType::CdRom:
        return false;
    default:
        return true;
    }
}

// Counts how deep the name is after each component, without looking at the disk. `a\..\b` goes 1,
// 0, 1 and is accepted; `a\..\..\b` goes 1, 0, -1 and is refused.
bool staysInItsDirectory(std::string_view fileName)
{
    if (fileName.empty() || fileName.front() == '\\' || fileName.front() == '/')
        return false;
    if (fileName.size() >= 2 && fileName[1] == ':')
        return false; // a drive, "X:" or "X:name" alike
    int depth = 0;
    std::size_t start = 0;
    while (start <= fileName.size()) {
        const std::size_t end = std::min(fileName.find_first_of("\\/", start), fileName.size());
        const std::string_view component = fileName.substr(start, end - start);
        if (component == "..") {
            // Refused at once, because a later component could bring the count back up: `..\a`
            // would end at 0.
            if (--depth < 0)
                return false;
        } else if (!component.empty() && component != ".") {
            // Empty components and "." add no level. If "." counted, `.\..\x` would go 1, 0, 1 and
            // pass although it leaves the directory.
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

bool RecursiveFindFile(std::string_view fileName, std::string_view startDirectory, std::string& result)
{
    // An empty name would make the start directory itself the match.
    if (fileName.empty() || startDirectory.empty())
        return false;
    const std::string start = platform::toNativePath(startDirectory);
    if (start.empty())
        return false;
    return searchTree(std::string(fileName), start, result, 0);
}

} // namespace libraxis
