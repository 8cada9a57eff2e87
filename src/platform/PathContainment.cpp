/*
 * Resolves a path component by component against the file system and tells whether the result lies
 * below one of the registered roots. Roots and candidates both go through realpath, so that
 * isWithin can compare plain text. An empty string stands for "cannot be told" throughout, and
 * isWithin rejects it, so a failed resolution ends as a refusal in contain.
 */
#include "platform/PathContainment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace libraxis::platform {
namespace {

std::string workingDirectory()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string parentOf(const std::string& location)
{
    const std::size_t slash = location.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : location.substr(0, slash);
}

std::string joined(const std::string& directory, const std::string& name)
{
    return directory == "/" ? "/" + name : directory + "/" + name;
}

} // namespace

std::string resolvedLocation(const std::string& path)
{
    if (path.empty())
        return {};
    std::string location = path.front() == '/' ? std::string("/") : realPath(workingDirectory());
    if (location.empty())
        return {};
    // Turns false at the first missing component and stays so; from then on names are appended
    // without asking the file system.
    bool exists = true;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        if (component == "." || component == "..") {
            if (!exists)
                return {};
            // The location is already free of links here, so cutting its last component gives the
            // real parent, not the directory that held a link.
            if (component == "..")
                location = parentOf(location);
            continue;
        }
        const std::string next = joined(location, component);
        struct stat info;
        // lstat sees a link itself, so a dangling link counts as existing and then fails in
        // realPath instead of passing for a file yet to be created.
        if (exists && ::lstat(next.c_str(), &info) == 0) {
            location = realPath(next); // follows links, the last one included
            // Other errors, such as a directory that may not be searched, leave the answer unknown
            // and must not be taken for a missing file.
            if (location.empty())
                return {}; // a loop of links, or a link into nothing that exists
        } else if (exists && errno != ENOENT) {
            return {};
        } else {
            exists = false;
            location = next;
        }
    }
    return location;
}

bool isWithin(const std::string& location, const std::string& root)
{
    if (location.empty() || root.empty())
        return false;
    // The root already ends in a slash, so the separator test below would look one character too
    // far.
    if (root == "/")
        return location.front() == '/';
    if (location.compare(0, root.size(), root) != 0)
        return false;
    // A bare prefix is not enough: "/data/library" starts with "/data/lib", but the next character
    // is 'r' and not '/', so it is outside.
    return location.size() == root.size() || location[root.size()] == '/';
}

void PathContainment::addRoot(const std::string& directory)
{
    // The directory must exist when it is added; one that does not resolve is left out without
    // notice, and later changes to its links are not followed.
    const std::string root = realPath(directory);
    if (root.empty() || root == "/")
        return;
    for (const std::string& known : roots_)
        if (known == root)
            return;
    roots_.push_back(root);
}

std::string PathContainment::contain(const std::string& path) const
{
    const std::string location = resolvedLocation(path);
    for (const std::string& root : roots_)
        if (isWithin(location, root))
            return location;
    return {};
}

} // namespace libraxis::platform
