// lxstool favorites normalize IN OUT: read a favorites file and write it back
// in the current layout.
// lxstool open SHELF ENTRY: open an entry of a bookshelf (by number or name)
// of the installation that LIBRAXIS_HOME names, as a double click does, with
// the user interface of runs without a window: messages go to standard error
// and every question takes its safe default (so a CD prompt is cancelled and a
// location window chooses nothing). The command waits for the viewers of
// extracted copies, then deletes the copies. Exit status 0 when the entry was
// opened, 1 otherwise: also when its viewer could not be started or ended at
// once with an error status.

#include "app/Application.h"
#include "text/CaseInsensitive.h"
#include "common/Macros.h"
#include "library/BookshelfRecord.h"
#include "tools/Commands.h"
#include "tools/Installation.h"
#include "viewing/Favorites.h"
#include "viewing/ItemOpener.h"

#include <charconv>
#include <iostream>

namespace libraxis::tools {
namespace {

int favoritesCommand(const Args& args);
int openCommand(const Args& args);

const Command favoritesEntry{"favorites", "normalize IN OUT", "read a favorites file (.fav) and write it as OUT, version 1",
                             favoritesCommand};
const Command openEntry{"open", "SHELF ENTRY",
                        "open an entry (number or file name) of a bookshelf (number or name) of the installation of "
                        "LIBRAXIS_HOME",
                        openCommand};
const CommandRegistration favoritesRegistration{favoritesEntry};
const CommandRegistration openRegistration{openEntry};

int reportFileError(ErrorCodes code, const std::string& path)
{
    if (code != FileNotFound)
        return reportError(code);
    std::cerr << "error " << code << ": " << replace(ErrorAsString(code), "%s", path) << '\n';
    return exitFailed;
}

int favoritesCommand(const Args& args)
{
    if (args.size() != 3 || args[0] != "normalize")
        return usageError(favoritesEntry);
    FavoritesFileManager favorites;
    if (const ErrorCodes code = favorites.Read(args[1]); IsError(code))
        return reportFileError(code, args[1]);
    if (const ErrorCodes code = favorites.Write(args[2]); IsError(code))
        return reportError(code);
    return exitOk;
}

std::optional<unsigned> numberOf(const std::string& text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

int openCommand(const Args& args)
{
    if (args.size() != 2)
        return usageError(openEntry);
    int status = exitOk;
    const std::unique_ptr<Installation> installation = openInstallation("open", status);
    if (!installation)
        return status;
    Application& app = installation->app;
    const Mode mode = installation->mode;
    app.restoreSettings(mode);
    app.setEnvironmentVariables();
    app.loadViewers(mode);

    const auto shelfNumber = numberOf(args[0]);
    BookshelfRecord* shelf = shelfNumber ? app.library().findBookshelf(*shelfNumber) : nullptr;
    if (!shelf)
        shelf = app.library().findBookshelf(args[0]);
    if (!shelf) {
        std::cerr << "lxstool open: no bookshelf " << args[0] << '\n';
        return exitFailed;
    }
    if (const ErrorCodes loaded = shelf->load(); IsError(loaded))
        return reportFileError(loaded, shelf->dataFilePath());
    const auto entryNumber = numberOf(args[1]);
    DBRecord* entry = entryNumber ? shelf->findRecord(static_cast<int>(*entryNumber)) : nullptr;
    if (!entry)
        entry = shelf->findRecord(args[1]);
    if (!entry) {
        std::cerr << "lxstool open: no entry " << args[1] << " in bookshelf " << shelf->systemName << '\n';
        return exitFailed;
    }

    ViewingContext context = app.viewingContext();
    context.mode = mode;
    ItemOpener opener(context);
    int opened = opener.openItem(entry);
    // As the program does at its end: no exit while a copy is shown, then the copies go.
    while (!ThreadedViewer::waitForViewers(std::chrono::hours(1))) {
    }
    // A viewer of an extracted copy that failed in its thread is told now.
    if (reportViewerFailures(app.viewers().takeFailures(), context.ui))
        opened = 0;
    app.temporaryFiles().deleteAll();
    return opened ? exitOk : exitFailed;
}

} // namespace
} // namespace libraxis::tools
