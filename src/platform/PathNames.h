#pragma once
// Native paths taken apart and put together. The lexical ones look at the
// text only; absolutePath asks for the working directory and weaklyCanonical
// for the links of the part that exists.

#include <string>

namespace libraxis::platform {

// "a/./b/../c/" becomes "a/c/": ".", ".." and repeated separators resolved
// in the text, without looking at the file system.
std::string lexicallyNormal(const std::string& path);
// The path from the root, lexically normal: a relative path starts at the
// working directory. Empty when it cannot be told (an empty path, no working
// directory).
std::string absolutePath(const std::string& path);
// The existing part with its links, "." and ".." resolved, the rest appended
// lexically normal; empty when the existing part cannot be resolved.
std::string weaklyCanonical(const std::string& path);
// "dir/name.ext" → "dir"; "dir/" → "dir" (the name after the last separator is empty).
std::string parentPath(const std::string& path);
// "dir/name.ext" → "name.ext".
std::string fileName(const std::string& path);
// "dir/name.ext" → "name"; a name that starts with its only dot keeps it (".profile").
std::string fileStem(const std::string& path);

} // namespace libraxis::platform
