#pragma once
// What happened to the library, told to whoever shows it. The core states
// facts (an entry was added, the bookshelves changed, the mode changed); each
// observer decides what to refresh. The application object owns the one
// notifier of a run; the windows subscribe to it, runs without a window
// leave it without observers. The core never holds a pointer to a widget.

#include "common/Constants.h"

#include <algorithm>
#include <vector>

namespace libraxis {

class BookshelfRecord;
class DBRecord;

class LibraryObserver {
public:
    virtual ~LibraryObserver() = default;

    // The access mode changed (after a successful login): menus, columns
    // and filters of the new mode apply.
    virtual void modeChanged(Mode /*mode*/) {}
    // An entry of `shelf` was added (it is already in the bookshelf's tree).
    virtual void entryAdded(BookshelfRecord& /*shelf*/, DBRecord& /*entry*/) {}
    // An entry of `shelf` changed: its fields, its parent group or its
    // deleted mark.
    virtual void entryChanged(BookshelfRecord& /*shelf*/, DBRecord& /*entry*/) {}
    // An entry of `shelf` is about to be removed; it is still valid during the call.
    virtual void entryRemoving(BookshelfRecord& /*shelf*/, DBRecord& /*entry*/) {}
    // Every entry of `shelf` is about to be destroyed, the groups' members
    // too: the bookshelf is read again (Undo, a change by another process).
    // Entries of the same numbers follow, told by libraryChanged().
    virtual void entriesReplacing(BookshelfRecord& /*shelf*/) {}
    // Bookshelves were added, removed, activated or deactivated, or their
    // title, bitmap or data file changed. A removed bookshelf is no longer in
    // the library's list (it may already be destroyed: never dereference a
    // bookshelf that is not in the list).
    virtual void bookshelvesChanged() {}
    // Categories were added, removed or changed.
    virtual void categoriesChanged() {}
    // Many changes at once (a change-file run ended): anything may differ.
    virtual void libraryChanged() {}
};

// Passes every fact on to the observers that subscribed, in the order they did.
class LibraryNotifier final : public LibraryObserver {
public:
    void subscribe(LibraryObserver& observer) { observers_.push_back(&observer); }
    void unsubscribe(LibraryObserver& observer)
    {
        observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
    }

    void modeChanged(Mode mode) override { tell(&LibraryObserver::modeChanged, mode); }
    void entryAdded(BookshelfRecord& shelf, DBRecord& entry) override
    {
        tell(&LibraryObserver::entryAdded, shelf, entry);
    }
    void entryChanged(BookshelfRecord& shelf, DBRecord& entry) override
    {
        tell(&LibraryObserver::entryChanged, shelf, entry);
    }
    void entryRemoving(BookshelfRecord& shelf, DBRecord& entry) override
    {
        tell(&LibraryObserver::entryRemoving, shelf, entry);
    }
    void entriesReplacing(BookshelfRecord& shelf) override { tell(&LibraryObserver::entriesReplacing, shelf); }
    void bookshelvesChanged() override { tell(&LibraryObserver::bookshelvesChanged); }
    void categoriesChanged() override { tell(&LibraryObserver::categoriesChanged); }
    void libraryChanged() override { tell(&LibraryObserver::libraryChanged); }

private:
    template <typename Fact, typename... Args>
    void tell(Fact fact, Args&... args)
    {
        // An observer may unsubscribe while it is told: work on a copy.
        const std::vector<LibraryObserver*> observers = observers_;
        for (LibraryObserver* observer : observers)
            (observer->*fact)(args...);
    }

    std::vector<LibraryObserver*> observers_;
};

} // namespace libraxis
