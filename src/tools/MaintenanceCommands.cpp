// lxstool change-container SHELF DIRECTORY: copy the files of a bookshelf's
// installation containers (indexes 0 to 99) of the installation that
// LIBRAXIS_HOME names into counterparts below DIRECTORY and point its books
// at them, as Change Container of the window does. Messages and progress go
// to standard error; standard output says how many books moved and how many
// keep their old container. Exit status 0 when every book moved, 1 otherwise.

#include "changes/BookshelfMaintenance.h"
#include "tools/Commands.h"
#include "tools/Installation.h"

#include <iostream>

namespace libraxis::tools {
namespace {

int changeContainerCommand(const Args& args);

const Command changeContainerEntry{
    "change-container", "[--wait SECONDS] SHELF DIRECTORY",
    "copy the files of a bookshelf's installation containers below DIRECTORY and point its books at the copies",
    changeContainerCommand};
const CommandRegistration registration{changeContainerEntry};

int changeContainerCommand(const Args& arguments)
{
    Args args = arguments;
    std::chrono::seconds wait = defaultLockWait;
    if (!takeWaitOption(args, wait) || args.size() != 2)
        return usageError(changeContainerEntry);
    int status = exitOk;
    const std::unique_ptr<Installation> installation =
        openInstallationForChange("change-container", "change-container " + args[0] + ' ' + args[1], wait, status);
    if (!installation)
        return status;
    Application& app = installation->app;
    app.restoreSettings(installation->mode);
    BookshelfRecord* shelf = app.library().findBookshelf(args[0]);
    if (!shelf) {
        std::cerr << "lxstool change-container: no bookshelf " << args[0] << '\n';
        return exitFailed;
    }
    ChangeContext context = app.changeContext();
    std::unique_ptr<ProgressWindow> progress = installation->ui.openProgress("change-container");
    const auto result = BookshelfMaintenance(context).changeContainers(*shelf, args[1], *progress);
    if (!result)
        return exitFailed;
    std::cout << "moved " << result->moved << ", kept " << result->failed << '\n';
    return result->completed && result->failed == 0 ? exitOk : exitFailed;
}

} // namespace
} // namespace libraxis::tools
