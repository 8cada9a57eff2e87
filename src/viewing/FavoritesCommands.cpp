#include "viewing/FavoritesCommands.h"

#include "common/FileUtil.h"
#include "common/Macros.h"
#include "library/BookshelfRecord.h"
#include "viewing/Annotations.h"

namespace libraxis {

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

int FavoritesCommands::addFavoriteCmd(DBRecord* selected)
{
    if (!selected || selected->recordType != DBRecord::book)
        return 0;
    const auto name = ctx_.ui.askLine({"Add Favorite", "Name", selected->title, 118});
    if (name) {
        auto* favorite = new FavoriteBookRecord;
        const BookshelfRecord* shelf = selected->bookshelf;
        favorite->bookshelfNumber = shelf ? shelf->bookshelfNumber : 0;
        favorite->entryNumber = static_cast<std::uint32_t>(selected->entryNumber);
        favorite->name = favoriteName(*name);
        favorite->bookshelfName = shelf ? shelf->systemName : std::string();
        favorite->bookTitle = selected->title;
        ctx_.favorites.add(favorite);
        if (ctx_.favorites.fileName().empty())
            ctx_.favorites.SetFileName(ctx_.favoritesFileName);
        ctx_.favorites.Save();
    }
    return 1;
}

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
    PageMarkInfoStruct* mark = marks.FindPageMark(favorite.page, favorite.name);
    if (!mark)
        return true;
    if (change == PageMarkChange::Rename)
        mark->setName(newName);
    else
        marks.deleteItem(mark);
    marks.Write(file);
    return true;
}

void FavoritesCommands::ModifyFavorite(FavoriteBookRecord* favorite, const std::string& name)
{
    if (!favorite)
        return;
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
    if (!changePageMark(*favorite, PageMarkChange::Remove, std::string()))
        return;
    ctx_.favorites.Delete(favorite);
    ctx_.favorites.Save();
}

std::vector<FavoriteBookObj> FavoritesCommands::favoriteRows()
{
    std::vector<FavoriteBookObj> rows;
    for (FavoriteBookRecord* favorite : ctx_.favorites)
        rows.emplace_back(favorite);
    return rows;
}

int FavoritesCommands::openFavoriteCmd(const std::function<FavoriteBookRecord*(FavoritesCommands&)>& window,
                                       ItemOpener& opener)
{
    LoadFavoritesFile();
    if (FavoriteBookRecord* chosen = window ? window(*this) : nullptr)
        opener.OpenItem(chosen);
    return 1;
}

int FavoritesCommands::editFavoriteCmd(const std::function<void(FavoritesCommands&)>& window)
{
    LoadFavoritesFile();
    if (window)
        window(*this);
    ctx_.favorites.Save();
    return 0;
}

int FavoritesCommands::deleteFavoriteCmd(const std::function<void(FavoritesCommands&)>& window)
{
    return editFavoriteCmd(window);
}

bool FavoritesCommands::editFavorite(FavoriteBookRecord* favorite)
{
    if (!favorite)
        return false;
    const auto name = ctx_.ui.askLine({"Edit Favorite", "Name", favorite->name, 118});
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
        ctx_.ui.showMessage({"Confirm deletion", "Delete this entry", MessageStyle::question(MessageResult::No), 0});
    if (answer != MessageResult::Yes)
        return false;
    const std::size_t before = ctx_.favorites.count();
    DeleteFavorite(favorite);
    return ctx_.favorites.count() < before;
}

} // namespace libraxis
