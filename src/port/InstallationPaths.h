#pragma once
// The directories of an installation: the application base directory (A),
// the local base directory (L) and the CD-ROM drive, which the path macros
// $+HOME., $+LOCAL. and $+CD. stand for, and the directories derived from
// them. Paths are kept in stored form (A + "\bin\"); turn them into native
// paths with platform::toNativePath where files are opened.

#include "common/Macros.h"

#include <string>
#include <string_view>

namespace libraxis {

class InstallationPaths {
public:
    // A is the parent of the program's directory ("." when there is none),
    // or, for an installed program, the library home written at install time
    // (platform::installedLibraryHome); L = A. LIBRAXIS_HOME, when set, is A instead.
    // The CD-ROM drive is platform::cdRomDrive() (LIBRAXIS_CDROM when set).
    void setDefaultPaths(std::string_view programPath);
    // True when LIBRAXIS_HOME chose A: the base path in the registry then
    // does not replace it.
    bool homeFromEnvironment() const { return homeFromEnvironment_; }

    const std::string& getAppBasePath() const { return paths_.appBasePath; }
    const std::string& getLocalBasePath() const { return paths_.localBasePath; }
    const std::string& getCDRomDrive() const { return paths_.cdDrive; }
    std::string getBinPath() const { return paths_.appBasePath + "\\bin\\"; }
    std::string getDataPath() const { return paths_.appBasePath + "\\data\\"; }
    std::string getDownloadPath() const { return paths_.appBasePath + "\\download\\"; }
    std::string getNotesPath() const { return paths_.localBasePath + "\\notes\\"; }

    void setAppBasePath(std::string_view path) { paths_.appBasePath = path; }
    void setLocalBasePath(std::string_view path) { paths_.localBasePath = path; }
    void setCDRomDrive(std::string_view drive) { paths_.cdDrive = drive; }

    // What the path macros expand to; the object stays valid for the run.
    const MacroPaths& macroPaths() const { return paths_; }
    std::string replaceMacros(std::string_view text) const { return libraxis::replaceMacros(text, paths_); }
    // A stored path with its macros replaced, as a native path.
    std::string nativePath(std::string_view storedPath) const;

private:
    MacroPaths paths_;
    bool homeFromEnvironment_ = false;
};

} // namespace libraxis
