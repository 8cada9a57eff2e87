/*
 * Carries out the user's actions on favorites: add, open, rename and delete. The window commands
 * reload the file, let a window pick or change rows, and pass the favorite behind a row to
 * openFavorite, editFavorite or deleteFavorite. Renaming and deleting first go through
 * changePageMark, which updates the book's page-mark file, and only then touch the favorites list.
 * The list lives in the shared context, and its file name doubles as the sign that a file has been
 * read or is known not to exist.
 */
#include "viewing/FavoritesCommands.h"

#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "viewing/Annotations.h"

namespace libraxis {

// With no file yet, recording the name is enough for a later Save to create it. After a failed
// Read the name keeps its earlier value, so it stays empty if nothing was read before.
void FavoritesCommands::LoadFavoritesFile()
{
    const std::string& file = ctx_.favoritesFileName;
    if (!exists(file)) {
        ctx_.favorites.SetFileName(file);
        return;
    }
    if (const ErrorCodes result = ctx_.favorites.Read(file); IsError(result))
        messageBox(ctx_.ui, result, REPLACE_PRODUCT_MACRO | REPLACE_PROGRAM_MACRO, MessageStyle::warning());
}

// Does nothing once a file name is set. A missing file is not recorded here, so the next call
// looks for it again.
void FavoritesCommands::readIfNotRead()
{
    // A file that cannot be read is reported by the command that needs it.
    if (ctx_.favorites.fileName().empty() && exists(ctx_.favoritesFileName))
        ctx_.favorites.Read(ctx_.favoritesFileName);
}

int FavoritesCommands::addFavoriteCmd(DBRecord* selected)
{
    if (!selected || selected->recordType != DBRecord::book)
        return 0;
    // A run that has not read the favorites yet (mode lite reads them only
    // now) must not write the new one over those in the file.
    if (ctx_.favorites.fileName().empty())
        LoadFavoritesFile();
    if (ctx_.favorites.fileName().empty()) {
        // The file is there but could not be read (its error was shown): it stays as it is.
        showText(ctx_.ui, TextId::FavoritesFileNotReadNotAdded, MessageStyle::warning(), {{"%s", ctx_.favoritesFileName}});
        return 1;
    }
    // The page is left at 0 in the new record, so a favorite added here refers to the book as a
    // whole and has no page mark to keep in step.
    const auto name = ctx_.ui.askLine({"Add Favorite", "Name", selected->title, TextId::None});
    if (name) {
        auto favorite = std::make_unique<FavoriteBookRecord>();
        const BookshelfRecord* shelf = selected->bookshelf;
        favorite->bookshelfNumber = shelf ? shelf->bookshelfNumber : 0;
        favorite->entryNumber = static_cast<std::uint32_t>(selected->entryNumber);
        favorite->name = favoriteName(*name);
        favorite->bookshelfName = shelf ? shelf->systemName : std::string();
        favorite->bookTitle = selected->title;
        ctx_.favorites.add(std::move(favorite));
        // When saving fails the favorite remains in the list, and a later save tries to write it
        // again.
        if (IsError(ctx_.favorites.Save()))
            messageBox(ctx_.ui, FavWriteError, REPLACE_PRODUCT_MACRO | REPLACE_PROGRAM_MACRO, MessageStyle::error());
    }
    return 1;
}

// True means the caller may go on, which includes the cases with nothing to change: no page, no
// such shelf or book, no readable mark file, no matching mark. False comes only from a shelf that
// fails to load, since it is then unknown which book the mark belongs to.
bool FavoritesCommands::changePageMark(const FavoriteBookRecord& favorite, PageMarkChange change,
                                       const std::string& newName)
{
    if (favorite.page == 0)
        return true;
    BookshelfRecord* shelf = ctx_.library.findBookshelf(favorite.bookshelfNumber);
    if (!shelf)
        return true;
    if (!shelf->loaded && IsError(shelf->load()))
        return false;
    const DBRecord* entry = shelf->findRecord(static_cast<int>(favorite.entryNumber));
    if (!entry || entry->recordType != DBRecord::book)
        return true;
    const std::string file = pageMarkFileName(*entry, ctx_.notesPath());
    PageMarkManager marks;
    if (!exists(file) || IsError(marks.Read(file)))
        return true;
    // Looks the mark up under the favorite's current name, so the caller must not have renamed the
    // favorite yet. Both pages count from 0 and are compared as they are.
    PageMarkInfoStruct* mark = marks.FindPageMark(favorite.page, favorite.name);
    if (!mark)
        return true;
    if (change == PageMarkChange::Rename)
        mark->setName(newName);
    else
        marks.deletePageMark(mark);
    // The whole mark file is rewritten from memory, so the other marks read above are kept in
    // their order.
    marks.Write(file);
    return true;
}

void FavoritesCommands::ModifyFavorite(FavoriteBookRecord* favorite, const std::string& name)
{
    if (!favorite)
        return;
    // The same cleaned text goes to the mark and to the favorite. Were only one of them cleaned, a
    // name such as "A|B" would differ between the two and the next rename would not find the mark.
    const std::string cleaned = favoriteName(name);
    if (!changePageMark(*favorite, PageMarkChange::Rename, cleaned))
        return;
    favorite->name = cleaned;
    ctx_.favorites.Save();
}

void FavoritesCommands::DeleteFavorite(FavoriteBookRecord* favorite)
{
    if (!favorite)
        return;
    // Must come before the removal: it reads the page, shelf, entry and name from the record that
    // Delete destroys.
    if (!changePageMark(*favorite, PageMarkChange::Remove, std::string()))
        return;
    ctx_.favorites.Delete(favorite);
    ctx_.favorites.Save();
}

// Each row points to its record in the list, so rows are valid only until the list is next
// reloaded or changed.
std::vector<FavoriteBookObj> FavoritesCommands::favoriteRows()
{
    std::vector<FavoriteBookObj> rows;
    for (FavoriteBookRecord& favorite : ctx_.favorites.all())
        rows.emplace_back(&favorite);
    return rows;
}

int FavoritesCommands::openFavoriteCmd(const std::function<FavoriteBookRecord*(FavoritesCommands&)>& window,
                                       ItemOpener& opener)
{
    // Reads the file again on every call, which destroys the records held so far; a window must
    // fetch its rows after this point.
    LoadFavoritesFile();
    if (FavoriteBookRecord* chosen = window ? window(*this) : nullptr)
        openFavorite(chosen, opener);
    return 1;
}

int FavoritesCommands::openFavorite(FavoriteBookRecord* favorite, ItemOpener& opener)
{
    if (!favorite)
        return 0;
    BookshelfRecord* shelf = ctx_.library.findBookshelf(favorite->bookshelfNumber);
    // Records can be looked up only in a loaded shelf, so it is loaded on demand. A load failure
    // shows its own error and is kept apart from the message for a book that is gone.
    if (shelf && !shelf->loaded) {
        if (const ErrorCodes result = shelf->load(); IsError(result)) {
            messageBox(ctx_.ui, result, MessageStyle::error());
            return 0;
        }
    }
    if (!shelf || !shelf->findRecord(static_cast<int>(favorite->entryNumber))) {
        showText(ctx_.ui, TextId::FavoriteBookGone, MessageStyle::warning(), {{"%s", favorite->name}});
        return 0;
    }
    return opener.OpenItem(favorite);
}

// Built from favoriteRows in the same order, so a row number from the window is also an index into
// favoriteRows.
std::vector<FavoriteRow> FavoritesCommands::windowRows()
{
    std::vector<FavoriteRow> rows;
    for (const FavoriteBookObj& object : favoriteRows())
        rows.push_back({object.Name, object.Shelf, object.Book, object.Page});
    return rows;
}

int FavoritesCommands::openFavoriteCmd(ItemOpener& opener)
{
    return openFavoriteCmd(
        [](FavoritesCommands& commands) -> FavoriteBookRecord* {
            const std::vector<FavoriteBookObj> shown = commands.favoriteRows();
            FavoritesRequest request;
            request.action = FavoritesAction::open;
            request.title = text(TextId::FavoritesOpenTitle);
            request.rows = [&commands] { return commands.windowRows(); };
            const std::optional<std::size_t> chosen = commands.ctx_.ui.showFavorites(request);
            // No choice or an index outside the rows gives null, and then nothing is opened.
            return chosen && *chosen < shown.size() ? shown[*chosen].favorite : nullptr;
        },
        opener);
}

// The edit and delete windows: the button acts on the row of the list as last shown.
int FavoritesCommands::editFavoriteCmd()
{
    return editFavoriteCmd([](FavoritesCommands& commands) {
        FavoritesRequest request;
        request.action = FavoritesAction::edit;
        request.title = text(TextId::FavoritesEditTitle);
        request.rows = [&commands] { return commands.windowRows(); };
        request.act = [&commands](std::size_t row) {
            // Rows are fetched anew at each press because an earlier press may have changed the
            // list.
            const std::vector<FavoriteBookObj> shown = commands.favoriteRows();
            if (row < shown.size())
                commands.editFavorite(shown[row].favorite);
        };
        commands.ctx_.ui.showFavorites(request);
    });
}

int FavoritesCommands::deleteFavoriteCmd()
{
    return deleteFavoriteCmd([](FavoritesCommands& commands) {
        FavoritesRequest request;
        request.action = FavoritesAction::remove;
        request.title = text(TextId::FavoritesDeleteTitle);
        request.rows = [&commands] { return commands.windowRows(); };
        request.act = [&commands](std::size_t row) {
            // After row 1 of three is deleted, the former row 2 is row 1. Rows kept from before
            // would pair that number with a destroyed record.
            const std::vector<FavoriteBookObj> shown = commands.favoriteRows();
            if (row < shown.size())
                commands.deleteFavorite(shown[row].favorite);
        };
        commands.ctx_.ui.showFavorites(request);
    });
}

int FavoritesCommands::editFavoriteCmd(const std::function<void(FavoritesCommands&)>& window)
{
    LoadFavoritesFile();
    if (window)
        window(*this);
    // Runs after every window, even when nothing was edited or no window was given. If no file
    // name is known, the write is refused and nothing reaches the disk.
    ctx_.favorites.Save();
    return 0;
}

// Deleting differs only in what the window does, so the load and save around it are shared.
int FavoritesCommands::deleteFavoriteCmd(const std::function<void(FavoritesCommands&)>& window)
{
    return editFavoriteCmd(window);
}

bool FavoritesCommands::editFavorite(FavoriteBookRecord* favorite)
{
    if (!favorite)
        return false;
    // Offers the current name for editing; without an answer neither the favorite nor its mark is
    // touched.
    const auto name = ctx_.ui.askLine({"Edit Favorite", "Name", favorite->name, TextId::None});
    if (!name)
        return false;
    ModifyFavorite(favorite, *name);
    return true;
}

bool FavoritesCommands::deleteFavorite(FavoriteBookRecord* favorite)
{
    if (!favorite)
        return false;
    const MessageResult answer =
        ctx_.ui.showMessage({"Confirm deletion", "Delete this entry", MessageStyle::question(MessageResult::No), TextId::None});
    if (answer != MessageResult::Yes)
        return false;
    // DeleteFavorite returns nothing and leaves the list alone when the shelf cannot be loaded, so
    // the count tells the outcome: 5 to 4 is true, 5 to 5 is false. The pointer itself cannot be
    // examined afterwards, as its record may be destroyed.
    const std::size_t before = ctx_.favorites.count();
    DeleteFavorite(favorite);
    return ctx_.favorites.count() < before;
}

} // namespace libraxis
