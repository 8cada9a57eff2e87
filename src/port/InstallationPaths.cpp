#include "port/InstallationPaths.h"

#include "platform/Environment.h"
#include "platform/NativePath.h"
#include "platform/ProgramLocation.h"
#include "platform/Volumes.h"

namespace libraxis {

void InstallationPaths::setDefaultPaths(std::string_view programPath)
{
    if (const auto home = platform::homeOverride()) {
        paths_.appBasePath = *home;
        homeFromEnvironment_ = true;
    } else if (const auto installed = platform::installedLibraryHomeFor(platform::programDataDirectoryFor(
                   std::string(programPath.substr(0, programPath.find_last_of('/')))))) {
        // An installed program keeps its files apart from the library's.
        paths_.appBasePath = *installed;
        homeFromEnvironment_ = false;
    } else {
        // Drop the program's name, then trailing separators, then the program's
        // own directory: a program in /opt/lx/bin gives /opt/lx.
        std::string_view path = programPath;
        std::string drive;
        if (platform::hasDrivePrefix(path)) {
            drive = path.substr(0, 2);
            path.remove_prefix(2);
        }
        const std::size_t name = path.find_last_of("\\/");
        path = name == std::string_view::npos ? std::string_view() : path.substr(0, name);
        while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
            path.remove_suffix(1);
        const std::size_t parent = path.find_last_of("\\/");
        if (parent == std::string_view::npos)
            paths_.appBasePath = ".";
        else if (parent == 0)
            paths_.appBasePath = drive.empty() ? std::string(path.substr(0, 1)) : drive;
        else
            paths_.appBasePath = drive + std::string(path.substr(0, parent));
        homeFromEnvironment_ = false;
    }
    paths_.localBasePath = paths_.appBasePath;
    // Until the registry's value is read (a run of lxstool never reads it),
    // the CD-ROM drive is LIBRAXIS_CDROM or the system's.
    paths_.cdDrive = platform::cdRomDrive();
}

std::string InstallationPaths::nativePath(std::string_view storedPath) const
{
    return platform::toNativePath(replaceMacros(storedPath));
}

} // namespace libraxis
