#include "app/Startup.h"

#include "app/Application.h"
#include "installation/ReleaseInstaller.h"
#include "changes/CommandProcessor.h"
#include "common/Branding.h"
#include "text/CaseInsensitive.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {

namespace {

// Says that the last installation was stopped before its end. The release
// mode carries a stopped release on by installing it; the package mode a
// stopped package list; the window offers a stopped release or package list
// again (with its confirmation). A change file applied by lxstool is carried
// on by lxstool.
void carryOnStoppedInstallation(Application& app, Mode mode)
{
    if (!app.interruptedInstallation())
        return;
    const InstallationRecord stopped = *app.interruptedInstallation();
    const bool interactive = IsInteractiveMode(mode);
    bool carriedOn = false;
    if (stopped.kind == InstallationRecord::Kind::Release) {
        carriedOn = interactive || mode == Mode::unattended;
        if (interactive)
            app.postCommand(installReleaseCommand);
    } else if (stopped.kind == InstallationRecord::Kind::Packages) {
        carriedOn = mode == Mode::package || (interactive && !stopped.source.empty());
        if (interactive && carriedOn) {
            app.setPackageUpdateListFile(stopped.source);
            app.postCommand(packageUpdateCommand);
        }
    }
    std::string text = libraxis::text(carriedOn ? TextId::InterruptedInstallationCarriedOn : TextId::InterruptedInstallationToRunAgain);
    text = replace(replace(text, "%s1", stopped.describe()), "%s2", stopped.started);
    messageBox(app.ui(), text, MessageStyle::information());
    if (!carriedOn)
        app.forgetInterruptedInstallation(); // what runs now is not the stopped installation
}

} // namespace

std::string installedVersionAndRelease(Application& app, std::string_view separator)
{
    CommandProcessor processor(app.changeContext());
    ReleaseInstaller installed(app.installationContext(), processor);
    return installed.getVersionInfo() + std::string(separator) + installed.getReleaseInfo();
}

std::string splashSecondLine(Application& app)
{
    return installedVersionAndRelease(app, "   ");
}

StartupOutcome runStartup(Application& app, StartupWindow& window, const std::string& programPath,
                          const std::vector<std::string>& arguments)
{
    Mode mode = Mode::user;
    TextId splashId = TextId::SplashUser;

    app.paths().setDefaultPaths(programPath);
    const CommandLine line = parseCommandLine(arguments);
    if (line.lockWait)
        app.setLockWait(*line.lockWait);
    if (!line.badLockWait.empty())
        app.ui().showMessage({messageBoxTitle(),
                              "--wait " + line.badLockWait + ": not a number of seconds; the change waits " +
                                  std::to_string(app.lockWait().count()) + " seconds for another one.",
                              MessageStyle::warning(), TextId::None});
    // An installation without a window changes the library from its start:
    // it holds the installation's lock before it reads anything of it, so it
    // starts from what another writer saved, and keeps it to its end.
    if (line.mode == Mode::unattended || line.mode == Mode::package) {
        const std::string what = line.mode == Mode::package ? "P " + line.packageListFile : "N (install a release)";
        if (!app.beginChange("libraxis", what))
            return StartupOutcome::Failed;
    }
    app.loadIniFile(mode);

    if (!arguments.empty()) {
        if (line.missingPackageList)
            app.ui().showMessage({messageBoxTitle(), "Incorrect number of parameters for package update",
                                  MessageStyle::warning(), TextId::None});
        if (line.mode)
            mode = *line.mode;
        app.setRecordCDLabel(line.recordCDLabel);
        app.setPackageUpdateListFile(line.packageListFile);
        if (line.installPasswordGiven)
            app.access().setInstallPassword(line.installPassword);
    }
    splashId = splashTextId(mode);
    // Passwords reset to their defaults send an interactive start to mode
    // user. An unattended or package run keeps its mode: it enters no guarded
    // mode, and falling back to a window would stop an install on a machine
    // without a display.
    const std::string installationDefaults = app.paths().nativePath(app.paths().getBinPath() + defaultPasswordsFileName);
    if (!app.access().restorePasswords(mode, app.ui(), installationDefaults) && IsInteractiveMode(mode)) {
        mode = Mode::user;
        splashId = TextId::SplashUser;
    }
    std::string splash = app.settings().initSet ? app.settings().initText : libraxis::text(splashId);
    splash = replaceCompanyMacro(replaceVendorMacro(splash));

    const bool interactive = IsInteractiveMode(mode);
    app.restoreSettings(mode);
    app.setEnvironmentVariables();
    app.loadViewers(mode);
    // The splash comes before the main window; the windows that start-up
    // opens after it wait until it has closed.
    if (interactive)
        window.showSplash(splash, splashSecondLine(app), app.paths().nativePath(app.paths().getBinPath() + "splash.bmp"),
                          7);
    window.show(interactive);
    if (interactive)
        window.setFocus();
    if (!app.specialStartupProcessing(mode))
        return StartupOutcome::End;
    if (interactive)
        window.attachHelp(helpLibrariesTextId(mode));
    if (!app.access().setMode(mode, app.ui(), app.notifier()))
        return StartupOutcome::End;
    window.setInitialState();
    carryOnStoppedInstallation(app, app.access().mode());

    switch (app.access().mode()) {
    case Mode::unattended:
        app.postCommand(installReleaseCommand);
        return StartupOutcome::InstallRelease;
    case Mode::package:
        app.postCommand(packageUpdateCommand);
        return StartupOutcome::UpdatePackages;
    default:
        return StartupOutcome::Interactive;
    }
}

} // namespace libraxis
