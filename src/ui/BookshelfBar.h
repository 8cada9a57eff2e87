#pragma once
// The tool bar with one button per active bookshelf, in the library's order.
// It keeps its own map from bookshelf to button and brings it in line with
// the library whenever it is told that the bookshelves changed; the button of
// the shown bookshelf is latched.

#include "library/BookshelfManager.h"
#include "library/LibraryEvents.h"

#include <QToolBar>

#include <functional>
#include <map>

namespace libraxis {

class BookshelfBar final : public QToolBar, public LibraryObserver {
public:
    explicit BookshelfBar(BookshelfManager& library, QWidget* parent = nullptr);

    // Told the bookshelf command id of a pressed button.
    std::function<void(unsigned long commandId)> onPressed;

    // Gives the n-th bookshelf of the library the n-th bookshelf command id and makes the buttons.
    void numberAndLoad();
    // Latches the button of `shelf` (of none when null) and releases the others.
    void latch(const BookshelfRecord* shelf);
    // The button of a bookshelf; null when it has none.
    QAction* buttonOf(const BookshelfRecord* shelf) const;

    // LibraryObserver
    void bookshelvesChanged() override { synchronize(); }
    void libraryChanged() override { synchronize(); }

private:
    // Adds, moves, updates and removes buttons until they match the active bookshelves.
    void synchronize();
    QIcon iconOf(const BookshelfRecord& shelf) const;

    BookshelfManager& library_;
    std::map<const BookshelfRecord*, QAction*> buttons_;
};

} // namespace libraxis
