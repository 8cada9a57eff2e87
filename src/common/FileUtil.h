#pragma once
// Text matching, path splitting, directory creation, file copying and the
// look-ups of drives and shell commands. Every path given here is a stored
// path whose macros are expanded: it may use `\` separators, a mapped drive
// prefix and names in another case (platform/NativePath.h); results that name
// files on disk are native paths.

#include <optional>
#include <string>
#include <string_view>

namespace libraxis {

// The longest path the file functions accept, as this system defines it.
std::size_t maxPathLength();

// True when the file or directory exists.
bool exists(std::string_view path);
bool isEmpty(std::string_view text);

// With a "?" in the pattern: a wildcard match without regard to case, "?"
// matching one character and "*" any run. Without one: the whole texts are
// compared without regard to case and "*" is an ordinary character.
bool StringsMatch(std::string_view name, std::string_view pattern);

// Splits at the last separator (`\`, or `/` of a native path): `directory`
// gets the part before it, with the separator when `keepSlash` is set;
// `fileName` the part after it. Without a separator the directory is empty.
void SplitPathName(std::string_view path, std::string& directory, std::string& fileName, int keepSlash);

// The path without double quotes. There are no short names on this system.
std::string GetShortName(std::string_view path);

// Creates every missing directory along the path: 0 on success, -1 for an
// empty path, otherwise the system's error number for the directory that
// could not be created.
int CreateDirectoryPath(std::string_view path);

// 0 on success; -1 when the names are the same (without regard to case) or
// either is empty; otherwise the system's error number. The directory of the
// destination is created, and a read-only destination is replaced.
int copyFile(std::string_view source, std::string_view destination);
// As above, then the copy is made read-only when `readOnly` is non-zero and
// writable otherwise.
int copyFile(std::string_view source, std::string_view destination, int readOnly);

// The mount point of the CD-ROM drive (or the LIBRAXIS_CDROM directory);
// empty when there is none.
std::string GetCDRomDrive();

// The label of the volume that holds the path; empty when it cannot be told.
std::string GetVolumeName(std::string_view path);

// True and the command that opens files of the extension (".pdf" or "pdf") in
// `command`; false with `command` unchanged when there is none. An override in
// the registry emulation's classes root comes first, then the desktop's
// default application, then xdg-open.
bool FindShellCommand(std::string_view extension, std::string& command);
// The program named for the file type itself: the registry override or the
// desktop's default application, without xdg-open; nothing when neither names one.
std::optional<std::string> FindFileTypeCommand(std::string_view extension);

// True when the path begins with the CD macro or lies on a CD-ROM drive.
bool isCdRomFile(std::string_view path);

// True unless the path lies on a network drive or a CD-ROM drive: files
// there are shared or cannot be changed. A RAM disk (tmpfs) is local, and a
// path on no known volume counts as local.
bool isLocalFile(std::string_view path);

// True when a file name an entry keeps beside its container's directory
// stays inside that directory: not absolute (`\` or `/` first), no drive
// (`X:`), and no ".." that goes above the directory (`a\..\b` stays). The
// name comes from change files and the edit windows: a name that climbs out
// would let the entry's file, its copies and its deletion reach any file.
bool staysInItsDirectory(std::string_view fileName);

// Searches the tree below `startDirectory` for `fileName`, the directory
// itself first, then its subdirectories depth first in the order the file
// system lists them. On success `result` receives the native full path.
bool RecursiveFindFile(std::string_view fileName, std::string_view startDirectory, std::string& result);

} // namespace libraxis
