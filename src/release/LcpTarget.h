#pragma once
// Where an archive member is extracted to.
//
// Archives are downloaded packages, so a member name is untrusted: it is
// joined below the destination directory (a leading `\` included) and may
// never lead out of it. Names are walked one component at a time through
// open directory descriptors, so a symbolic link that appears on the way
// cannot redirect the write either.

#include "release/LcpIo.h"

#include <string>
#include <string_view>
#include <vector>

namespace libraxis::lcp {

// The components of a stored member name, `\` or `/` separated, without the
// empty and "." ones.
std::vector<std::string_view> splitComponents(std::string_view name);

// An open directory and the name of the file to create in it.
struct ExtractionTarget {
    FileHandle directory;
    std::string name;
};

// The place of the member `memberName` (a stored name, `\` or `/` separated)
// below the existing directory `directory` (a native path). Missing
// directories on the way are created. A component that exists in another
// letter case is used as it is, as the program's stored paths always are.
//
// Refused (false, nothing created beyond what was already there) for a name
// with a `..` component or a drive prefix, a name without a file name, a
// symbolic link among its components, an existing component that is not a
// directory, or a final component that is a directory or a special file.
bool targetBelow(const std::string& directory, std::string_view memberName, ExtractionTarget& target);

// The file `path` itself (a native path the caller chose), whose directory
// exists. Refused when it names a directory or a special file.
bool targetFile(const std::string& path, ExtractionTarget& target);

} // namespace libraxis::lcp
