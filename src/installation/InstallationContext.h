#pragma once
// What the installers (ReleaseInstaller, PackageInstaller) work on: the parts
// of the application's state they read and change, handed over by the
// application object that owns them (Application::installationContext()).
//
// An installation changes the processing type, the settings file's mode and
// the stopped installation it carries on while it runs: such parts are
// references or are asked for when used, never copied when the context is made.

#include "changes/InstallationRun.h"
#include "common/Constants.h"
#include "common/ErrorCodes.h"
#include "installation/SignatureCheck.h"
#include "library/BookshelfManager.h"
#include "port/InstallationPaths.h"
#include "port/UserInterface.h"
#include "release/VidFile.h"
#include "viewing/ViewerManager.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace libraxis {

// The processing type an installation runs the change commands under.
enum class InstallationProcessing { user, release, package };

struct InstallationContext {
    InstallationContext(UserInterface& ui, const InstallationPaths& paths, BookshelfManager& library, VidFile& vid,
                        ViewerManager& viewers, std::optional<InstallationRecord>& interruptedInstallation,
                        int& settingsModeSet, Mode& settingsMode, std::string& updateLogPath,
                        const std::string& packageUpdateListFile)
        : ui(ui), paths(paths), library(library), vid(vid), viewers(viewers),
          interruptedInstallation(interruptedInstallation), settingsModeSet(settingsModeSet),
          settingsMode(settingsMode), updateLogPath(updateLogPath), packageUpdateListFile(packageUpdateListFile)
    {
    }

    UserInterface& ui;
    const InstallationPaths& paths;
    BookshelfManager& library;
    VidFile& vid;
    // Shows the release notes and the update log.
    ViewerManager& viewers;
    // Set when the last installation was stopped before its end; an
    // installation that carries it on, or starts anew, clears it.
    std::optional<InstallationRecord>& interruptedInstallation;
    // The settings file's MODE line (set or not, and its mode), which a
    // release medium's installation data may raise.
    int& settingsModeSet;
    Mode& settingsMode;
    // The registry value that names the last update log.
    std::string& updateLogPath;
    // The package update list start-up was given (mode package).
    const std::string& packageUpdateListFile;

    // What only the application knows or does.
    // The access mode of the run.
    std::function<Mode()> mode;
    // Switches the processing type the change commands run under.
    std::function<void(InstallationProcessing)> setProcessing;
    // The install password given on the command line (modes without a window).
    std::function<std::string()> installPassword;
    // Asks for a password until it matches `storedPassword`; false when cancelled.
    std::function<bool(std::string_view storedPassword)> logIn;
    // The signature check by the settings file as it is now.
    std::function<SignatureCheck()> signatureCheck;
    // Writes the settings file: its header lines and the library section.
    std::function<ErrorCodes()> saveSettingsFile;
    // The native paths of the identity file and of the record of an installation in progress.
    std::function<std::string()> identityFilePath;
    std::function<std::string()> installationRecordPath;
};

} // namespace libraxis
