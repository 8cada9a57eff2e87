#pragma once
// Whether a native path lies below a directory once symbolic links, "." and
// ".." are resolved: the check that keeps what outside input names inside
// the places it may touch.

#include <string>
#include <vector>

namespace libraxis::platform {

// The absolute location `path` names: the part that exists with every
// symbolic link, "." and ".." resolved (the last component too), and the rest
// appended as written. Relative paths start at the working directory. Empty
// when it cannot be told: a ".." or "." after a component that does not exist
// (a later directory creation would make it mean something else), a loop of
// links, or an empty path.
std::string resolvedLocation(const std::string& path);

// True when `location` (resolved) is `root` (resolved) or lies below it,
// compared component by component.
bool isWithin(const std::string& location, const std::string& root);

// The directories a program may act in, each resolved once. The file system
// root is never one of them: it would allow everything.
class PathContainment {
public:
    void addRoot(const std::string& directory);
    const std::vector<std::string>& roots() const { return roots_; }
    // The resolved location of `path` when it lies within one of the roots;
    // empty otherwise.
    std::string contain(const std::string& path) const;

private:
    std::vector<std::string> roots_;
};

} // namespace libraxis::platform
