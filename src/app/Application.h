#pragma once
// The state of one run of the program and the operations that act on it.
// The main window owns one; lxstool and the runs without a window use one
// alone. Each concern has its own owner here:
//   paths       the base directories and what the path macros stand for
//   settings    the settings file's header lines (welcome, splash, mode, search indexes)
//   registry    the per-machine values kept in the registry emulation
//   access      the mode, the passwords and the processing type
//   library     the bookshelves, their containers and the categories
//   vid         the installation identity file
//   viewers     the viewer registry; temporaryFiles the copies and plug-in
//               files shown from the temporary directory; favorites
//   notifier    tells the windows what happened to the library and the mode
// The subsystems get the parts they work on in context objects
// (viewingContext, changeContext, installationContext, searchContext); none
// of them sees this class.

#include "app/AccessControl.h"
#include "port/InstallationPaths.h"
#include "app/RegistrySettings.h"
#include "app/SettingsFile.h"
#include "port/UserInterface.h"
#include "changes/ChangeContext.h"
#include "changes/InstallationRun.h"
#include "installation/InstallationContext.h"
#include "platform/InstallationLock.h"
#include "library/BookshelfManager.h"
#include "library/LibraryEvents.h"
#include "release/VidFile.h"
#include "search/SearchDataSource.h"
#include "search/SearchHandOver.h"
#include "viewing/ViewingContext.h"

#include <chrono>
#include <deque>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace libraxis {

class Application {
public:
    explicit Application(UserInterface& ui);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    UserInterface& ui() { return ui_; }

    // Settings file and registry values. A settings file whose library
    // section could be read only in part (settings.damage) is reported when
    // it is loaded (the result is then an error) and is never saved: saveIniFile
    // refuses it, and the installations refuse to start (refuseWhileSettingsDamaged).
    std::string settingsFilePath() const;
    ErrorCodes loadIniFile(Mode& mode);
    // The settings file as it was when it was last read.
    platform::FileStamp settingsStamp;
    ErrorCodes saveIniFile();
    // True, after telling the user, when the settings file is damaged: the
    // commands that change the library must not run on a part of it.
    bool refuseWhileSettingsDamaged();
    int restoreSettings(Mode mode) { return registry.restoreSettings(mode, paths, ui_); }
    bool saveSettings();
    // The PDF viewer's search-index keys made to match the library's indexes.
    int CheckSearchIndexList();
    // HELP, PATH and IPF_PATH32 for the viewers started from now on.
    void setEnvironmentVariables();

    std::string getVidFileName() const;
    // The directories change commands may read and write in: the application
    // and local base directories, the CD-ROM drive (the release medium) and
    // the directories an administrator allows in the program key's value
    // ChangeFileRoots (separated by ":"). Change files come from media and
    // downloads; nothing they name may reach beyond these.
    std::vector<std::string> changeFileRoots() const;
    // The journal that makes a checkpoint's saves (bookshelves, settings file,
    // identity file) one step, and the record of an installation in progress;
    // both in the data directory.
    std::string checkpointJournalPath() const;
    std::string installationRecordPath() const;
    // Set by loadIniFile when the last installation was stopped before its end.
    std::optional<InstallationRecord> interruptedInstallation;

    // One writer at a time: a change to the installation (a change file, an
    // installation, an index run, an edit in the window) holds the lock file
    // of the data directory while it lasts (platform/InstallationLock).
    std::string installationLockPath() const;
    // How long a change waits for another writer before it gives up.
    std::chrono::seconds lockWait{180};
    // Takes the lock for the change `command` of `program`, waiting while
    // another writer holds it with a progress window that names the holder
    // (its Cancel gives up). False, after telling the user why (unless the
    // user gave up), when the lock could not be had; `lastLockError` is then
    // InstallationBusy (or the error of the lock file). Each true is matched
    // by one endChange(); changes inside a change take the lock at once.
    bool beginChange(const std::string& program, const std::string& command);
    void endChange();
    bool changing() const { return !changeLocks_.empty(); }
    ErrorCodes lastLockError = NoError;
    // Where the search database lives: the configured ODBC data source, else
    // the embedded file in the installation's data directory.
    SearchDataSource searchDataSource() const;
    bool specialStartupProcessing(Mode mode);

    // Commands posted for the main window to run once start-up is over.
    void postCommand(unsigned long command) { postedCommands.push_back(command); }

    InstallationPaths paths;
    SettingsFile settings;
    RegistrySettings registry;
    AccessControl access;
    BookshelfManager library;
    VidFile vid;
    ViewerManager viewers;
    TemporaryFiles temporaryFiles;
    FavoritesFileManager favorites;
    // What happened to the library and the mode, told to whoever subscribed
    // (the windows); runs without a window leave it without observers.
    LibraryNotifier notifier;
    // Set by the main window while it exists: it shows the library's active
    // bookshelf, which change commands then refuse to delete. False in
    // lxstool and the runs without a window.
    bool windowShowsActiveBookshelf = false;

    // Fills the viewer registry for the mode (IPF viewer command from the registry settings).
    int loadViewers(Mode mode);
    // The favorites file: the data path, the program name and ".fav".
    std::string GetFavoritesFileName() const;
    // What the viewing operations (opening, favorites, comments, notes) work on.
    ViewingContext viewingContext();
    // What the change commands (CommandProcessor, ChangeFileRun) work on.
    ChangeContext changeContext();
    // What the installers (ReleaseInstaller, PackageInstaller) work on.
    InstallationContext installationContext();
    // Where the run stands, for the search component; `accessType` is the
    // window's security filter.
    SearchContext searchContext(int accessType) const;

    bool recordCDLabel = false;
    std::string packageUpdateListFile;
    std::deque<unsigned long> postedCommands;
    // Opens the lite-mode welcome file in its viewer; set by the viewing layer.
    std::function<void(const std::string&)> openWelcomeFile;

private:
    // Finishes or removes the saves of a checkpoint that a stopped process
    // left, and notes a stopped installation.
    void finishInterruptedSaves();
    bool liteStartup();
    void tellSettingsFileDamaged();
    void recordCdLabelFromFile();

    UserInterface& ui_;
    std::vector<std::unique_ptr<platform::InstallationLock>> changeLocks_;
};

// Holds the installation's lock for one scope (see Application::beginChange).
class ChangeScope {
public:
    ChangeScope(Application& app, const std::string& program, const std::string& command)
        : app_(app), held_(app.beginChange(program, command))
    {
    }
    ~ChangeScope()
    {
        if (held_)
            app_.endChange();
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
    bool held() const { return held_; }

private:
    Application& app_;
    bool held_;
};

} // namespace libraxis
