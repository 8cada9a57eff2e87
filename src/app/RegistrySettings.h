#pragma once
// The per-machine settings kept in the registry emulation under the program's
// key: the IPF viewer command, the base paths, the CD drive, the notes
// extension, the last update log and the view preferences; in lite mode, the
// view preferences and two values per CD volume.

#include "port/InstallationPaths.h"
#include "port/UserInterface.h"
#include "common/Constants.h"

#include <cstdint>
#include <optional>
#include <string>

namespace libraxis {

// The five stored mode passwords, as the access control keeps them.
struct StoredPasswords {
    std::string maint;
    std::string service;
    std::string admin;
    std::string distributor;
    std::string internal;
};

class RegistrySettings {
public:
    static constexpr std::size_t maxStringValue = 260;

    // Reads the values; in lite mode the lite settings instead. 0 when a
    // required value was missing, 1 otherwise, also when the key cannot be
    // opened (nothing is read then). A missing value takes its default: the
    // IPF viewer command the application named for ".inf" files (a registry
    // override, else the desktop's default application) when there is one, else ".\Iview.exe" with warning 10237; a base path
    // the one derived from the program's location, with warning 10249. On a
    // first start (none of the viewer command and the two base paths exists
    // yet) the defaults are taken without a warning. The CD-ROM drive is
    // LIBRAXIS_CDROM when it is set, else the stored one, else the system's;
    // the variable's directory is not saved in place of the stored drive.
    int restoreSettings(Mode mode, InstallationPaths& paths, UserInterface& ui);
    // Writes every value in a fixed order, stopping at the first failure,
    // which is shown. False on a failure.
    bool saveSettings(Mode mode, const InstallationPaths& paths, const StoredPasswords& passwords,
                      UserInterface& ui) const;

    int restoreLiteSettings(InstallationPaths& paths);

    // The initial view choices (label, view, filter, sort, tool bar), as the
    // preferences window shows and changes them; saveSettings stores them.
    ViewPreferences initialPreferences() const;
    void setInitialPreferences(const ViewPreferences& chosen);

    // Set once restoreSettings has read the program's key: only then may the
    // values be saved without writing defaults over what the key holds.
    bool restored = false;
    bool saveLiteSettings() const;

    std::string ipfViewerCommand = ".\\iview.exe";
    std::string notesExtension = "txt";
    std::string updateLogPath;
    std::uint8_t sortSetting = 0;
    std::uint8_t viewSetting = 1;
    std::uint8_t accessFilterView = 1;
    std::uint8_t iconTitleSetting = 0;
    std::int32_t navigationSetting = 1;

    // Lite mode: the CD's volume name and the two values kept for it.
    std::string cdVolumeName;
    std::int32_t liteWelcomeDone = 0; // value 10303: do not show the welcome again
    std::int32_t liteWelcomeState = 0; // value 10359

private:
    void readViewPreferences(class RegistryReader& reader, Mode mode);
    // The CD-ROM drive saveSettings writes: the one chosen in the window, or
    // what the registry kept while LIBRAXIS_CDROM stood for the drive.
    std::string cdDriveToStore(const InstallationPaths& paths) const;

    // What restoreSettings found: the registry's CD-ROM drive (the system's
    // when it keeps none) and the LIBRAXIS_CDROM directory that won over it.
    std::string storedCdDrive_;
    std::optional<std::string> cdDriveOverride_;
};

} // namespace libraxis
