/*
 * Carries out change commands on the library and decides when the results reach disk. A command
 * enters through processCommand, which has it call back into the processor; the effects then use
 * the helpers here to find a bookshelf, check names and paths, and add, change or move entries. An
 * entry operation checks first, then alters the shelf in memory, saves through saveShelf and tells
 * the notifier. While deferSaves_ is set, saves only leave marks that saveLibraryChanges writes
 * out later, and siblingNames_ answers duplicate checks. That index is keyed by parent, kind and
 * file name, so an entry must be forgotten before one of these changes and remembered afterwards.
 */
#include "changes/CommandProcessor.h"

#include "text/CaseInsensitive.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/PathContainment.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <initializer_list>

namespace libraxis {

// Numbers the placeholders from 1 in the order of the values: with {"A", "B"}, "%s1 in %s2"
// becomes "A in B".
std::string formatMessage(TextId id, std::initializer_list<std::string> values)
{
    std::string text = libraxis::text(id);
    // A text without a numbered placeholder takes the first value for its plain "%s" and ignores
    // the rest. The size test comes first because an empty list has no first value to read.
    if (values.size() != 0 && text.find("%s1") == std::string::npos && text.find("%S1") == std::string::npos)
        return replace(text, "%s", *values.begin());
    int number = 1;
    for (const std::string& value : values)
        text = replace(text, "%s" + std::to_string(number++), value);
    return text;
}

// Passes on three values even when the caller gave one, so an omitted second or third value
// replaces its placeholder with an empty string.
std::string formatMessage(TextId id, const std::string& s1, const std::string& s2, const std::string& s3)
{
    return formatMessage(id, {s1, s2, s3});
}

CommandProcessor::CommandProcessor(ChangeContext context) : context_(std::move(context)) {}

// Without a shown bookshelf the answer is false, even for a null `shelf`, which a plain pointer
// comparison would call equal.
bool CommandProcessor::isShown(const BookshelfRecord* shelf) const
{
    const BookshelfRecord* shown = context_.shownBookshelf();
    return shown && shelf == shown;
}

// The message is cleared first so that text from an earlier command cannot remain, and is then
// replaced by the one in the command's result.
int CommandProcessor::processCommand(LIFCommands* cmd, std::string& message)
{
    message.clear();
    if (!cmd) {
        message = libraxis::text(TextId::NoChangeCommand);
        return 0;
    }
    CommandResult result = cmd->applyTo(*this);
    message = std::move(result.message);
    return result.applied ? 1 : 0;
}

BookshelfRecord* CommandProcessor::findAndLoadBookshelf(const std::string& name, int& isShownFlag,
                                                        std::string& message)
{
    isShownFlag = 0;
    BookshelfRecord* shelf = nullptr;
    // The shown bookshelf is tried before the library and used as it is, without a load. The name
    // is compared without regard to case.
    if (BookshelfRecord* shown = context_.shownBookshelf(); shown && iequals(shown->systemName, name)) {
        isShownFlag = 1;
        shelf = shown;
    } else {
        shelf = context_.library.findBookshelf(name);
        // Loads only a bookshelf that is not loaded yet. A failed load normally counts as not
        // found, but a damaged shelf is kept so that the next check can report the damage instead
        // of the general message.
        if (shelf && !shelf->loaded && IsError(shelf->load()) && !shelf->isDamaged())
            shelf = nullptr;
    }
    if (shelf && shelf->isDamaged()) {
        // Changed, it could never be saved: refused before anything changes.
        message = damageMessage(shelf->damage());
        ++damagedShelfRefusals_;
        isShownFlag = 0;
        return nullptr;
    }
    if (!shelf)
        message = formatMessage(TextId::BookshelfNotFound, name);
    return shelf;
}

BookshelfRecord* CommandProcessor::shelfOf(const LIFCommands& cmd, std::string& message)
{
    int shown = 0;
    return findAndLoadBookshelf(cmd.bookshelf, shown, message);
}

// In a deferred run, 1 means only that the change is noted. The shelf is marked as changed before
// that early return, because saveLibraryChanges finds its work by this mark.
int CommandProcessor::saveShelf(BookshelfRecord* shelf, std::string& message)
{
    shelf->setChanged();
    if (deferSaves_)
        return 1;
    if (const ErrorCodes result = shelf->save(); IsError(result)) {
        message = shelf->isDamaged() ? shelf->errorText(result) : libraxis::text(TextId::BookshelfDataFileNotSaved);
        return 0;
    }
    return 1;
}

// However many changes arrive during a deferred run, they set one flag, and the next
// saveLibraryChanges writes the settings file once for them.
void CommandProcessor::settingsChanged()
{
    if (deferSaves_)
        settingsPending_ = true;
    else
        context_.saveSettingsFile();
}

// NoError in a deferred run says that the save is noted, not done. saveLibraryChanges does not
// look at this flag; whoever saves the identity file clears it with identityFileSaved.
ErrorCodes CommandProcessor::identityFileChanged()
{
    if (deferSaves_) {
        vidPending_ = true;
        return NoError;
    }
    return context_.vid.save();
}

// Writes the bookshelves first and the settings file last, and stops at the first failure. Shelves
// written before the failure stay written, while those not reached keep their marks for another
// call.
bool CommandProcessor::saveLibraryChanges(std::string& message)
{
    for (BookshelfRecord& shelf : context_.library.shelves()) {
        if (!shelf.loaded || !shelf.isChanged())
            continue;
        if (IsError(shelf.save())) {
            message = libraxis::text(TextId::BookshelfDataFileNotSaved);
            return false;
        }
    }
    if (settingsPending_ || context_.library.needToSave()) {
        if (IsError(context_.saveSettingsFile())) {
            message = ErrorAsString(IniWriteError);
            return false;
        }
        // Reached only after the settings file was written. A failed write returns earlier, so the
        // pending flag and the shelves' container marks survive and the next call tries again.
        settingsPending_ = false;
        for (BookshelfRecord& shelf : context_.library.shelves())
            shelf.setContainersChanged(false);
    }
    return true;
}

// Applies the same tests as saveLibraryChanges, so it must run before that call clears the marks.
// The result holds plain pointers and does not keep a bookshelf alive.
CommandProcessor::UnsavedChanges CommandProcessor::unsavedChanges() const
{
    UnsavedChanges unsaved;
    for (BookshelfRecord& shelf : context_.library.shelves()) {
        if (shelf.loaded && shelf.isChanged())
            unsaved.shelves.push_back(&shelf);
        if (shelf.containersChanged())
            unsaved.shelvesWithContainers.push_back(&shelf);
    }
    unsaved.settings = settingsPending_;
    return unsaved;
}

void CommandProcessor::keepUnsaved(const UnsavedChanges& unsaved)
{
    // A bookshelf may have been removed since the snapshot was taken, so its pointer is looked up
    // in the library before it is used.
    const auto stillThere = [this](const BookshelfRecord* shelf) { return context_.library.holdsBookshelf(shelf); };
    for (BookshelfRecord* shelf : unsaved.shelves)
        if (stillThere(shelf))
            shelf->setChanged();
    for (BookshelfRecord* shelf : unsaved.shelvesWithContainers)
        if (stillThere(shelf))
            shelf->setContainersChanged(true);
    // Marks are only added here, so a change noted after the snapshot stays pending. Container
    // changes are settled by the settings file, which is why one shelf with such changes is enough
    // to make that file due.
    settingsPending_ = settingsPending_ || unsaved.settings || !unsaved.shelvesWithContainers.empty();
}

bool CommandProcessor::resuming() const
{
    return context_.interruptedInstallation.has_value();
}

// An empty result is the refusal, so callers must test for it before using the path. A path that
// has no native form is refused without asking the containment check.
std::string CommandProcessor::containedPath(const std::string& path, std::string& message) const
{
    platform::PathContainment containment;
    for (const std::string& root : context_.changeFileRoots())
        containment.addRoot(root);
    const std::string native = platform::toNativePath(path);
    std::string location = native.empty() ? std::string() : containment.contain(native);
    if (location.empty())
        message = formatMessage(TextId::PathOutsideInstallation, path);
    return location;
}

bool CommandProcessor::acceptedFileName(const std::string& fileName, std::string& message) const
{
    if (staysInItsDirectory(fileName))
        return true;
    message = formatMessage(TextId::FileNameLeavesEntryDirectory, fileName);
    return false;
}

// The result 0 covers a missing file, one that is not local, one outside the roots and a failed
// removal alike; the caller cannot tell them apart.
int CommandProcessor::deleteFileIfLocal(const std::string& path)
{
    // Whether the file is there costs less than where it lies: ask that first.
    const std::string native = platform::toNativePath(path);
    if (native.empty() || !exists(native) || !isLocalFile(path))
        return 0;
    // Needed only to call containedPath; the reason for a refusal is dropped, since this method
    // reports no message.
    std::string refused;
    if (containedPath(path, refused).empty())
        return 0;
    // Windows does not remove a file that is marked read-only, so the attribute has to go first.
    platform::fileSystem().setReadOnly(native, false);
    return std::remove(native.c_str()) == 0 ? 1 : 0;
}

// Looks for an existing container first, so that repeated commands for one directory share its
// record. Only the value 1 for `compressed` makes an archive record; other values make a directory
// record.
int CommandProcessor::resolveDirectory(BookshelfRecord* shelf, const std::string& directory, std::int32_t compressed)
{
    int index = context_.library.findContainerId(shelf, directory);
    if (index != -1)
        return index;
    std::unique_ptr<FileContainerRecord> record;
    if (compressed == 1)
        record = std::make_unique<ArchiveRecord>(-1, directory);
    else
        record = std::make_unique<DirectoryRecord>(-1, directory);
    return context_.library.addContainerRecord(shelf, std::move(record), context_.internalProcessing() ? 1 : 0);
}

namespace {

// Whether `group` is `ancestor` or lies below it: moving `ancestor` under
// `group` would make the tree a loop.
bool isWithin(const GroupRecord* group, const DBRecord* ancestor)
{
    // Climbs from the group itself to the top level. With A holding B and B holding C, asking
    // whether C is within A visits C, B, A and finds it; asking whether A is within C visits only
    // A. A null group, the top level, is within nothing.
    for (const GroupRecord* g = group; g; g = g->parentGroup)
        if (g == ancestor)
            return true;
    return false;
}

// Extract entries are called "Book" too, as only the program type is told apart.
const char* kindWord(const DBRecord& entry)
{
    return entry.recordType == DBRecord::program ? "Program" : "Book";
}

// `entry` and `file` are two views of one record. The change ID is overwritten even by an empty
// one, so a caller that wants to keep the old ID must save it first. File type, parameters and
// target name are left to the callers.
void setContainedValues(DBRecord& entry, ContainedFile& file, int containerIndex, const NewEntryValues& values)
{
    entry.fileName = values.fileName;
    entry.title = values.title;
    entry.description = values.description;
    entry.category = values.category;
    entry.securityLevel = values.securityLevel;
    entry.protection = values.protection;
    entry.lastChangeID = values.changeID;
    file.containerIndex = containerIndex;
    file.pubNumber = values.documentNumber;
    file.revision = values.revision;
    file.cdromLabel = values.cdromLabel;
    file.compressed = values.compressed;
}

} // namespace

namespace {

// Joins the parent's address, the record type and the file name with slashes, so equal names in
// different groups or of different kinds give different keys. The parent is a parameter because a
// new entry is checked before its parentGroup is set.
std::string siblingKey(const DBRecord& entry, const GroupRecord* parent)
{
    std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(parent));
    key += '/';
    key += std::to_string(entry.recordType);
    key += '/';
    // Folds A to Z only, so "Guide.BOO" and "guide.boo" share a key while other bytes stay as they
    // are. This has to agree with the iequals comparison used outside a run.
    for (const char c : entry.fileName)
        key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
}

} // namespace

// Outside a run the direct members of the parent, or the top-level records, are compared one by
// one. During a run the whole shelf is indexed once and later checks are hash lookups.
bool CommandProcessor::holdsSibling(BookshelfRecord* shelf, const DBRecord& entry, GroupRecord* parent)
{
    if (!deferSaves_) {
        const std::span<DBRecord* const> siblings = parent ? parent->members() : shelf->records();
        for (const DBRecord* sibling : siblings)
            if (sibling->recordType == entry.recordType && iequals(sibling->fileName, entry.fileName))
                return true;
        return false;
    }
    // The first question about a shelf creates an empty index here, and its empty key set then
    // causes the filling below.
    SiblingNames& names = siblingNames_[shelf];
    // A bookshelf whose entries changed behind the processor's back (unloaded
    // and loaded again, say) has its names taken afresh.
    if (names.keys.empty() || names.entries != shelf->entryCount()) {
        names.keys.clear();
        // Room for twice the present entries lets the run add as many again before the table has
        // to grow.
        names.keys.reserve(shelf->entryCount() * 2);
        for (const DBRecord& each : shelf->allRecords())
            names.keys.insert(siblingKey(each, each.parentGroup));
        names.entries = shelf->entryCount();
    }
    return names.keys.count(siblingKey(entry, parent)) != 0;
}

// Call this once the entry is on the shelf with its final name and parent, since both the key and
// the entry count are read from there. A shelf without an index is left alone, because a later
// holdsSibling takes its names afresh.
void CommandProcessor::rememberEntry(const BookshelfRecord* shelf, const DBRecord& entry)
{
    if (const auto found = siblingNames_.find(shelf); found != siblingNames_.end()) {
        found->second.keys.insert(siblingKey(entry, entry.parentGroup));
        found->second.entries = shelf->entryCount();
    }
}

// Call this while the entry still has its old name and parent; after a change the key would no
// longer match the one stored.
void CommandProcessor::forgetEntry(const BookshelfRecord* shelf, const DBRecord& entry)
{
    if (const auto found = siblingNames_.find(shelf); found != siblingNames_.end())
        if (const auto at = found->second.keys.find(siblingKey(entry, entry.parentGroup)); at != found->second.keys.end())
            found->second.keys.erase(at);
}

// An entry already in the wanted group keeps its position; otherwise it is taken out and added
// again under the new parent.
void CommandProcessor::moveEntry(BookshelfRecord* shelf, DBRecord* entry, GroupRecord* parent)
{
    if (entry->parentGroup == parent)
        return;
    if (parent && isWithin(parent, entry))
        return; // a group cannot go below itself
    forgetEntry(shelf, *entry);
    // `moving` owns the record between removal and insertion. The object itself stays the same, so
    // `entry` remains valid throughout.
    std::unique_ptr<DBRecord> moving = shelf->removeRecord(entry);
    entry->parentGroup = parent;
    shelf->addRecord(std::move(moving));
    rememberEntry(shelf, *entry);
}

// Takes ownership of `newEntry` at once, so each refusal below also frees it and callers must not
// touch the pointer afterwards. The name, shelf and duplicate checks come before the shelf is
// altered.
template <typename Entry>
int CommandProcessor::addEntryToBookshelf(const std::string& shelfName, std::string& message, Entry* newEntry,
                                          GroupRecord* parent, int entryNumber, int addBefore)
{
    std::unique_ptr<Entry> entry(newEntry);
    if (!entry->isGroup() && !acceptedFileName(entry->fileName, message))
        return 0;
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(shelfName, shown, message);
    if (!shelf)
        return 0;
    if (holdsSibling(shelf, *entry, parent)) {
        message = formatMessage(TextId::EntryAlreadyExists, kindWord(*entry), entry->fileName, shelf->systemName);
        return 0;
    }
    // With a highest number of 12, a negative number becomes 13, a given 20 raises the highest to
    // 20, and a given 5 leaves it at 12.
    if (entryNumber < 0)
        entryNumber = ++shelf->highestEntryNumber;
    else if (entryNumber > shelf->highestEntryNumber)
        shelf->highestEntryNumber = entryNumber; // the next number handed out must not repeat this one
    entry->entryNumber = entryNumber;
    entry->status = DBRecord::present;
    entry->bookshelf = shelf;
    entry->parentGroup = parent;
    DBRecord* before = addBefore >= 0 ? shelf->findRecord(addBefore) : nullptr;
    // Kept because the unique_ptr is empty after the move, while the undo, the index and the
    // notifier still need the entry.
    Entry* added = entry.get();
    shelf->addRecord(std::move(entry), before);
    // A failed save takes the entry off the shelf again. The index and the notifier are told only
    // after this point, so neither has to be corrected.
    if (!saveShelf(shelf, message)) {
        shelf->deleteRecord(added);
        return 0;
    }
    rememberEntry(shelf, *added);
    context_.notifier.entryAdded(*shelf, *added);
    return 1;
}

int CommandProcessor::addBookToBookshelf(const std::string& shelfName, std::string& message, int containerIndex,
                                         const NewEntryValues& values, GroupRecord* parent, int linkNumber,
                                         int entryNumber, int addBefore)
{
    auto* book = new BookRecord;
    setContainedValues(*book, *book, containerIndex, values);
    book->fileType = values.fileType;
    book->icon = BookRecord::iconFor(values.fileType);
    // Without a positive link number the new record keeps the link state it was constructed with.
    if (linkNumber > 0)
        book->setLink(linkNumber);
    return addEntryToBookshelf(shelfName, message, book, parent, entryNumber, addBefore);
}

int CommandProcessor::addProgramToBookshelf(const std::string& shelfName, std::string& message, int containerIndex,
                                            const NewEntryValues& values, GroupRecord* parent, int entryNumber,
                                            int addBefore)
{
    auto* program = new ProgramRecord;
    setContainedValues(*program, *program, containerIndex, values);
    program->parameters = values.parameters;
    return addEntryToBookshelf(shelfName, message, program, parent, entryNumber, addBefore);
}

int CommandProcessor::addExtractSingleToBookshelf(const std::string& shelfName, std::string& message,
                                                  int containerIndex, const NewEntryValues& values,
                                                  GroupRecord* parent, int entryNumber, int addBefore)
{
    auto* extract = new ExtractSingleRecord;
    setContainedValues(*extract, *extract, containerIndex, values);
    extract->fileType = values.fileType;
    extract->targetName = values.targetName;
    return addEntryToBookshelf(shelfName, message, extract, parent, entryNumber, addBefore);
}

int CommandProcessor::addExtractGroupToBookshelf(const std::string& shelfName, std::string& message,
                                                 int containerIndex, const NewEntryValues& values,
                                                 GroupRecord* parent, int entryNumber, int addBefore)
{
    auto* extract = new ExtractGroupRecord;
    setContainedValues(*extract, *extract, containerIndex, values);
    extract->fileType = values.fileType;
    return addEntryToBookshelf(shelfName, message, extract, parent, entryNumber, addBefore);
}

// A group whose title is already on the shelf is overwritten and moved instead of being refused as
// a duplicate. `entryNumber` and `addBefore` matter only for a new group. A failed save is also
// shown in a message box.
int CommandProcessor::addGroupToBookshelf(const std::string& shelfName, std::string& message,
                                          const GroupValues& values, GroupRecord* parent, int entryNumber,
                                          int addBefore)
{
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(shelfName, shown, message);
    if (!shelf)
        return 0;
    if (GroupRecord* group = shelf->findGroup(values.title)) {
        group->title = values.title;
        group->description = values.description;
        group->securityLevel = values.securityLevel;
        group->category = values.category;
        // Leaves the group in place when `parent` is the group itself or lies below it; the new
        // title and the other values are kept all the same.
        moveEntry(shelf, group, parent);
        if (!saveShelf(shelf, message)) {
            messageBox(context_.ui, message, MessageStyle::error());
            return 0;
        }
        context_.notifier.entryChanged(*shelf, *group);
        return 1;
    }
    auto newGroup = std::make_unique<GroupRecord>();
    GroupRecord* group = newGroup.get();
    group->fileName = values.title; // a group the program makes is named by its title
    group->title = values.title;
    group->description = values.description;
    group->category = values.category;
    group->lastChangeID = values.changeID;
    group->securityLevel = values.securityLevel;
    group->protection = values.protection;
    if (entryNumber < 0)
        entryNumber = ++shelf->highestEntryNumber;
    else if (entryNumber > shelf->highestEntryNumber)
        shelf->highestEntryNumber = entryNumber;
    group->entryNumber = entryNumber;
    group->bookshelf = shelf;
    group->parentGroup = parent;
    shelf->addRecord(std::move(newGroup), addBefore >= 0 ? shelf->findRecord(addBefore) : nullptr);
    // As for other new entries, a failed save removes the group before the index or the notifier
    // hears of it.
    if (!saveShelf(shelf, message)) {
        shelf->deleteRecord(group);
        messageBox(context_.ui, message, MessageStyle::error());
        return 0;
    }
    rememberEntry(shelf, *group);
    context_.notifier.entryAdded(*shelf, *group);
    return 1;
}

// The refusals come before the first assignment, so a refused change leaves the entry untouched.
// Afterwards the order is forget, overwrite, move, remember, save and notify.
int CommandProcessor::changeEntry(BookshelfRecord* shelf, DBRecord* entry, const EntryChange& change,
                                  std::string& message)
{
    if (!shelf || !entry)
        return 0;
    GroupRecord* parent = change.parent;
    if (parent && isWithin(parent, entry)) {
        message = libraxis::text(TextId::GroupCannotMoveIntoItself); // a group cannot go below itself
        return 0;
    }
    const NewEntryValues& values = change.values;
    if (containedFile(entry) && !acceptedFileName(values.fileName, message))
        return 0;
    // A file name may appear once per kind in a group.
    if (!entry->isGroup()) {
        // Walks the siblings instead of asking holdsSibling, because the entry itself must be
        // skipped: its own key is in the index, and a change that keeps the file name would be
        // taken for a duplicate.
        const std::span<DBRecord* const> siblings = parent ? parent->members() : shelf->records();
        for (const DBRecord* sibling : siblings)
            if (sibling != entry && sibling->recordType == entry->recordType && iequals(sibling->fileName, values.fileName)) {
                message = formatMessage(TextId::EntryAlreadyExists, kindWord(*entry), values.fileName, shelf->systemName);
                return 0;
            }
    }
    // Must precede the assignments below, which change the file name that the key is built from.
    forgetEntry(shelf, *entry);
    if (auto* file = containedFile(entry)) {
        // A copy, since setContainedValues overwrites the ID: an entry with ID "X1" changed with
        // an empty ID gets "X1" back.
        const std::string changeID = entry->lastChangeID;
        setContainedValues(*entry, *file, change.containerIndex, values);
        if (values.changeID.empty())
            entry->lastChangeID = changeID;
    } else {
        // A group the program made is named by its title, and stays so.
        if (entry->fileName == entry->title)
            entry->fileName = values.title;
        // Assigned after the comparison above, which needs the old title. A group with title and
        // file name "Tools" renamed to "Utilities" gets both new; one with the file name "G1"
        // keeps "G1".
        entry->title = values.title;
        entry->description = values.description;
        entry->category = values.category;
        entry->securityLevel = values.securityLevel;
        entry->protection = values.protection;
        if (!values.changeID.empty())
            entry->lastChangeID = values.changeID;
    }
    if (auto* book = dynamic_cast<BookRecord*>(entry)) {
        book->fileType = values.fileType;
        book->icon = BookRecord::iconFor(values.fileType);
        // Called even without a link, so that an earlier one is removed: a link number of 0 or
        // below becomes INVALID_LINK.
        book->setLink(change.linkNumber > 0 ? change.linkNumber : INVALID_LINK);
    } else if (auto* program = dynamic_cast<ProgramRecord*>(entry)) {
        program->parameters = values.parameters;
    }
    // A changed group moves the entry to the end of its new group.
    if (entry->parentGroup != parent) {
        std::unique_ptr<DBRecord> moving = shelf->removeRecord(entry);
        entry->parentGroup = parent;
        shelf->addRecord(std::move(moving));
    }
    // Runs after the move, so the new key carries both the new file name and the new parent.
    rememberEntry(shelf, *entry);
    const int saved = saveShelf(shelf, message);
    // Told even when the save failed, because the entry in memory has changed and is not put back.
    context_.notifier.entryChanged(*shelf, *entry);
    return saved;
}

} // namespace libraxis
