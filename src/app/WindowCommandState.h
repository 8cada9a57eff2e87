#pragma once
// The enabling and check rules of the main window's commands, without
// widgets: whether a command is enabled (or its item checked) given the
// library, the run's settings, the Undo history and what the window shows
// and its user chose. The command table (ui/WindowCommand.h) names these
// rules; ui/CommandActions applies them to the menu items and buttons.

#include "app/RegistrySettings.h"
#include "common/ViewChoices.h"
#include "changes/EntryEditing.h"
#include "library/BookshelfManager.h"
#include "library/DBRecord.h"
#include "port/InstallationPaths.h"
#include "release/VidFile.h"

#include <functional>

namespace libraxis {

// What the window shows and what its user chose, as the rules ask it.
struct WindowChoices {
    const DBRecord* treeSelection = nullptr; // the entry selected in the tree
    ViewType view{};
    AccessType filter{}; // the documents filter; none until the window tells
    CompareType sort{};  // when `sortChosen`
    bool sortChosen = false;
    bool toolBarShown = true; // the bookshelf tool bar
};

class WindowCommandState {
public:
    WindowCommandState(const BookshelfManager& library, const RegistrySettings& registry,
                       const InstallationPaths& paths, const VidFile& vid, const EditHistory& editHistory)
        : library_(library), registry_(registry), paths_(paths), vid_(vid), editHistory_(editHistory)
    {
    }

    // What the window shows now; asked by every rule that looks at it.
    std::function<WindowChoices()> window = [] { return WindowChoices{}; };
    // Whether an entry has a comment file (read through the viewing layer).
    std::function<bool(const DBRecord*)> hasComment = [](const DBRecord*) { return false; };

    // The selection in the tree.
    bool hasTreeSelection() const { return selection() != nullptr; }
    bool canOpenSelection() const;
    bool canToggleMaintain() const { return hasTreeSelection() && !activeShelfIsDamaged(); }
    bool isMaintainChecked() const;
    bool canAddFavorite() const;
    // Comments are kept for books and programs, notes also for groups: the
    // commands are offered where they do something.
    bool canEditComment() const;
    bool canViewNotes() const;
    bool canExportComments() const { return hasComment(selection()); }

    // The bookshelves.
    bool canChangeBookshelf() const { return library_.getActiveBookshelfCount() >= 2; }
    bool hasSeveralBookshelves() const { return library_.getTotalBookshelfCount() >= 2; }
    bool canDeleteBookshelf() const { return library_.getActiveBookshelfCount() >= 2; }
    bool hasDeletedBookshelf() const;
    bool hasShownBookshelf() const { return library_.getActiveBookshelf() != nullptr; }
    bool activeShelfIsDamaged() const;

    // Editing the shown bookshelf (mode maint).
    bool canEditShelf() const { return library_.getActiveBookshelf() && !activeShelfIsDamaged(); }
    bool canChangeSelection() const;
    bool canDeleteSelection() const { return hasTreeSelection() && canEditShelf(); }
    bool canUndoEdit() const { return editHistory_.canUndo(library_.getActiveBookshelf()); }

    // Installing.
    bool hasUpdateLog() const { return !registry_.updateLogPath.empty(); }
    // The update program is installed and a distribution has a site to get updates from.
    bool updateProgramAvailable() const;

    // The choices of the View and Options menus.
    bool isToolBarShown() const { return window().toolBarShown; }
    template <ViewType value> bool isView() const { return window().view == value; }
    template <AccessType value> bool isFilter() const { return window().filter == value; }
    template <CompareType value> bool isSort() const
    {
        const WindowChoices shown = window();
        return shown.sortChosen && shown.sort == value;
    }
    bool isWelcomeShown() const { return registry_.liteWelcomeDone == 0; }
    bool isWelcomeHidden() const { return registry_.liteWelcomeDone != 0; }

private:
    const DBRecord* selection() const { return window().treeSelection; }

    const BookshelfManager& library_;
    const RegistrySettings& registry_;
    const InstallationPaths& paths_;
    const VidFile& vid_;
    const EditHistory& editHistory_;
};

} // namespace libraxis
