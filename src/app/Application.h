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
#include "app/LibraryViewContext.h"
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
#include <utility>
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
    // The settings file as it was when it was last read, or last taken
    // again (retakeSettingsStamp, after the window's own change).
    const platform::FileStamp& settingsStamp() const { return settingsStamp_; }
    void retakeSettingsStamp();
    ErrorCodes saveIniFile();
    // True, after telling the user, when the settings file is damaged: the
    // commands that change the library must not run on a part of it.
    bool refuseWhileSettingsDamaged();
    int restoreSettings(Mode mode) { return registry_.restoreSettings(mode, paths_, ui_); }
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
    // Set by loadIniFile when the last installation was stopped before its
    // end; forgotten when it is carried on or a run of its own starts.
    const std::optional<InstallationRecord>& interruptedInstallation() const { return interruptedInstallation_; }
    void forgetInterruptedInstallation() { interruptedInstallation_.reset(); }

    // One writer at a time: a change to the installation (a change file, an
    // installation, an index run, an edit in the window) holds the lock file
    // of the data directory while it lasts (platform/InstallationLock).
    std::string installationLockPath() const;
    // How long a change waits for another writer before it gives up (180 s
    // unless start-up or lxstool was given --wait).
    std::chrono::seconds lockWait() const { return lockWait_; }
    void setLockWait(std::chrono::seconds wait) { lockWait_ = wait; }
    // Takes the lock for the change `command` of `program`, waiting while
    // another writer holds it with a progress window that names the holder
    // (its Cancel gives up). False, after telling the user why (unless the
    // user gave up), when the lock could not be had; `lastLockError` is then
    // InstallationBusy (or the error of the lock file). Each true is matched
    // by one endChange(); changes inside a change take the lock at once.
    bool beginChange(const std::string& program, const std::string& command);
    void endChange();
    ErrorCodes lastLockError() const { return lastLockError_; }
    // Where the search database lives: the configured ODBC data source, else
    // the embedded file in the installation's data directory.
    SearchDataSource searchDataSource() const;
    bool specialStartupProcessing(Mode mode);

    // Commands posted for the main window to run once start-up is over, in order.
    void postCommand(unsigned long command) { postedCommands_.push_back(command); }
    const std::deque<unsigned long>& postedCommands() const { return postedCommands_; }
    // The first posted command, taken out; nothing when none is left.
    std::optional<unsigned long> takePostedCommand();
    void clearPostedCommands() { postedCommands_.clear(); }

    // The owners of the run's state (see the top of this file).
    InstallationPaths& paths() { return paths_; }
    const InstallationPaths& paths() const { return paths_; }
    SettingsFile& settings() { return settings_; }
    const SettingsFile& settings() const { return settings_; }
    RegistrySettings& registry() { return registry_; }
    const RegistrySettings& registry() const { return registry_; }
    AccessControl& access() { return access_; }
    const AccessControl& access() const { return access_; }
    BookshelfManager& library() { return library_; }
    const BookshelfManager& library() const { return library_; }
    VidFile& vid() { return vid_; }
    const VidFile& vid() const { return vid_; }
    ViewerManager& viewers() { return viewers_; }
    TemporaryFiles& temporaryFiles() { return temporaryFiles_; }
    FavoritesFileManager& favorites() { return favorites_; }
    // What happened to the library and the mode, told to whoever subscribed
    // (the windows); runs without a window leave it without observers.
    LibraryNotifier& notifier() { return notifier_; }

    // Set by the main window while it exists: it shows the library's active
    // bookshelf, which change commands then refuse to delete. False in
    // lxstool and the runs without a window.
    void setWindowShowsActiveBookshelf(bool shows) { windowShowsActiveBookshelf_ = shows; }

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
    // What the main window's library view works on.
    LibraryViewContext libraryViewContext();
    // Where the run stands, for the search component; `accessType` is the
    // window's security filter.
    SearchContext searchContext(AccessType accessType) const;

    // Start-up's options: record the release medium's label (mode unattended),
    // the package update list (mode package).
    void setRecordCDLabel(bool record) { recordCDLabel_ = record; }
    const std::string& packageUpdateListFile() const { return packageUpdateListFile_; }
    void setPackageUpdateListFile(std::string file) { packageUpdateListFile_ = std::move(file); }
    // Opens the lite-mode welcome file; its viewer by default.
    void setWelcomeFileOpener(std::function<void(const std::string&)> open) { openWelcomeFile_ = std::move(open); }

private:
    // Finishes or removes the saves of a checkpoint that a stopped process
    // left, and notes a stopped installation.
    void finishInterruptedSaves();
    bool liteStartup();
    void tellSettingsFileDamaged();
    void recordCdLabelFromFile();

    UserInterface& ui_;
    InstallationPaths paths_;
    SettingsFile settings_;
    RegistrySettings registry_;
    AccessControl access_;
    BookshelfManager library_;
    VidFile vid_;
    ViewerManager viewers_;
    TemporaryFiles temporaryFiles_;
    FavoritesFileManager favorites_;
    LibraryNotifier notifier_;
    bool windowShowsActiveBookshelf_ = false;

    platform::FileStamp settingsStamp_;
    std::optional<InstallationRecord> interruptedInstallation_;
    std::chrono::seconds lockWait_{180};
    ErrorCodes lastLockError_ = NoError;
    std::vector<std::unique_ptr<platform::InstallationLock>> changeLocks_;

    bool recordCDLabel_ = false;
    std::string packageUpdateListFile_;
    std::deque<unsigned long> postedCommands_;
    std::function<void(const std::string&)> openWelcomeFile_;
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
