#pragma once
// What the command processor tells the window that shows a bookshelf. The
// main window implements it; without a window nothing is shown and every
// notification does nothing.

namespace libraxis {

class BookshelfRecord;
class BookshelfToolBar;
class DBRecord;

class ShownBookshelfView {
public:
    virtual ~ShownBookshelfView() = default;

    // The bookshelf whose entries the window shows; null when none is shown.
    virtual BookshelfRecord* shownBookshelf() const { return nullptr; }
    // The toolbar with one button per bookshelf; null without a window.
    virtual BookshelfToolBar* toolBar() { return nullptr; }

    // An entry of the shown bookshelf was added: its object goes under its
    // parent's object when it passes the filters (sorted again when a sort is set).
    virtual void entryAdded(DBRecord& /*entry*/) {}
    // An entry of the shown bookshelf is about to be removed or marked deleted.
    virtual void entryRemoved(DBRecord& /*entry*/) {}
    // An entry of the shown bookshelf changed: refresh its objects, move them
    // under their new parent, or remove them when they no longer pass the filters.
    virtual void entryChanged(DBRecord& /*entry*/) {}
    // A change-file run ended: rebuild the category tabs, sort again, refresh.
    virtual void libraryChanged() {}
};

} // namespace libraxis
