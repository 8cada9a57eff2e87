#pragma once
// Turns one change command into changes of the library: bookshelf entries,
// bookshelves, categories, search indexes, container records, local files,
// the search database, the identity file and the release description file.
//
// Each command class has its effect here as a specialization of `apply`,
// defined in the file of the command's family (changes/commands/<Family>.cpp)
// beside its line format; a command reaches it through its own applyTo
// (double dispatch), so no list of kinds is kept here. An effect returns a
// CommandResult: applied or not, with a message: the command's display()
// text after success (search commands and comments have their own), the
// reason after a failure.
//
// Saving: outside a change-file run every change is saved at once. A
// change-file run (ChangeFileRun) defers the saves of bookshelves, the
// settings file and the identity file to its checkpoints, so that the
// identity file on disk never records a change the library files lack.
//
// Every change of an entry, of the bookshelves and of the categories is told
// to the context's notifier, whichever bookshelf it is on.

#include "common/TextId.h"
#include "changes/ChangeContext.h"
#include "changes/LIFCommands.h"
#include "common/Constants.h"
#include "common/ErrorCodes.h"

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace libraxis {

class BookshelfRecord;
class DBRecord;
class GroupRecord;
struct DeletedEntryFields;
class EditLBSEntryCmd;

// The values a new book, program or extract entry is made with.
struct NewEntryValues {
    std::string fileName;
    std::string title;
    std::string description;
    std::uint32_t category = 0;
    std::string documentNumber;
    std::string revision;
    std::string cdromLabel;
    FileType fileType = FileType::doc;
    std::string parameters; // programs
    std::string targetName; // extract single
    SecurityLevel securityLevel = SecurityLevel::ga;
    ProtectionType protection = 0;
    std::int32_t compressed = 0;
    std::string changeID;
};

// The values of a group that addGroupToBookshelf makes or overwrites.
struct GroupValues {
    std::string title;
    std::string description;
    std::uint32_t category = 0;
    std::string changeID;
    SecurityLevel securityLevel = SecurityLevel::ga;
    ProtectionType protection = 0;
};

// How an entry changes: its new values, its container, its link (books;
// -1 for none) and the group it belongs to (null: the top level).
struct EntryChange {
    NewEntryValues values;
    int containerIndex = INVALID_DIR_INDEX;
    int linkNumber = INVALID_LINK;
    GroupRecord* parent = nullptr;
};

class CommandProcessor {
public:
    explicit CommandProcessor(ChangeContext context);
    CommandProcessor(const CommandProcessor&) = delete;
    CommandProcessor& operator=(const CommandProcessor&) = delete;

    ChangeContext& context() { return context_; }

    // Clears `message`, makes the command's change and puts its message in
    // `message`: 1 when it was applied, 0 when not.
    int processCommand(LIFCommands* cmd, std::string& message);

    // The effect of one command class. Every specialization is defined, and
    // only called, in its family's file, through the command's applyTo
    // (LIBRAXIS_LIF_EFFECT below): call processCommand or applyTo instead.
    template <typename Command>
    CommandResult apply(const Command& cmd);

    // The bookshelf of that name with its entries loaded; `isShown` tells
    // whether it is the one a window shows (ChangeContext::shownBookshelf). Null and message 10266 when
    // there is none or its data file cannot be loaded; null and a message
    // naming the file and the line when the data file is damaged (read only
    // in part, it must not be changed and saved).
    BookshelfRecord* findAndLoadBookshelf(const std::string& name, int& isShown, std::string& message);
    // How many times a command needed a bookshelf that was damaged.
    unsigned damagedShelfRefusals() const { return damagedShelfRefusals_; }

    // Entry-adding operations shared with interactive editing. A negative
    // `entryNumber` takes the bookshelf's next number; a non-negative
    // `addBefore` inserts before that entry when the parent holds it.
    int addBookToBookshelf(const std::string& shelfName, std::string& message, int containerIndex,
                           const NewEntryValues& values, GroupRecord* parent, int linkNumber, int entryNumber,
                           int addBefore);
    int addProgramToBookshelf(const std::string& shelfName, std::string& message, int containerIndex,
                              const NewEntryValues& values, GroupRecord* parent, int entryNumber, int addBefore);
    int addExtractSingleToBookshelf(const std::string& shelfName, std::string& message, int containerIndex,
                                    const NewEntryValues& values, GroupRecord* parent, int entryNumber,
                                    int addBefore);
    int addExtractGroupToBookshelf(const std::string& shelfName, std::string& message, int containerIndex,
                                   const NewEntryValues& values, GroupRecord* parent, int entryNumber,
                                   int addBefore);
    int addGroupToBookshelf(const std::string& shelfName, std::string& message, const GroupValues& values,
                            GroupRecord* parent, int entryNumber, int addBefore);

    // Overwrites the entry's fields (a group's: title, description, category,
    // level, protection) and moves it to the end of `change.parent` when its
    // group changes; an empty change ID keeps the entry's. Saved and told to
    // the notifier: 1, or 0 with the reason (a duplicate file name in the
    // group, a group put below itself, or the save failed, in which case the
    // change stays in memory).
    int changeEntry(BookshelfRecord* shelf, DBRecord* entry, const EntryChange& change, std::string& message);

    // Removes the file (macros already replaced) when it lies on a local
    // drive within the change-file roots, clearing its read-only attribute
    // first: 1 when it was removed.
    int deleteFileIfLocal(const std::string& path);

    // The resolved native location of a path a change command names (macros
    // already replaced) when it lies within the application's change-file
    // roots; empty, with message 10397, when it lies elsewhere or cannot be
    // told. Change files come from media and downloads: nothing they name
    // may reach beyond the installation.
    std::string containedPath(const std::string& path, std::string& message) const;
    // True when an entry's file name stays inside its container's directory
    // (staysInItsDirectory); false, with message 10409, when it is absolute,
    // names a drive or climbs out with "..". Checked wherever a file name
    // comes into a bookshelf: the entry's file is read, copied and deleted
    // through it.
    bool acceptedFileName(const std::string& fileName, std::string& message) const;

    // The container index of `directory` in the bookshelf, a new directory
    // record (an archive record when `compressed` is 1) when it has none;
    // -1 when none could be made.
    int resolveDirectory(BookshelfRecord* shelf, const std::string& directory, std::int32_t compressed);

    // Change-file runs: saves of single changes wait for saveLibraryChanges
    // (and the identity file for the run's own save).
    void setDeferSaves(bool defer)
    {
        deferSaves_ = defer;
        siblingNames_.clear();
    }
    bool defersSaves() const { return deferSaves_; }
    // Saves every loaded bookshelf with changes and, when the library's part
    // of it changed, the settings file. False with the reason when one of
    // them could not be saved.
    bool saveLibraryChanges(std::string& message);
    // What saveLibraryChanges() is to write. Taken before a checkpoint: the
    // saves of a checkpoint are only held until its step is committed, so a
    // checkpoint that could not be committed puts this back with
    // keepUnsaved(), and every change it held is still to be saved.
    struct UnsavedChanges {
        std::vector<BookshelfRecord*> shelves;
        std::vector<BookshelfRecord*> shelvesWithContainers;
        bool settings = false;
    };
    UnsavedChanges unsavedChanges() const;
    void keepUnsaved(const UnsavedChanges& unsaved);
    // Whether the identity file waits for a save.
    bool identityFileWaiting() const { return vidPending_; }
    void identityFileSaved() { vidPending_ = false; }

    // Saves of single changes: at once, or at the next checkpoint of a run.
    int saveShelf(BookshelfRecord* shelf, std::string& message);
    void settingsChanged();
    ErrorCodes identityFileChanged();

private:
    template <typename Entry>
    int addEntryToBookshelf(const std::string& shelfName, std::string& message, Entry* entry, GroupRecord* parent,
                            int entryNumber, int addBefore);
    void moveEntry(BookshelfRecord* shelf, DBRecord* entry, GroupRecord* parent);
    // The end of a change to one entry: save, tell the notifier, report the command.
    CommandResult finishEntryChange(BookshelfRecord* shelf, DBRecord& entry, const LIFCommands& cmd,
                                    std::string& message);

    // During a change-file run, the names of each bookshelf's entries by
    // parent and kind, so that the duplicate check of an added entry does not
    // walk the whole bookshelf. Only this processor changes bookshelves while a
    // run lasts; every operation that renames, moves or removes entries keeps
    // the index right or drops it.
    bool holdsSibling(BookshelfRecord* shelf, const DBRecord& entry, GroupRecord* parent);
    void rememberEntry(const BookshelfRecord* shelf, const DBRecord& entry);
    void forgetEntry(const BookshelfRecord* shelf, const DBRecord& entry);
    void forgetShelf(const BookshelfRecord* shelf) { siblingNames_.erase(shelf); }
    bool isShown(const BookshelfRecord* shelf) const;
    // True while an installation that was stopped is carried on: a file
    // command whose effect is already there (the stopped run made it after
    // its last checkpoint) has been carried out.
    bool resuming() const;

    // Parts that several commands of one family share, defined in the
    // family's file (changes/commands/).
    // The bookshelf a command names, loaded; null with the reason when there is none.
    BookshelfRecord* shelfOf(const LIFCommands& cmd, std::string& message);
    template <typename Command>
    CommandResult addContainedEntry(const Command& cmd);
    template <typename Command>
    CommandResult replaceContainedEntry(const Command& cmd);
    CommandResult deleteContainedEntry(const LIFCommands& cmd, const DeletedEntryFields& line, bool program);
    CommandResult setLink(const LIFCommands& cmd, int linkNumber);
    CommandResult deleteBookshelf(const LIFCommands& cmd, bool forever);
    template <typename Command>
    CommandResult applySearchData(const Command& cmd);
    // Changes the field the command names: 1, or 0 with the reason.
    int editField(BookshelfRecord* shelf, DBRecord* entry, const EditLBSEntryCmd& edit, std::string& message);
    // A change ID removed from the identity file may be applied again: the
    // search database forgets it too (when it can be reached).
    void forgetAppliedSearchChange(const std::string& changeID);

    // Local copy handling of the replace commands: false when the entry
    // keeps its old container.
    bool handleLocalCopy(BookshelfRecord* shelf, DBRecord* entry, const LIFCommands& cmd,
                         const std::string& newDirectory, const std::string& newFileName);

    ChangeContext context_;
    bool deferSaves_ = false;
    bool settingsPending_ = false;
    bool vidPending_ = false;
    unsigned damagedShelfRefusals_ = 0;
    struct SiblingNames {
        std::size_t entries = 0; // the bookshelf's entry count the names were taken at
        std::unordered_multiset<std::string> keys;
    };
    std::unordered_map<const BookshelfRecord*, SiblingNames> siblingNames_;
};

// Message text `id` with "%s1", "%s2", "%s3" (or "%s" alone) replaced.
std::string formatMessage(TextId id, const std::string& s1, const std::string& s2 = {},
                          const std::string& s3 = {});
// The same for any number of values: "%s1", "%s2", ... in turn.
std::string formatMessage(TextId id, std::initializer_list<std::string> values);

} // namespace libraxis

// Defines a command class's applyTo as the processor's effect of that class,
// `CommandProcessor::apply<Class>`, which its family's file specializes just
// below the macro. (Not above it: GCC leaves out the code of a specialization
// that is declared again after its definition.)
#define LIBRAXIS_LIF_EFFECT(Class)                                                                             \
    template <>                                                                                                \
    CommandResult CommandProcessor::apply(const Class& cmd);                                                   \
    CommandResult Class::applyTo(CommandProcessor& processor) const { return processor.apply(*this); }
