#pragma once
// The favorites commands: adding the selected book, opening, renaming and
// deleting favorites, and what the three favorites windows do with the
// favorite they are given. A favorite with a page keeps the matching page
// mark of its book in step: renaming or deleting the favorite renames or
// deletes the mark.
//
// The windows themselves belong to the user interface: they show
// favoriteRows() and call back here.

#include "viewing/ItemOpener.h"
#include "viewing/ViewingContext.h"

#include <functional>
#include <vector>

namespace libraxis {

class FavoritesCommands {
public:
    explicit FavoritesCommands(ViewingContext& context) : ctx_(context) {}

    // Reads the favorites file when it exists (an error is shown and the list
    // keeps what was read); otherwise only records the file name.
    void LoadFavoritesFile();
    // Reads the favorites file, without a message, when this run has not read
    // it yet (mode lite reads it only when a favorites command needs it), so
    // that what lists and marks the favorites shows those of the file.
    void readIfNotRead();
    // Adds the selected book under the name the user enters (cleaned by
    // favoriteName); 1 when the selection is a book.
    int addFavoriteCmd(DBRecord* selected);
    // Renames a favorite and its page mark, then saves the favorites.
    void ModifyFavorite(FavoriteBookRecord* favorite, const std::string& name);
    // Deletes a favorite and its page mark, then saves the favorites.
    void DeleteFavorite(FavoriteBookRecord* favorite);

    // The rows of the favorites windows, in list order.
    std::vector<FavoriteBookObj> favoriteRows();

    // The open window returns the chosen favorite (null: none); the chosen one is opened. 1.
    int openFavoriteCmd(const std::function<FavoriteBookRecord*(FavoritesCommands&)>& window, ItemOpener& opener);
    // The edit and delete windows run; then the favorites are saved. 0.
    int editFavoriteCmd(const std::function<void(FavoritesCommands&)>& window);
    int deleteFavoriteCmd(const std::function<void(FavoritesCommands&)>& window);

    // The three commands with the favorites windows of the user-interface port.
    int openFavoriteCmd(ItemOpener& opener);
    int editFavoriteCmd();
    int deleteFavoriteCmd();
    // Opens the favorite's book; a favorite whose bookshelf or book is no
    // longer in the library says so (text 12127). 1 when opened.
    int openFavorite(FavoriteBookRecord* favorite, ItemOpener& opener);
    // The rows as the windows of the port show them.
    std::vector<FavoriteRow> windowRows();

    // The edit window's button: asks for the new name and renames. True when renamed.
    bool editFavorite(FavoriteBookRecord* favorite);
    // The delete window's button: asks "Delete this entry" and deletes on Yes. True when deleted.
    bool deleteFavorite(FavoriteBookRecord* favorite);

private:
    enum class PageMarkChange { Rename, Remove };
    // False when the favorite's bookshelf cannot be loaded (nothing may change then).
    bool changePageMark(const FavoriteBookRecord& favorite, PageMarkChange change, const std::string& newName);

    ViewingContext& ctx_;
};

} // namespace libraxis
