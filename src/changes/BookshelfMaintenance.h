#pragma once
// The administrator's operations on whole bookshelves: adding one, deleting
// and recovering one (only its active flag changes, so a deleted bookshelf
// keeps its data file and containers), and changing the containers of a
// bookshelf: every book of its installation containers (indexes 0 to 99) is
// copied, or re-archived, into a counterpart container below a directory the
// user chooses, and re-pointed to it.
//
// Changing containers keeps the library consistent at every step, so that
// Cancel, a failure or a crash leaves every book pointing at a container the
// settings file holds and whose file is there:
//   - the new containers are written to the settings file before any book
//     is re-pointed to them;
//   - the bookshelf is saved after each book, and the book's old file is
//     deleted only once that save succeeded (never a file of the release
//     medium);
//   - a book whose file could not be copied keeps its old container.

#include "common/Outcome.h"
#include "common/TextId.h"
#include "changes/ChangeContext.h"
#include "library/BookshelfRecord.h"
#include "port/UserInterface.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace libraxis {

class BookshelfMaintenance {
public:
    // The most bookshelves the tool bar has buttons for.
    static constexpr unsigned maxBookshelves = 32;

    explicit BookshelfMaintenance(ChangeContext& context) : ctx_(context) {}

    // The commands of the window, asking through the user-interface port.
    // Each returns the bookshelf it changed, or null when nothing changed.
    BookshelfRecord* addBookshelfCmd();
    BookshelfRecord* deleteBookshelfCmd();
    BookshelfRecord* recoverBookshelfCmd();
    BookshelfRecord* copyBookshelfCmd();

    // A data file name as stored: ".lbs" added unless the name ends with it
    // (any case), so "shelf.dat" becomes "shelf.dat.lbs"; a bare name lies in
    // the data directory, a path below the application base directory is
    // kept relative to it ("$+HOME.\...").
    std::string dataFileNameFor(std::string_view entered) const;
    // Whether a bookshelf can be called `name`; the failure says why not.
    Outcome<> acceptsName(std::string_view name) const;

    // Adds the bookshelf, saves the settings file and creates an empty data
    // file when there is none; null, after telling the user why, when it
    // cannot be added.
    BookshelfRecord* addBookshelf(const NewBookshelf& request);
    // Marks the bookshelf deleted or active and saves the settings file;
    // false, after telling the user why, when that was refused or failed.
    bool setActive(BookshelfRecord& shelf, bool active);

    struct ContainerChange {
        bool completed = false; // false when the user cancelled
        int moved = 0;          // books re-pointed to a new container
        int failed = 0;         // books that keep their old container
    };
    // Copies the bookshelf's books to counterparts of its installation
    // containers below `targetDirectory` (a native or stored directory).
    // Nothing when it could not start (the user was told why).
    std::optional<ContainerChange> changeContainers(BookshelfRecord& shelf, std::string targetDirectory,
                                                    ProgressWindow& progress);

private:
    // (old index, new index) for every installation container.
    using ContainerMapping = std::vector<std::pair<int, int>>;
    // A bookshelf with copy containers (500 and up) was changed before: told, and true.
    bool refuseSecondChange(const BookshelfRecord& shelf);
    std::optional<ContainerMapping> mapContainers(BookshelfRecord& shelf, const std::string& target);
    enum class BookMove { skipped, moved, failed };
    BookMove moveFile(BookshelfRecord& shelf, BookRecord& book, int newIndex, ProgressWindow& progress);
    BookMove moveMember(BookshelfRecord& shelf, BookRecord& book, int newIndex);
    // Saves the bookshelf after a book was re-pointed: true when it is saved.
    bool saveAfterMove(BookshelfRecord& shelf, BookRecord& book);
    BookshelfRecord* chooseBookshelf(TextId promptId, bool active);
    void internalError(int place);
    void tell(const std::string& text, MessageStyle style = MessageStyle::error());
    bool saveSettingsFile();

    ChangeContext& ctx_;
};

} // namespace libraxis
