#include "app/PostedCommands.h"

#include "app/Application.h"
#include "installation/PackageInstaller.h"
#include "installation/ReleaseInstaller.h"
#include "app/Startup.h"
#include "changes/CommandProcessor.h"
#include "platform/NativePath.h"

#include <optional>

namespace libraxis {

PostedCommandsOutcome runPostedCommands(Application& app)
{
    PostedCommandsOutcome outcome;
    // An installation on a library read only in part could not save it.
    if (!app.postedCommands().empty() && app.refuseWhileSettingsDamaged()) {
        app.clearPostedCommands();
        outcome.allDone = false;
        return outcome;
    }
    CommandProcessor processor(app.changeContext());
    while (const std::optional<unsigned long> posted = app.takePostedCommand()) {
        const unsigned long command = *posted;
        if (command == installReleaseCommand) {
            ReleaseInstaller installer(app.installationContext(), processor);
            outcome.allDone = installer.newReleaseCmd() && outcome.allDone;
            outcome.quitRequested = outcome.quitRequested || installer.quitRequested();
        } else if (command == packageUpdateCommand) {
            PackageInstaller installer(app.installationContext(), processor);
            outcome.allDone =
                installer.packageUpdateCmd(platform::toNativePath(app.packageUpdateListFile())) && outcome.allDone;
            outcome.quitRequested = outcome.quitRequested || installer.quitRequested();
        }
    }
    // A command refused because its bookshelf is damaged was not installed,
    // whatever the commands after it did.
    if (processor.damagedShelfRefusals() != 0)
        outcome.allDone = false;
    // A run without a window ends here: it keeps the registry settings its
    // installations changed (the path of the last update log) as the window
    // keeps them when it closes.
    if (!IsInteractiveMode(app.access().mode()) && !app.saveSettings())
        outcome.allDone = false;
    return outcome;
}

} // namespace libraxis
