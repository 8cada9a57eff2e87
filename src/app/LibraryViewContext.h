#pragma once
// What the library view (the category tabs, the tree and the contents of the
// main window) works on: the parts of the application's state it shows, and
// what only the application answers. Made by Application::libraryViewContext().
// The mode and the processing type change while the view lives: they are
// asked for when used, never copied.

#include "common/Constants.h"
#include "library/BookshelfManager.h"
#include "port/InstallationPaths.h"
#include "port/UserInterface.h"
#include "viewing/Favorites.h"
#include "viewing/ViewingContext.h"

#include <cstdint>
#include <functional>

namespace libraxis {

struct LibraryViewContext {
    LibraryViewContext(UserInterface& ui, BookshelfManager& library, const InstallationPaths& paths,
                       const std::uint8_t& iconTitleSetting, FavoritesFileManager& favorites)
        : ui(ui), library(library), paths(paths), iconTitleSetting(iconTitleSetting), favorites(favorites)
    {
    }

    UserInterface& ui;
    BookshelfManager& library;
    const InstallationPaths& paths;
    // Which text labels an entry in the icon and name views (the preference).
    const std::uint8_t& iconTitleSetting;
    // Which entries are favorites, for their marks.
    FavoritesFileManager& favorites;

    // The access mode of the run.
    std::function<Mode()> mode;
    // True while a release or package is installed: the view refills at the
    // run's end, not after each change.
    std::function<bool()> installing;
    // What the annotation marks are read through (the notes path, the favorites file).
    std::function<ViewingContext()> viewingContext;
};

} // namespace libraxis
