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

constexpr const char* changeFileRootsValue = "ChangeFileRoots";
constexpr unsigned long damagedSettingsFileText = 11047;

} // namespace

Application::Application(UserInterface& ui) : ui_(ui)
{
    library.setMacroPaths(&paths.macroPaths());
    openWelcomeFile = [this](const std::string& file) {
        viewers.ViewFile(paths.nativePath(paths.getAppBasePath()), paths.replaceMacros(file), 0, 1, nullptr);
    };
}

int Application::loadViewers(Mode mode)
{
    return libraxis::loadViewers(viewers, mode, registry.ipfViewerCommand, paths);
}

std::string Application::GetFavoritesFileName() const
{
    return paths.nativePath(paths.getDataPath() + std::string(PROGRAMNAME()) + ".fav");
}

ViewingContext Application::viewingContext()
{
    ViewingContext context{ui_, paths, library, vid, viewers, temporaryFiles, favorites};
    context.mode = access.mode();
    context.vidFileName = getVidFileName();
    context.favoritesFileName = GetFavoritesFileName();
    context.notesExtension = registry.notesExtension.empty() ? std::string("txt") : registry.notesExtension;
    context.registryKey = programRegistryKey();
    return context;
}

ChangeContext Application::changeContext()
{
    ChangeContext context{ui_, paths, library, vid, settings.searchIndexes, notifier, interruptedInstallation,
                          windowShowsActiveBookshelf};
    // Asked when used: an installation switches the processing type while its processor lives.
    context.modeText = [this] { return access.getModeAsString(); };
    context.internalProcessing = [this] { return access.isInternalProcessing() != 0; };
    context.saveSettingsFile = [this] { return saveIniFile(); };
    context.changeFileRoots = [this] { return changeFileRoots(); };
    context.identityFilePath = [this] { return getVidFileName(); };
    context.checkpointJournalPath = [this] { return checkpointJournalPath(); };
    context.searchDataSource = [this] { return searchDataSource(); };
    return context;
}

InstallationContext Application::installationContext()
{
    InstallationContext context{ui_, paths, library, vid, viewers, interruptedInstallation, settings.modeSet,
                                settings.settingsMode, registry.updateLogPath, packageUpdateListFile};
    // Asked when used: an installation switches the processing type and may change the settings file.
    context.mode = [this] { return access.mode(); };
    context.setProcessing = [this](InstallationProcessing processing) {
        switch (processing) {
        case InstallationProcessing::user:
            access.setProcessingMode(AccessControl::UserProcessing);
            break;
        case InstallationProcessing::release:
            access.setProcessingMode(AccessControl::ReleaseProcessing);
            break;
        case InstallationProcessing::package:
            access.setProcessingMode(AccessControl::PackageProcessing);
            break;
        }
    };
    context.installPassword = [this] { return access.installPassword(); };
    context.logIn = [this](std::string_view storedPassword) { return LogIn(storedPassword, ui_) != 0; };
    context.signatureCheck = [this] { return signatureCheckOf(settings); };
    context.saveSettingsFile = [this] { return saveIniFile(); };
    context.identityFilePath = [this] { return getVidFileName(); };
    context.installationRecordPath = [this] { return installationRecordPath(); };
    return context;
}

SearchContext Application::searchContext(int accessType) const
{
    SearchContext context;
    context.mode = access.mode();
    context.accessType = accessType;
    context.systemName = library.getSystem();
    context.categoryId = library.getActiveCategoryID();
    context.pdfSearchIndexes = settings.searchIndexes.count() > 0;
    return context;
}

std::string Application::settingsFilePath() const
{
    return paths.nativePath(paths.getBinPath() + LoadStringA(10302));
}

std::string Application::checkpointJournalPath() const
{
    return paths.nativePath(paths.getDataPath() + std::string(PROGRAMNAME()) + ".journal");
}

std::string Application::installationRecordPath() const
{
    return libraxis::installationRecordPath(paths.nativePath(paths.getDataPath()));
}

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
    if (platform::recoverFileTransaction(checkpointJournalPath()) == platform::TransactionRecovery::Failed)
        messageBox(ui_, replace(LoadStringA(10399), "%s", checkpointJournalPath()), MessageStyle::error());
    interruptedInstallation = readInstallationRecord(installationRecordPath());
}

ErrorCodes Application::loadIniFile(Mode& mode)
{
    finishInterruptedSaves(); // before anything of the library is read
    std::string text;
    ErrorCodes result = IniSignatureError;
    const std::string path = settingsFilePath();
    settingsStamp = platform::fileStamp(path);
    if (!path.empty() && platform::readWholeFile(path, text, fileSizeLimit::settings) == 0)
        result = settings.read(text, mode, library);
    settings.damage.path = path;
    if (!settings.searchIndexes.isEmpty())
        CheckSearchIndexList();
    if (settings.damage.isDamaged()) {
        // The library holds only the part before the damaged line.
        tellSettingsFileDamaged();
        return result == NoError ? IniUnusedError : result;
    }
    if (IsError(result))
        messageBox(ui_, result, MessageStyle::error());
    return result;
}

void Application::tellSettingsFileDamaged()
{
    ui_.showMessage({messageBoxTitle(), damageMessage(damagedSettingsFileText, settings.damage),
                     MessageStyle::error(), damagedSettingsFileText});
}

bool Application::refuseWhileSettingsDamaged()
{
    if (!settings.damage.isDamaged())
        return false;
    tellSettingsFileDamaged();
    return true;
}

ErrorCodes Application::saveIniFile()
{
    if (settings.damage.isDamaged()) {
        // Writing it back would drop every category and bookshelf after the damaged line.
        ui_.showMessage({messageBoxTitle(), damageMessage(settings.damage), MessageStyle::error(), 0});
        return IniWriteError;
    }
    const std::string text = settings.write(library, access.getModeAsString(settings.settingsMode));
    const std::string path = settingsFilePath();
    if (path.empty() || platform::fileSystem().writeFileAtomically(path, text) != 0) {
        messageBox(ui_, IniWriteError, MessageStyle::error());
        return IniWriteError;
    }
    return NoError;
}

bool Application::saveSettings()
{
    if (!registry.saveSettings(access.mode(), paths, access.passwords().values(), ui_))
        return false;
    access.passwords().markSaved();
    return true;
}

int Application::CheckSearchIndexList()
{
    return synchronizePdfSearchIndexes(settings.searchIndexes, paths);
}

void Application::setEnvironmentVariables()
{
    // The viewers expect the help and data directories in HELP (";" separated,
    // as they always did) and, on this system, in front of the old PATH.
    std::string base = paths.nativePath(paths.getAppBasePath());
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string help = base + "/help";
    const std::string data = base + "/data";
    ::setenv("HELP", (help + ";" + data + ";").c_str(), 1);
    const std::string front = help + ":" + data;
    const std::string oldPath = platform::environmentValue("PATH").value_or("");
    if (oldPath.rfind(front, 0) != 0)
        ::setenv("PATH", (oldPath.empty() ? front : front + ":" + oldPath).c_str(), 1);
    ::setenv("IPF_PATH32", base.c_str(), 1);
}

std::vector<std::string> Application::changeFileRoots() const
{
    std::vector<std::string> roots;
    auto add = [&roots](const std::string& native) {
        if (!native.empty())
            roots.push_back(native);
    };
    add(paths.nativePath(paths.getAppBasePath()));
    add(paths.nativePath(paths.getLocalBasePath()));
    if (!paths.getCDRomDrive().empty())
        add(paths.nativePath(paths.getCDRomDrive()));
    add(platform::toNativePath(GetCDRomDrive()));
    platform::Registry key(programRegistryKey(), platform::RegistryRoot::LocalMachine, platform::kKeyRead, false);
    std::string allowed;
    if (key.IsOpen() && key.GetValue(changeFileRootsValue, allowed) == platform::kRegistryOk) {
        std::size_t start = 0;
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
    return paths.nativePath(paths.getDataPath() + std::string(PROGRAMNAME()) + ".vid");
}

SearchDataSource Application::searchDataSource() const
{
    return chooseSearchDataSource(paths.nativePath(paths.getDataPath()));
}

bool Application::liteStartup()
{
    // The installation data file of a CD: line 2 names the mode the CD grants,
    // line 6 the password (scrambled) that must be given first.
    const std::string installData = paths.nativePath(paths.getBinPath() + "install.dat");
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
        if (settings.modeSet) {
            if (granted > settings.settingsMode)
                settings.settingsMode = granted;
        } else {
            settings.settingsMode = granted;
            settings.modeSet = 1;
        }
    }
    if (!registry.liteWelcomeDone && settings.welcomeSet) {
        if (openWelcomeFile)
            openWelcomeFile(settings.welcomeFile);
        if (const auto doNotShowAgain = ui_.askLiteStartup(registry.liteWelcomeDone != 0))
            registry.liteWelcomeDone = *doNotShowAgain ? 1 : 0;
    }
    return true;
}

void Application::recordCdLabelFromFile()
{
    const std::string cidFile = paths.nativePath(paths.getDataPath() + std::string(PROGRAMNAME()) + ".cid");
    std::string text;
    if (platform::readWholeFile(cidFile, text, fileSizeLimit::cdLabel) != 0)
        return;
    std::string label = text.substr(0, text.find('\n'));
    if (!label.empty() && label.back() == '\r')
        label.pop_back();
    std::remove(cidFile.c_str());
    const std::string vidFile = getVidFileName();
    if (!exists(vidFile))
        return;
    vid.setCDUniqueLabel(label);
    if (IsNoError(vid.read(vidFile)))
        vid.save();
}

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
        if (exists(vidFile) && IsNoError(vid.read(vidFile)) && iequals(vid.getCurrentStatus(), LoadStringA(10329)))
            messageBox(ui_, 10329, MessageStyle::warning());
    }
    if (mode == Mode::unattended && recordCDLabel) {
        // Recording the CD's label is all this run does. Like every run at
        // its end, it keeps the registry settings, once it has read them.
        recordCdLabelFromFile();
        if (registry.restored)
            saveSettings();
        return false;
    }
    return true;
}

} // namespace libraxis
