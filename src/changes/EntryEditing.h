#pragma once
// Editing the shown bookshelf by hand, in the maintenance mode: adding books,
// programs and groups through the entry windows, changing and deleting
// entries, marking books deleted and bringing them back, and undoing the
// last of these edits. The edits change the bookshelf data file at once,
// through the same operations release processing uses; they write no change
// commands and leave the identity file alone.
//
// Every operation returns 1 when the change was made, else 0; what went
// wrong has been shown through the user-interface port.

#include "changes/CommandProcessor.h"
#include "port/UserInterface.h"

#include <functional>
#include <string>
#include <vector>

namespace libraxis {

class BookshelfRecord;
class DBRecord;
class GroupRecord;

// Which entries the book selection window offers. `levelMatches` is the
// main window's security filter.
using LevelMatch = std::function<bool(SecurityLevel)>;
bool showActiveBooks(const DBRecord& entry, const LevelMatch& levelMatches);
bool showDeleted(const DBRecord& entry, const LevelMatch& levelMatches);
bool showMaintain(const DBRecord& entry);

// The bookshelf as it was before the last edit of the session, to be put
// back by Undo. One level: each edit made replaces what the one before kept;
// an edit that was refused or cancelled changed nothing and leaves it.
class EditHistory {
public:
    // The bookshelf's entries as they are now (the data file's text); empty
    // when they cannot be written.
    static std::string snapshot(const BookshelfRecord& shelf);
    // Ends an edit of the bookshelf that began when its snapshot was
    // `before`: when the edit was made, or changed the entries although it
    // failed (a failed save keeps the change in memory), Undo puts back
    // `before`; otherwise what it would put back stays as it was.
    void endEdit(const BookshelfRecord& shelf, std::string before, bool made);
    // Whether there is an edit of this bookshelf to undo.
    bool canUndo(const BookshelfRecord* shelf) const { return shelf && shelf == shelf_ && !text_.empty(); }
    // The kept entries (the data file's text); emptied.
    std::string take();
    void forget();

private:
    const BookshelfRecord* shelf_ = nullptr;
    std::string text_;
};

class EntryEditor {
public:
    // Works on the context's shown bookshelf; `history` keeps what Undo puts back.
    EntryEditor(CommandProcessor& processor, EditHistory& history);

    // The main window's security filter (the selection functions), and the
    // test of a level against a filter value of the book selection window.
    LevelMatch levelMatches = [](SecurityLevel) { return true; };
    std::function<bool(SecurityLevel, AccessType filter)> levelMatchesFilter = [](SecurityLevel, AccessType) { return true; };

    int addItemCmd();
    int addProgramCmd();
    int addGroupCmd();
    // Changes the entry through its window; other kinds and null do nothing.
    int modifyItemCmd(DBRecord* entry);
    // Deletes the entry for good (a group after a question).
    int deleteItemCmd(DBRecord* entry);
    // The book selection window over the shown bookshelf's top-level entries:
    // active books to mark deleted, deleted entries to bring back.
    int deleteBookCmd();
    int recoverBookCmd();
    // The book selection window over the books around `selected` (the
    // bookshelf's top level, a group's members): each book acted on moves to
    // another directory (copyABook). The shown bookshelf is saved afterwards.
    int copyBookCmd(DBRecord* selected);
    // Moves one book's file to a directory chosen in the copy-book window and
    // points the book at that directory's container (created when missing);
    // the old file goes when it was on a local disk. 1 when the window was shown.
    int copyABook(DBRecord* book);

    // The work on one entry. Marking a book deleted may remove its file: Undo
    // cannot bring a file back, so that ends what it can take back.
    int deleteRecord(DBRecord* entry);
    int undeleteRecord(DBRecord* entry);
    // Copies the entry's file back from the release medium: 1 when it is there again.
    int recoverFromCD(DBRecord* entry);

    // Puts the shown bookshelf back as it was before the last edit, and saves it.
    int undo();
    bool canUndo() const;

    // The window request for an entry kind, empty for adding or filled from `entry`.
    EntryFormRequest formRequest(EntryKind kind, const DBRecord* entry);

private:
    BookshelfRecord* shelf() const;
    UserInterface& ui() { return processor_.context().ui; }
    int addContained(EntryKind kind);
    int changeFromForm(DBRecord& entry, EntryKind kind, const EntryFormValues& values);
    int addGroup(const EntryFormValues& values, unsigned category, int parentNumber);
    int saveShown();
    int runBookSelection(bool recover);
    // A row of the book selection window for an entry of the shown bookshelf.
    BookRow bookRowOf(const DBRecord& entry) const;
    // The buttons of the entry windows.
    std::optional<BrowsedFile> browse(int directory);
    std::optional<ChoiceRow> newDirectory();
    std::optional<ChoiceRow> newGroup(int group);

    std::vector<ChoiceRow> directoryRows() const;
    std::vector<ChoiceRow> groupRows(const DBRecord* except) const;
    std::vector<ChoiceRow> linkRows(const DBRecord* except) const;
    // The native path of a book's or program's file; empty without a directory record.
    std::string localFile(const DBRecord& entry, bool& isDirectory) const;

    CommandProcessor& processor_;
    EditHistory& history_;
    unsigned removedFiles_ = 0; // by deleteRecord
};

} // namespace libraxis
