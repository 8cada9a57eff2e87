#pragma once
// The book list over the whole library (Book Index, Maintain List, Books
// Found): which entries each list selects, and the filling over every
// active, named bookshelf with a progress window that can be cancelled.

#include "port/UserInterface.h"
#include "ui/ContainerRules.h"

#include <functional>
#include <vector>

namespace libraxis {

class BookshelfManager;
class DBRecord;

// Book Index: books that are not deleted and whose level the filter passes.
bool ShowActiveBooksFunc(const DBRecord& entry, LevelFilter filter);
// Maintain List: entries that are not deleted and carry the maintain flag.
bool ShowMaintainFunc(const DBRecord& entry);
// Books Found: the find text anywhere in the title, else the description,
// else (books only) the revision, else the publication number, as far as the
// options ask for them; "*" and "?" in the text are wildcards. Matched on the
// lower-cased texts unless the case option is set. Only entries that are not
// deleted and whose level the filter passes are found: a book the user may
// not see is not listed by its title either.
bool MatchStringFunc(const DBRecord& entry, const FindBookFields& options, LevelFilter filter);

using BookSelection = std::function<bool(const DBRecord&)>;

struct CollectedBooks {
    std::vector<DBRecord*> entries; // bookshelf by bookshelf, each in file order
    bool cancelled = false;
};

// Every entry of every active bookshelf with a name that `select` accepts,
// loading the bookshelves not loaded yet; a bookshelf that cannot be read
// adds what was read of it. The progress window (title "Status") shows
// "Bookshelf: " and the bookshelf's system name; Cancel ends the filling
// with what was collected so far.
CollectedBooks collectBooks(BookshelfManager& library, const BookSelection& select, UserInterface& ui);

} // namespace libraxis
