#pragma once
// Files being written are created beside their target under a name that
// says what they are and which process writes them:
//     .<target name>.<process id>.lxpart-<unique>
// A save or an extraction that is killed leaves such a file behind; the next
// write into the same directory recognises it (its process has ended) and
// removes it. Names of the user's own files never take this form by chance.

#include <string>
#include <string_view>

namespace libraxis::platform {

// The name of a partial file for `targetName` (a name without directory)
// written by this process; `unique` tells several such files apart. The
// target part is cut so that the whole name stays a valid file name.
std::string partialFileName(std::string_view targetName, std::string_view unique);

// `length` random letters and digits, to tell files of one writer apart.
std::string uniqueSuffix(std::size_t length);

// True when `name` (without directory) is a partial file whose writer is no
// longer running on this machine.
bool isStalePartialFile(std::string_view name);

// Removes the stale partial files directly inside a directory (given as an
// open directory descriptor, or by path). Errors are ignored: a file that
// cannot be removed now is tried again at the next write.
void removeStalePartialFiles(int directoryFd);
void removeStalePartialFiles(const std::string& directory);

} // namespace libraxis::platform
