#pragma once
// Turning a stored path into a path of this system.
//
// The library stores paths as they were written, often on Windows: with `\`
// separators, drive prefixes such as d:, and names in any case. `toNativePath`
// turns a stored path whose macros are already expanded into a native path:
//  - `\` becomes `/`;
//  - a drive prefix x: maps through the drive table of the registry emulation
//    (key HKEY_LOCAL_MACHINE\System\DosDevices, value "X:" = a directory);
//    an unmapped drive gives the empty path, which names no file;
//  - each component that does not exist with its exact case is matched
//    against the directory's entries without regard to case, because CDs and
//    Windows-made data name their files in any case. Components from the
//    first one that matches nothing are kept as written (a file to create).

#include <optional>
#include <string>
#include <string_view>

namespace libraxis::platform {

// Registry key of the drive table, under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view driveTableKey = "System\\DosDevices";

// The directory the drive letter maps to, if the table has one.
std::optional<std::string> mappedDrive(char letter);

// True for a text that begins with a drive prefix such as c: or D:.
bool hasDrivePrefix(std::string_view path);

// Separators and drive only, no look-up of the file system.
std::string toNativeSeparators(std::string_view storedPath);

// The full mapping; empty for an empty path or an unmapped drive.
std::string toNativePath(std::string_view storedPath);

// Resolves the components of a native path without regard to case where the
// exact name does not exist.
std::string resolveCaseInsensitive(const std::string& nativePath);

} // namespace libraxis::platform
