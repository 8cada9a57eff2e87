// lxstool search PATTERN: the places where the search database's strings
// matching a wildcard pattern occur, one per line:
//   string TAB bookshelf number TAB bookshelf name TAB book number TAB book title
//   TAB page TAB offset TAB length
// Names and titles are empty where the installation's library does not know them.

#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"
#include "library/DBRecord.h"
#include "platform/ProgramLocation.h"
#include "search/SearchHits.h"
#include "tools/Commands.h"

#include <cstdio>
#include <iostream>
#include <sstream>

namespace libraxis::tools {
namespace {

struct ShelfNames {
    std::string bookshelf;
    std::string book;
};

ShelfNames namesOf(Application& app, const SearchHit& hit)
{
    ShelfNames names;
    if (hit.bookshelf < 0 || hit.bookshelf > 0xFFFFFFFFLL)
        return names;
    BookshelfRecord* shelf = app.library().findBookshelf(static_cast<unsigned>(hit.bookshelf));
    if (!shelf)
        return names;
    names.bookshelf = shelf->systemName;
    if (!shelf->loaded && IsError(shelf->load()))
        return names;
    if (hit.book >= INT32_MIN && hit.book <= INT32_MAX)
        if (const DBRecord* book = shelf->findRecord(static_cast<int>(hit.book)))
            names.book = book->title;
    return names;
}

int searchCommand(const Args& args)
{
    if (args.size() != 1)
        return usageError({"search", "PATTERN", "", nullptr});
    // Only the names come from the settings file: its complaints are not this command's.
    std::ostringstream settingsMessages;
    NonInteractiveUserInterface ui(settingsMessages);
    Application app(ui);
    app.paths().setDefaultPaths(platform::programPath());
    Mode mode = Mode::user;
    // Without a readable settings file the hits are still shown, without names.
    (void)app.loadIniFile(mode);
    try {
        SearchstringsDatastore store(app.searchDataSource());
        store.connect();
        for (const SearchHit& hit : findSearchHits(store, args[0])) {
            const ShelfNames names = namesOf(app, hit);
            std::cout << hit.string << '\t' << hit.bookshelf << '\t' << names.bookshelf << '\t' << hit.book << '\t'
                      << names.book << '\t' << hit.page << '\t' << hit.offset << '\t' << hit.length << '\n';
        }
        store.disconnect();
    } catch (const IDAException& error) {
        std::cout.flush();
        std::cerr << errorLine(error) << '\n';
        return exitFailed;
    }
    return exitOk;
}

const CommandRegistration registration{
    {"search", "PATTERN", "list where the search database's strings matching a wildcard pattern occur", searchCommand}};

} // namespace
} // namespace libraxis::tools
