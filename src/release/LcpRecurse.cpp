// Recurse: adding a tree of files to a package archive.

#include "release/LcpFile.h"

#include "text/CaseInsensitive.h"
#include "common/Wildcard.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace libraxis {
namespace {

// `*` matches any run and `?` one character, without regard to case; "*.*"
// matches every name, with or without a dot, as it always has for this program.
bool matchesWildcard(std::string_view name, std::string_view pattern)
{
    return pattern == "*.*" || wildcardMatch(name, pattern);
}

// The names in the directory that match, sorted without regard to case (byte
// order between names that differ in case only), so the members are added in
// the same order whatever order the file system lists them in.
std::vector<std::string> matchingNames(const std::string& nativeDirectory, std::string_view pattern)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(nativeDirectory.c_str()), ::closedir);
    if (!handle)
        return names;
    while (const dirent* entry = ::readdir(handle.get())) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != ".." && matchesWildcard(name, pattern))
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = icompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

} // namespace

ErrorCodes Recurse(LXSCompressedFile& archive, const std::string& pattern, std::ostream& out)
{
    // The wildcard belongs to the last component; what comes before it is the
    // prefix every added path starts with.
    const std::size_t lastSeparator = pattern.find_last_of("\\/");
    const std::string prefix = lastSeparator == std::string::npos ? std::string() : pattern.substr(0, lastSeparator + 1);
    const std::string namePattern = pattern.substr(prefix.size());
    const char separator = lastSeparator == std::string::npos ? '\\' : pattern[lastSeparator];

    const std::string nativeDirectory = prefix.empty() ? std::string(".") : platform::toNativePath(prefix);
    if (nativeDirectory.empty())
        return NoError;

    ErrorCodes lastFailure = NoError;
    for (const std::string& name : matchingNames(nativeDirectory, namePattern)) {
        const std::string path = prefix + name;
        const std::string nativePath = nativeDirectory + "/" + name;
        struct stat linkInfo, info;
        if (::lstat(nativePath.c_str(), &linkInfo) != 0 || ::stat(nativePath.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            // A link to a directory could lead back up the tree: not followed.
            if (name.front() == '.' || S_ISLNK(linkInfo.st_mode))
                continue;
            if (const ErrorCodes result = Recurse(archive, path + separator + "*", out); result != NoError)
                lastFailure = result;
        } else if (S_ISREG(info.st_mode)) {
            const ErrorCodes result = archive.AddFile(path.c_str(), 1);
            if (result == NoError) {
                out << "File " << path << " added\n";
            } else {
                out << "Error adding file " << path << ", reason " << static_cast<int>(result) << "\n";
                lastFailure = result;
            }
        }
    }
    return lastFailure;
}

} // namespace libraxis
