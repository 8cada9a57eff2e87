#include "app/Startup.h"

#include "app/Application.h"
#include "common/Branding.h"
#include "common/CaseInsensitive.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {

StartupOutcome runStartup(Application& app, StartupWindow& window, const std::string& programPath,
                          const std::vector<std::string>& arguments)
{
    Mode mode = Mode::user;
    unsigned long splashId = 10239;

    app.paths.setDefaultPaths(programPath);
    app.loadIniFile(mode);

    if (!arguments.empty()) {
        const CommandLine line = parseCommandLine(arguments);
        if (line.missingPackageList)
            app.ui().showMessage({messageBoxTitle(), "Incorrect number of parameters for package update",
                                  MessageStyle::warning(), 0});
        if (line.mode)
            mode = *line.mode;
        app.recordCDLabel = line.recordCDLabel;
        app.packageUpdateListFile = line.packageListFile;
        if (line.installPasswordGiven)
            app.access.setInstallPassword(line.installPassword);
    }
    splashId = splashTextId(mode);
    // Passwords reset to their defaults send an interactive start to mode
    // user. An unattended or package run keeps its mode: it enters no guarded
    // mode, and falling back to a window would stop an install on a machine
    // without a display.
    if (!app.access.restorePasswords(mode, app.ui()) && IsInteractiveMode(mode)) {
        mode = Mode::user;
        splashId = 10239;
    }
    std::string splash = app.settings.initSet ? app.settings.initText : LoadStringA(splashId);
    splash = replaceCompanyMacro(replaceVendorMacro(splash));

    const bool interactive = IsInteractiveMode(mode);
    window.show(interactive);
    app.restoreSettings(mode);
    app.setEnvironmentVariables();
    app.loadViewers(mode);
    if (interactive) {
        window.showSplash(splash, "", app.paths.getBinPath() + "splash.bmp", 7);
        window.setFocus();
    }
    if (!app.specialStartupProcessing(mode))
        return StartupOutcome::End;
    if (interactive)
        window.attachHelp(helpLibrariesTextId(mode));
    if (!app.access.setMode(mode, app.ui(), app.modeView()))
        return StartupOutcome::End;
    window.setInitialState();

    switch (app.access.mode()) {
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
