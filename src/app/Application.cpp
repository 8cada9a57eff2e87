/*
 * Ties the settings file, registry settings, access mode, library and viewers of one run together.
 * The path methods build native file names from the program name and the configured directories.
 * The context methods bundle the shared members, with callbacks into this object, for the code
 * that views, searches, changes or installs. At start-up, loadIniFile first finishes what a
 * stopped run left behind and then reads the settings; specialStartupProcessing relies on those
 * settings and on the mode and decides whether the run goes on. A damage record kept in settings_
 * links loading with saving: while it is set, the settings file is not written back.
 */
#include "app/Application.h"

#include "app/PdfSearchIndexes.h"
#include "app/RegistryKey.h"
#include "app/SignatureSettings.h"
#include "common/Branding.h"
#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "text/LineReader.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/FileTransaction.h"
#include "platform/NativePath.h"
#include "platform/Registry.h"
#include "viewing/FavoritesCommands.h"
#include "viewing/ViewerConfiguration.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace libraxis {

namespace {

// Name of the optional value, under the program's registry key, that lists further directories
// separated by colons; changeFileRoots splits it.
constexpr const char* changeFileRootsValue = "ChangeFileRoots";

} // namespace

Application::Application(UserInterface& ui) : ui_(ui)
{
    // The library is given a pointer into paths_, and the callback below captures this, so both
    // depend on this object staying alive at its address.
    library_.setMacroPaths(&paths_.macroPaths());
    openWelcomeFile_ = [this](const std::string& file) {
        viewers_.ViewFile(paths_.nativePath(paths_.getAppBasePath()), paths_.replaceMacros(file), 0, 1, nullptr);
    };
}

int Application::loadViewers(Mode mode)
{
    return libraxis::loadViewers(viewers_, mode, registry_.ipfViewerCommand, paths_);
}

std::string Application::GetFavoritesFileName() const
{
    return paths_.nativePath(paths_.getDataPath() + std::string(PROGRAMNAME()) + ".fav");
}

// The mode, file names and notes extension are worked out at the moment of the call. A context
// kept across a mode change still carries the old mode, so callers get a new one when they need
// it.
ViewingContext Application::viewingContext()
{
    ViewingContext context{ui_, paths_, library_, vid_, viewers_, temporaryFiles_, favorites_};
    context.mode = access_.mode();
    context.vidFileName = getVidFileName();
    context.favoritesFileName = GetFavoritesFileName();
    context.notesExtension = registry_.notesExtension.empty() ? std::string("txt") : registry_.notesExtension;
    context.registryKey = programRegistryKey();
    return context;
}

// The callbacks capture this, so the context must not be used after this object is gone.
ChangeContext Application::changeContext()
{
    ChangeContext context{ui_, paths_, library_, vid_, settings_.searchIndexes, notifier_, interruptedInstallation_,
                          windowShowsActiveBookshelf_};
    // Asked when used: an installation switches the processing type while its processor lives.
    context.modeText = [this] { return access_.getModeAsString(); };
    context.internalProcessing = [this] { return access_.isInternalProcessing() != 0; };
    context.saveSettingsFile = [this] { return saveIniFile(); };
    context.changeFileRoots = [this] { return changeFileRoots(); };
    context.identityFilePath = [this] { return getVidFileName(); };
    context.checkpointJournalPath = [this] { return checkpointJournalPath(); };
    context.searchDataSource = [this] { return searchDataSource(); };
    return context;
}

InstallationContext Application::installationContext()
{
    InstallationContext context{ui_, paths_, library_, vid_, viewers_, interruptedInstallation_, settings_.modeSet,
                                settings_.settingsMode, registry_.updateLogPath, packageUpdateListFile_};
    // Asked when used: an installation switches the processing type and may change the settings file.
    context.mode = [this] { return access_.mode(); };
    // The type asked for passes through AccessControl, which may adjust it: in mode maint, a
    // return to user processing sets MaintenanceProcessing, not UserProcessing.
    context.setProcessing = [this](InstallationProcessing processing) {
        switch (processing) {
        case InstallationProcessing::user:
            access_.setProcessingMode(AccessControl::UserProcessing);
            break;
        case InstallationProcessing::release:
            access_.setProcessingMode(AccessControl::ReleaseProcessing);
            break;
        case InstallationProcessing::package:
            access_.setProcessingMode(AccessControl::PackageProcessing);
            break;
        }
    };
    context.installPassword = [this] { return access_.installPassword(); };
    // Asks again after each wrong entry, so false means that the user cancelled the password
    // window.
    context.logIn = [this](std::string_view storedPassword) { return LogIn(storedPassword, ui_) != 0; };
    context.signatureCheck = [this] { return signatureCheckOf(settings_); };
    context.saveSettingsFile = [this] { return saveIniFile(); };
    context.identityFilePath = [this] { return getVidFileName(); };
    context.installationRecordPath = [this] { return installationRecordPath(); };
    return context;
}

LibraryViewContext Application::libraryViewContext()
{
    LibraryViewContext context{ui_, library_, paths_, registry_.iconTitleSetting, favorites_};
    context.mode = [this] { return access_.mode(); };
    // Maintenance processing does not count as installing, although isInternalProcessing groups it
    // with release processing.
    context.installing = [this] {
        const auto processing = access_.processingType();
        return processing == AccessControl::ReleaseProcessing || processing == AccessControl::PackageProcessing;
    };
    context.viewingContext = [this] { return viewingContext(); };
    return context;
}

SearchContext Application::searchContext(AccessType accessType) const
{
    SearchContext context;
    context.mode = access_.mode();
    context.accessType = numberOf(accessType);
    context.systemName = library_.getSystem();
    context.categoryId = library_.getActiveCategoryID();
    context.pdfSearchIndexes = !settings_.searchIndexes.empty();
    return context;
}

std::string Application::settingsFilePath() const
{
    return paths_.nativePath(paths_.getBinPath() + libraxis::text(TextId::SettingsFileName));
}

std::string Application::checkpointJournalPath() const
{
    return paths_.nativePath(paths_.getDataPath() + std::string(PROGRAMNAME()) + ".journal");
}

std::string Application::installationRecordPath() const
{
    return libraxis::installationRecordPath(paths_.nativePath(paths_.getDataPath()));
}

// When another holder has the lock, this returns early and interruptedInstallation_ keeps the
// value it had.
void Application::finishInterruptedSaves()
{
    // The journal and the run record of a writer still at work, on this
    // machine or another, are its own: only a process that can take the
    // installation's lock finishes what a stopped one left. Where the lock
    // file cannot be used at all (an installation the user may only read),
    // the recovery goes on as it would without it.
    platform::InstallationLock lock(installationLockPath());
    if (!lock.tryAcquire(platform::LockHolder::thisProcess(program_invocation_short_name, "start")) &&
        lock.error() == 0)
        return;
    // A failed recovery is reported but does not stop the start: the installation record is still
    // read afterwards.
    if (platform::recoverFileTransaction(checkpointJournalPath()) == platform::TransactionRecovery::Failed)
        messageBox(ui_, replace(libraxis::text(TextId::JournalNotFinished), "%s", checkpointJournalPath()), MessageStyle::error());
    interruptedInstallation_ = readInstallationRecord(installationRecordPath());
}

void Application::retakeSettingsStamp() { settingsStamp_ = platform::fileStamp(settingsFilePath()); }

// Hands out posted commands in the order they were queued, one per call. The empty check must come
// first, because front() on an empty queue is undefined.
std::optional<unsigned long> Application::takePostedCommand()
{
    if (postedCommands_.empty())
        return std::nullopt;
    const unsigned long command = postedCommands_.front();
    postedCommands_.pop_front();
    return command;
}

ErrorCodes Application::loadIniFile(Mode& mode)
{
    finishInterruptedSaves(); // before anything of the library is read
    std::string text;
    // Preset to an error so that an empty path, or a file that cannot be read within the size
    // limit, is reported like a failed read.
    ErrorCodes result = IniSignatureError;
    const std::string path = settingsFilePath();
    // Taken before the file is read: if the file is changed during or after the read, its new
    // stamp can differ from this one and the change can be noticed.
    settingsStamp_ = platform::fileStamp(path);
    if (!path.empty() && platform::readWholeFile(path, text, fileSizeLimit::settings) == 0)
        result = settings_.read(text, mode, library_);
    settings_.damage.path = path;
    if (!settings_.searchIndexes.empty())
        CheckSearchIndexList();
    // Damage is handled before the general error so that the user sees one message, not two.
    if (settings_.damage.isDamaged()) {
        // The library holds only the part before the damaged line.
        tellSettingsFileDamaged();
        // A damaged file must not look like a success to the caller, so a NoError from the read is
        // turned into IniUnusedError here.
        return result == NoError ? IniUnusedError : result;
    }
    if (IsError(result))
        messageBox(ui_, result, MessageStyle::error());
    return result;
}

void Application::tellSettingsFileDamaged()
{
    ui_.showMessage({messageBoxTitle(), damageMessage(TextId::DamagedSettingsFile, settings_.damage),
                     MessageStyle::error(), TextId::DamagedSettingsFile});
}

// True means that the caller must give up its action; the user has then already been told why.
bool Application::refuseWhileSettingsDamaged()
{
    if (!settings_.damage.isDamaged())
        return false;
    tellSettingsFileDamaged();
    return true;
}

ErrorCodes Application::saveIniFile()
{
    if (settings_.damage.isDamaged()) {
        // Writing it back would drop every category and bookshelf after the damaged line.
        ui_.showMessage({messageBoxTitle(), damageMessage(settings_.damage), MessageStyle::error(), TextId::None});
        return IniWriteError;
    }
    // The mode written is settingsMode, the one belonging to the settings file, and not the mode
    // the run is in now, which may differ.
    const std::string text = settings_.write(library_, access_.getModeAsString(settings_.settingsMode));
    const std::string path = settingsFilePath();
    // An empty path counts as a failed write. The atomic write is there so that a failure part way
    // does not leave a half-written settings file.
    if (path.empty() || platform::fileSystem().writeFileAtomically(path, text) != 0) {
        messageBox(ui_, IniWriteError, MessageStyle::error());
        return IniWriteError;
    }
    return NoError;
}

bool Application::saveSettings()
{
    if (!registry_.saveSettings(access_.mode(), paths_, access_.passwords().values(), ui_))
        return false;
    // Cleared only after a successful save; after a failure the passwords still count as modified
    // and the next save has to write them.
    access_.passwords().markSaved();
    return true;
}

int Application::CheckSearchIndexList()
{
    return synchronizePdfSearchIndexes(settings_.searchIndexes, paths_);
}

void Application::setEnvironmentVariables()
{
    // The viewers expect the help and data directories in HELP (";" separated,
    // as they always did) and, on this system, in front of the old PATH.
    std::string base = paths_.nativePath(paths_.getAppBasePath());
    // Strips trailing slashes so that the paths joined below have single separators: "/opt/lib/"
    // becomes "/opt/lib" and gives "/opt/lib/help". The size test keeps a base of "/" from
    // becoming empty.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string help = base + "/help";
    const std::string data = base + "/data";
    ::setenv("HELP", (help + ";" + data + ";").c_str(), 1);
    const std::string front = help + ":" + data;
    const std::string oldPath = platform::environmentValue("PATH").value_or("");
    // Looks only at the start of PATH, so a second call, or a child started with this environment,
    // does not add the directories again. An empty old PATH gets no trailing colon, since an empty
    // entry would mean the current directory.
    if (oldPath.rfind(front, 0) != 0)
        ::setenv("PATH", (oldPath.empty() ? front : front + ":" + oldPath).c_str(), 1);
    ::setenv("IPF_PATH32", base.c_str(), 1);
}

// Collects the roots from the configured base paths, the CD drive and the registry list. Empty
// paths are dropped and duplicates are kept. If the key or the value cannot be read, the roots
// found so far are the result.
std::vector<std::string> Application::changeFileRoots() const
{
    std::vector<std::string> roots;
    auto add = [&roots](const std::string& native) {
        if (!native.empty())
            roots.push_back(native);
    };
    add(paths_.nativePath(paths_.getAppBasePath()));
    add(paths_.nativePath(paths_.getLocalBasePath()));
    if (!paths_.getCDRomDrive().empty())
        add(paths_.nativePath(paths_.getCDRomDrive()));
    add(platform::toNativePath(GetCDRomDrive()));
    platform::Registry key(programRegistryKey(), platform::RegistryRoot::LocalMachine, platform::kKeyRead, false);
    std::string allowed;
    if (key.IsOpen() && key.GetValue(changeFileRootsValue, allowed) == platform::kRegistryOk) {
        std::size_t start = 0;
        // For "/a::/b" the pieces are "/a", an empty one that add skips, and "/b". When no colon
        // is left, min turns npos into the length, so the next start is length + 1 and the loop
        // ends. A trailing colon leaves start equal to the length, which substr still accepts.
        while (start <= allowed.size()) {
            const std::size_t end = std::min(allowed.find(':', start), allowed.size());
            add(allowed.substr(start, end - start));
            start = end + 1;
        }
    }
    return roots;
}

std::string Application::getVidFileName() const
{
    return paths_.nativePath(paths_.getDataPath() + std::string(PROGRAMNAME()) + ".vid");
}

SearchDataSource Application::searchDataSource() const
{
    return chooseSearchDataSource(paths_.nativePath(paths_.getDataPath()));
}

// False only when the password was asked for and the window was cancelled. Without a readable
// installation data file, the password and mode steps are skipped.
bool Application::liteStartup()
{
    // The installation data file of a CD: line 2 names the mode the CD grants,
    // line 6 the password (scrambled) that must be given first.
    const std::string installData = paths_.nativePath(paths_.getBinPath() + "install.dat");
    std::string text;
    if (platform::readWholeFile(installData, text, fileSizeLimit::installationData) == 0) {
        std::vector<std::string> lines;
        LineReader reader(text);
        std::string_view line;
        while (lines.size() < 6 && reader.next(line))
            lines.emplace_back(line);
        lines.resize(6);
        const std::string password = lines[5].substr(0, 255);
        if (!password.empty() && !LogIn(password, ui_))
            return false;
        const Mode granted = MapStringToMode(lines[1]);
        // A mode already set is only ever raised, by the order of the Mode values: a granted admin
        // replaces user, but leaves service as it is.
        if (settings_.modeSet) {
            if (granted > settings_.settingsMode)
                settings_.settingsMode = granted;
        } else {
            settings_.settingsMode = granted;
            settings_.modeSet = 1;
        }
    }
    if (!registry_.liteWelcomeDone && settings_.welcomeSet) {
        if (openWelcomeFile_)
            openWelcomeFile_(settings_.welcomeFile);
        // The condition tests whether an answer came, not what it was: an answer of false stores
        // 0, while no answer leaves the flag unchanged.
        if (const auto doNotShowAgain = ui_.askLiteStartup(registry_.liteWelcomeDone != 0))
            registry_.liteWelcomeDone = *doNotShowAgain ? 1 : 0;
    }
    return true;
}

void Application::recordCdLabelFromFile()
{
    const std::string cidFile = paths_.nativePath(paths_.getDataPath() + std::string(PROGRAMNAME()) + ".cid");
    std::string text;
    if (platform::readWholeFile(cidFile, text, fileSizeLimit::cdLabel) != 0)
        return;
    // Only the first line counts, without its line end: "DISC1\r\n" gives "DISC1". Without a
    // newline the whole text is taken.
    std::string label = text.substr(0, text.find('\n'));
    if (!label.empty() && label.back() == '\r')
        label.pop_back();
    // The label file is used up here, even when there is no .vid file to record the label in.
    std::remove(cidFile.c_str());
    const std::string vidFile = getVidFileName();
    if (!exists(vidFile))
        return;
    vid_.setCDUniqueLabel(label);
    if (IsNoError(vid_.read(vidFile)))
        vid_.save();
}

// False tells the caller to end the run, which can also mean that its work is done. Mode lite
// takes its own path, without the favorites and .vid checks below.
bool Application::specialStartupProcessing(Mode mode)
{
    if (mode == Mode::lite)
        return liteStartup();
    // Read before anything can change them: the first favorite added is
    // written together with those already in the file.
    ViewingContext context = viewingContext();
    FavoritesCommands(context).LoadFavoritesFile();
    if (IsInteractiveMode(mode)) {
        const std::string vidFile = getVidFileName();
        if (exists(vidFile) && IsNoError(vid_.read(vidFile)) && iequals(vid_.getCurrentStatus(), libraxis::text(TextId::InstallationNotComplete)))
            messageBox(ui_, TextId::InstallationNotComplete, MessageStyle::warning());
    }
    if (mode == Mode::unattended && recordCDLabel_) {
        // Recording the CD's label is all this run does. Like every run at
        // its end, it keeps the registry settings, once it has read them.
        recordCdLabelFromFile();
        // Saving settings that were never read would put unread values over the stored ones.
        if (registry_.restored)
            saveSettings();
        return false;
    }
    return true;
}

} // namespace libraxis
