/*
 * Lets the user add, change, delete, bring back and move entries of the bookshelf now shown, with
 * one step of undo. An edit typically asks the UI for values, takes a text snapshot of the shelf,
 * makes the change directly or through the command processor, then hands the snapshot to
 * EditHistory. Undo loads that text back into the same record and saves it. The snapshot holds
 * entries, not files, so an action that removes a book's file from disk drops the undo text. The
 * shelf is fetched from the processor's context at each call and is not stored here.
 */
#include "changes/EntryEditing.h"

#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"
#include "library/FileContainerRecord.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/PathNames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace libraxis {

// Decides what the delete and copy windows list. Programs and groups are left out by the record
// type, while books that are links pass.
bool showActiveBooks(const DBRecord& entry, const LevelMatch& levelMatches)
{
    return !entry.isDeleted() && entry.recordType == DBRecord::book && levelMatches(entry.securityLevel);
}

// There is no test of the record type, so deleted programs and groups can be recovered as well as
// books.
bool showDeleted(const DBRecord& entry, const LevelMatch& levelMatches)
{
    return entry.isDeleted() && levelMatches(entry.securityLevel);
}

bool showMaintain(const DBRecord& entry) { return !entry.isDeleted() && entry.maintain != 0; }

// ---- the edit to undo -------------------------------------------------------

std::string EditHistory::snapshot(const BookshelfRecord& shelf)
{
    // An empty result stands for a failed snapshot; endEdit depends on this to tell a usable text
    // from a missing one.
    std::string text;
    if (shelf.writeHeader(text) != NoError || shelf.writeAllRecords(text) != NoError)
        return {};
    return text;
}

// Called after each edit with the text taken before it. `made` is the outcome of the operation,
// but a failed operation can still have changed the shelf in memory, so the outcome alone does not
// decide.
void EditHistory::endEdit(const BookshelfRecord& shelf, std::string before, bool made)
{
    // A refused edit leaves both texts equal and keeps the earlier undo step. If an entry was
    // changed in memory and only the save failed, the texts differ and the step is recorded.
    if (!made && snapshot(shelf) == before)
        return; // refused or cancelled: the edit before it is still the last one
    if (before.empty()) {
        forget(); // what to put back is not known
        return;
    }
    // There is one slot, so a newer edit replaces the older one. The shelf is remembered by
    // address and not owned; it tells which bookshelf the text belongs to.
    shelf_ = &shelf;
    text_ = std::move(before);
}

// Hands the text over and empties the slot, so one edit can be undone only once, even when loading
// the text then fails.
std::string EditHistory::take()
{
    shelf_ = nullptr;
    return std::exchange(text_, {});
}

// Clears both members together, so that no text is left without its bookshelf.
void EditHistory::forget()
{
    shelf_ = nullptr;
    text_.clear();
}

// ---- the editor ---------------------------------------------------------------

namespace {

// Parses leading digits and never fails: "12" gives 12, "12a" gives 12, and an empty or
// non-numeric text gives 0.
int toCategory(const std::string& text) { return int(std::strtoul(text.c_str(), nullptr, 10)); }

// Turns the window's plain texts and ints into typed values for books and programs, both for
// adding and for changing. Directory, group and link are not included; the callers pass them
// separately.
NewEntryValues newEntryValues(const EntryFormValues& form)
{
    NewEntryValues values;
    values.fileName = form.fileName;
    values.title = form.title;
    values.description = form.description;
    values.category = std::uint32_t(toCategory(form.category));
    values.documentNumber = form.documentNumber;
    values.revision = form.revision;
    values.cdromLabel = form.cdromLabel;
    values.fileType = FileType(form.fileType);
    values.parameters = form.parameters;
    values.securityLevel = SecurityLevel(form.securityLevel);
    // Brings a number outside the range to the nearest end before the cast: -1 becomes 0 and 5
    // becomes 2.
    values.protection = ProtectionType(std::clamp(form.protection, 0, 2));
    values.compressed = form.compressed ? 1 : 0;
    values.changeID = form.lastChangeID;
    return values;
}

// The category is a parameter because it does not come from the group window: addGroupCmd passes
// 0, newGroup the active category.
GroupValues groupValues(const EntryFormValues& form, unsigned category)
{
    GroupValues values;
    values.title = form.title;
    values.description = form.description;
    values.category = category;
    values.securityLevel = SecurityLevel(form.securityLevel);
    values.protection = ProtectionType(std::clamp(form.protection, 0, 2));
    values.changeID = form.lastChangeID;
    return values;
}

// The handle of each row is the enum value as an int, which newEntryValues and groupValues cast
// back to a SecurityLevel.
std::vector<ChoiceRow> levelRows()
{
    std::vector<ChoiceRow> rows;
    for (SecurityLevel level :
         {SecurityLevel::ga, SecurityLevel::distributor, SecurityLevel::internal, SecurityLevel::service})
        rows.push_back({std::string(MapSecurityLevelToString(level)), int(level)});
    return rows;
}

// The handles are cast back to FileType in newEntryValues, so they must stay the enum's own values
// and not row positions.
std::vector<ChoiceRow> fileTypeRows()
{
    std::vector<ChoiceRow> rows;
    for (FileType type : {FileType::doc, FileType::hlp, FileType::win})
        rows.push_back({std::string(MapFileTypeToString(type)), int(type)});
    return rows;
}

// Whatever is neither group nor program counts as a book, so modifyItemCmd turns other record
// types away before it calls this.
EntryKind kindOf(const DBRecord& entry)
{
    if (entry.isGroup())
        return EntryKind::group;
    return entry.recordType == DBRecord::program ? EntryKind::program : EntryKind::book;
}

// A group with the titles of the groups above it, so that equal titles can be told apart.
std::string groupPathText(const GroupRecord& group)
{
    // Walks upwards and puts each title in front: "Setup" inside "Printers" inside "Hardware"
    // becomes "Hardware / Printers / Setup".
    std::string text = group.title;
    for (const GroupRecord* up = group.parentGroup; up; up = up->parentGroup)
        text = up->title + " / " + text;
    return text;
}

// A forward slash at the end also counts as a separator, so nothing is added after it. An empty
// path becomes a single backslash.
std::string withTrailingBackslash(std::string path)
{
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    return path;
}

// Whether two native paths name the same place: the same file or directory
// when both exist (through links, "..", a trailing separator), else the same
// path once written plainly.
bool samePlace(const std::string& a, const std::string& b)
{
    // Asks the file system first, since two different texts can name one file. A place that does
    // not exist yet can only be compared by its text, which is done below.
    if (platform::fileSystem().status(a).sameFileAs(platform::fileSystem().status(b)))
        return true;
    const auto plain = [](const std::string& path) {
        std::string text = platform::lexicallyNormal(path);
        // Trailing slashes are dropped so that /data/books/ equals /data/books. The size test
        // keeps the root "/" from becoming empty.
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        return text;
    };
    return plain(a) == plain(b);
}

} // namespace

// Keeps references only, so the processor and the history must outlive the editor.
EntryEditor::EntryEditor(CommandProcessor& processor, EditHistory& history)
    : processor_(processor), history_(history)
{
}

// Can be null when no bookshelf is shown, which is why the commands test the result before they
// use it.
BookshelfRecord* EntryEditor::shelf() const { return processor_.context().shownBookshelf(); }

// Lists archives as well as directories. The handle is the container's index, the same number an
// entry keeps as its containerIndex.
std::vector<ChoiceRow> EntryEditor::directoryRows() const
{
    std::vector<ChoiceRow> rows;
    if (BookshelfRecord* shown = shelf())
        for (const FileContainerRecord& container : shown->containers())
            rows.push_back({container.containerPath(), container.index});
    return rows;
}

// Offers the possible parent groups. `except` is the group being changed, or null when there is
// nothing to leave out.
std::vector<ChoiceRow> EntryEditor::groupRows(const DBRecord* except) const
{
    std::vector<ChoiceRow> rows;
    BookshelfRecord* shown = shelf();
    if (!shown)
        return rows;
    for (const DBRecord& entry : shown->allRecords()) {
        // The group test also makes the static_cast below valid, so it has to come first.
        if (!entry.isGroup() || entry.isDeleted())
            continue;
        const auto& group = static_cast<const GroupRecord&>(entry);
        // A group cannot go below itself or below one of its own.
        bool within = false;
        // Climbs from the candidate to the top looking for `except`. With A above B above C and B
        // being changed, A is offered while B and C are not. With `except` null the loop does not
        // run and every present group is offered.
        for (const GroupRecord* up = &group; up && except; up = up->parentGroup)
            within = within || up == except;
        if (!within)
            rows.push_back({groupPathText(group), group.entryNumber});
    }
    return rows;
}

// Offers the books a link may point to. Links themselves are left out, so a link chosen here
// cannot lead to another link, and `except` keeps a book from linking to itself.
std::vector<ChoiceRow> EntryEditor::linkRows(const DBRecord* except) const
{
    std::vector<ChoiceRow> rows;
    if (BookshelfRecord* shown = shelf())
        for (const DBRecord& entry : shown->allRecords())
            if (&entry != except && entry.recordType == DBRecord::book && !entry.isDeleted() &&
                !static_cast<const BookRecord*>(&entry)->isLink)
                rows.push_back({entry.title + " (" + entry.fileName + ")", entry.entryNumber});
    return rows;
}

// Builds the window for adding when `entry` is null and for changing otherwise. The kind decides
// which choices and buttons it gets.
EntryFormRequest EntryEditor::formRequest(EntryKind kind, const DBRecord* entry)
{
    EntryFormRequest request;
    request.kind = kind;
    request.adding = entry == nullptr;
    switch (kind) {
    case EntryKind::book:
        request.title = libraxis::text(request.adding ? TextId::AddBookTitle : TextId::ChangeBookTitle);
        request.helpId = request.adding ? 2003 : 2004;
        break;
    case EntryKind::program:
        request.title = libraxis::text(request.adding ? TextId::AddProgramTitle : TextId::ChangeProgramTitle);
        request.helpId = request.adding ? 2025 : 2026;
        break;
    case EntryKind::group:
        request.title = libraxis::text(request.adding ? TextId::AddGroupTitle : TextId::ChangeGroupTitle);
        request.helpId = request.adding ? 2012 : 2013;
        break;
    }
    // Only a group being changed must be kept out of its own parents; for books and programs no
    // group is excluded.
    request.groups = groupRows(kind == EntryKind::group ? entry : nullptr);
    request.securityLevels = levelRows();
    if (kind != EntryKind::group) {
        request.directories = directoryRows();
        // The callbacks hold a plain pointer to this editor, so the request must not be used after
        // the editor is gone. A group window gets no callbacks, so newGroup cannot open a further
        // group window from inside its own.
        request.browse = [this](int directory) { return browse(directory); };
        request.newDirectory = [this] { return newDirectory(); };
        request.newGroup = [this](int group) { return newGroup(group); };
    }
    if (kind == EntryKind::book) {
        request.links = linkRows(entry);
        request.fileTypes = fileTypeRows();
    }
    // When adding, the values keep their defaults; everything below reads from the existing entry.
    if (!entry)
        return request;
    EntryFormValues& values = request.values;
    values.title = entry->title;
    values.description = entry->description;
    values.category = std::to_string(entry->category);
    values.lastChangeID = entry->lastChangeID;
    values.securityLevel = int(entry->securityLevel);
    values.protection = entry->protection;
    // -1 stands for no parent group. The code that takes the form back accepts only numbers from 0
    // up as a group.
    values.group = entry->parentGroup ? entry->parentGroup->entryNumber : -1;
    values.fileName = entry->fileName;
    if (const ContainedFile* file = containedFile(entry)) {
        values.documentNumber = file->pubNumber;
        values.revision = file->revision;
        values.cdromLabel = file->cdromLabel;
        values.compressed = file->compressed != 0;
        // When no offered row has this index, the value becomes -1 below, and changeFromForm reads
        // a negative directory as keeping the entry's present container.
        values.directory = file->containerIndex;
        // A directory record the settings no longer hold still shows as the entry's.
        if (std::none_of(request.directories.begin(), request.directories.end(),
                         [&](const ChoiceRow& row) { return row.handle == file->containerIndex; }))
            values.directory = -1;
    }
    if (const auto* book = dynamic_cast<const BookRecord*>(entry)) {
        values.fileType = int(book->fileType);
        // -1 marks a book that is not a link; the entry number of the target is passed on only for
        // real links.
        values.link = book->isLink ? book->linkNumber : -1;
    }
    if (const auto* program = dynamic_cast<const ProgramRecord*>(entry))
        values.parameters = program->parameters;
    return request;
}

// Common last step of the edits made directly in this class. It shows the failure itself, so
// callers only pass the 0 on.
int EntryEditor::saveShown()
{
    BookshelfRecord* shown = shelf();
    if (!shown)
        return 0;
    shown->setChanged();
    if (IsError(shown->save())) {
        messageBox(ui(), TextId::BookshelfDataFileNotSaved, MessageStyle::error());
        return 0;
    }
    return 1;
}

// ---- adding -------------------------------------------------------------------

int EntryEditor::addItemCmd() { return addContained(EntryKind::book); }
int EntryEditor::addProgramCmd() { return addContained(EntryKind::program); }

// Shared by books and programs, which differ only in the window and in the processor call; only a
// book passes a link.
int EntryEditor::addContained(EntryKind kind)
{
    BookshelfRecord* shown = shelf();
    if (!shown)
        return 0;
    const std::optional<EntryFormValues> form = ui().editEntry(formRequest(kind, nullptr));
    if (!form)
        return 0;
    // A new file entry cannot do without a container, so a negative choice is refused here, before
    // any snapshot or change.
    if (form->directory < 0) {
        messageBox(ui(), TextId::EntryNoDirectoryChosen, MessageStyle::warning());
        return 0;
    }
    // A number that finds no record, or finds one that is not a group, leaves the parent null; the
    // add still goes on.
    GroupRecord* parent = nullptr;
    if (form->group >= 0)
        if (DBRecord* found = shown->findRecord(form->group); found && found->isGroup())
            parent = static_cast<GroupRecord*>(found);
    // Taken after the window has closed, because its buttons can add directories and groups
    // themselves. Undo then takes back only this entry and not a group made along the way.
    std::string before = EditHistory::snapshot(*shown);
    std::string message;
    const NewEntryValues values = newEntryValues(*form);
    const int result = kind == EntryKind::book
                           ? processor_.addBookToBookshelf(shown->systemName, message, form->directory, values, parent,
                                                           form->link, -1, -1)
                           : processor_.addProgramToBookshelf(shown->systemName, message, form->directory, values,
                                                              parent, -1, -1);
    // The history is settled before any message appears. The string is moved, so `before` must not
    // be used after this line.
    history_.endEdit(*shown, std::move(before), result != 0);
    if (!result && !message.empty())
        messageBox(ui(), message, MessageStyle::error());
    return result;
}

// Serves both the group command and the New Group button; they differ in the category and in how
// the parent is chosen. Returns the processor's result, which newGroup tests before it looks for
// the new group.
int EntryEditor::addGroup(const EntryFormValues& values, unsigned category, int parentNumber)
{
    BookshelfRecord* shown = shelf();
    if (!shown)
        return 0;
    GroupRecord* parent = nullptr;
    if (parentNumber >= 0)
        if (DBRecord* found = shown->findRecord(parentNumber); found && found->isGroup())
            parent = static_cast<GroupRecord*>(found);
    std::string before = EditHistory::snapshot(*shown);
    std::string message;
    // The operation shows its own save failure.
    const int result =
        processor_.addGroupToBookshelf(shown->systemName, message, groupValues(values, category), parent, -1, -1);
    history_.endEdit(*shown, std::move(before), result != 0);
    return result;
}

int EntryEditor::addGroupCmd()
{
    if (!shelf())
        return 0;
    // The window opens without a chosen group, and the new group goes wherever form->group says.
    const std::optional<EntryFormValues> form = ui().editEntry(formRequest(EntryKind::group, nullptr));
    if (!form)
        return 0;
    return addGroup(*form, 0, form->group);
}

// ---- the buttons of the entry windows ------------------------------------------

std::optional<BrowsedFile> EntryEditor::browse(int directory)
{
    BookshelfRecord* shown = shelf();
    if (!shown)
        return std::nullopt;
    OpenFileRequest request;
    request.title = libraxis::text(TextId::SelectFileTitle);
    // The window starts in the chosen directory only if the index belongs to a directory record.
    // For an archive or a negative index the start directory stays unset.
    if (directory >= 0)
        if (const FileContainerRecord* container = processor_.context().library.getContainer(shown, directory))
            if (container->recordType == FileContainerRecord::directory)
                request.startDirectory = processor_.context().paths.nativePath(container->containerPath());
    const std::optional<std::string> chosen = ui().askOpenFileName(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    // The library keeps paths with backslashes, a directory with its trailing one.
    std::string stored = *chosen;
    std::replace(stored.begin(), stored.end(), '/', '\\');
    BrowsedFile result;
    std::string folder;
    SplitPathName(stored, folder, result.fileName, 1);
    // The folder must have the stored form before the search below, or a directory already known
    // could be missed and recorded again.
    folder = withTrailingBackslash(folder);
    BookshelfManager& library = processor_.context().library;
    // Reuses the record of a known directory. -1 means not found, and then a new record is added
    // whose index becomes the row's handle.
    int index = library.findDirectoryId(shown, folder);
    if (index == -1) {
        index = library.addContainerRecord(shown, std::make_unique<DirectoryRecord>(-1, folder),
                                           processor_.context().internalProcessing() ? 1 : 0);
        if (index == -1)
            return std::nullopt;
        // Reported only when a container was really added; choosing a file from a known directory
        // leaves the settings alone.
        processor_.settingsChanged();
    }
    result.directory = {folder, index};
    return result;
}

std::optional<ChoiceRow> EntryEditor::newDirectory()
{
    BookshelfRecord* shown = shelf();
    if (!shown)
        return std::nullopt;
    const std::optional<ContainerPathAnswer> answer = ui().askContainerPath();
    if (!answer || answer->path.empty())
        return std::nullopt;
    // Only a directory gets the closing backslash; an archive's path names a file and is kept as
    // typed.
    const std::string path = answer->directory ? withTrailingBackslash(answer->path) : answer->path;
    // A path the bookshelf has already is chosen, not made a second time.
    const int existing = answer->directory ? processor_.context().library.findDirectoryId(shown, path)
                                           : processor_.context().library.findArchiveId(shown, path);
    if (existing != -1)
        return ChoiceRow{path, existing};
    // The record is created with index -1, and the index to use is what addContainerRecord
    // returns. Ownership moves with the unique_ptr, so the record is not touched afterwards.
    std::unique_ptr<FileContainerRecord> record;
    if (answer->directory)
        record = std::make_unique<DirectoryRecord>(-1, path);
    else
        record = std::make_unique<ArchiveRecord>(-1, path);
    const int index = processor_.context().library.addContainerRecord(
        shown, std::move(record), processor_.context().internalProcessing() ? 1 : 0);
    if (index == -1)
        return std::nullopt;
    processor_.settingsChanged();
    return ChoiceRow{path, index};
}

// The new group goes below the group chosen in the window that asked for it.
std::optional<ChoiceRow> EntryEditor::newGroup(int group)
{
    BookshelfRecord* shown = shelf();
    if (!shown)
        return std::nullopt;
    EntryFormRequest request = formRequest(EntryKind::group, nullptr);
    // Only a preselection: the user may choose another parent in the window, so the add below uses
    // form->group and not `group`.
    request.values.group = group;
    const std::optional<EntryFormValues> form = ui().editEntry(request);
    if (!form)
        return std::nullopt;
    if (!addGroup(*form, processor_.context().library.getActiveCategoryID(), form->group))
        return std::nullopt;
    const GroupRecord* added = shown->findGroup(form->title);
    if (!added)
        return std::nullopt;
    // The row has the same form as those of groupRows, full path as text and entry number as
    // handle, so the window that asked can add it to its list.
    return ChoiceRow{groupPathText(*added), added->entryNumber};
}

// ---- changing ------------------------------------------------------------------

int EntryEditor::modifyItemCmd(DBRecord* entry)
{
    // Checks the entry and the shelf before opening the window, because changeFromForm uses the
    // shelf without a further test.
    if (!entry || !shelf())
        return 0;
    if (entry->recordType != DBRecord::book && entry->recordType != DBRecord::program && !entry->isGroup())
        return 0;
    const EntryKind kind = kindOf(*entry);
    const std::optional<EntryFormValues> form = ui().editEntry(formRequest(kind, entry));
    if (!form)
        return 0;
    return changeFromForm(*entry, kind, *form);
}

// Applies the form to an existing entry. All values travel in one EntryChange to the processor,
// which makes the change and reports through `result` and `message`.
int EntryEditor::changeFromForm(DBRecord& entry, EntryKind kind, const EntryFormValues& form)
{
    BookshelfRecord* shown = shelf();
    EntryChange change;
    change.values = newEntryValues(form);
    if (kind == EntryKind::group)
        change.values.category = entry.category; // the group window has no category
    // Books and programs without a chosen directory stay in their present container. Groups have
    // no contained file, so their containerIndex keeps its default.
    if (const ContainedFile* file = containedFile(&entry))
        change.containerIndex = form.directory >= 0 ? form.directory : file->containerIndex;
    change.linkNumber = form.link;
    // The parent is set only when the number leads to a group; otherwise change.parent keeps its
    // default.
    if (form.group >= 0)
        if (DBRecord* found = shown->findRecord(form.group); found && found->isGroup())
            change.parent = static_cast<GroupRecord*>(found);
    std::string before = EditHistory::snapshot(*shown);
    std::string message;
    const int result = processor_.changeEntry(shown, &entry, change, message);
    // A failed save keeps the change in memory: Undo can still take it back.
    history_.endEdit(*shown, std::move(before), result != 0);
    if (!result && !message.empty())
        messageBox(ui(), message, MessageStyle::error());
    return result;
}

// ---- deleting for good ---------------------------------------------------------

int EntryEditor::deleteItemCmd(DBRecord* entry)
{
    // Removes the record itself, unlike deleteRecord, which only marks it. Only groups need a
    // confirmation here.
    BookshelfRecord* shown = shelf();
    if (!entry || !shown)
        return 0;
    if (entry->isGroup() && messageBox(ui(), TextId::DeleteGroupQuestion, MessageStyle::question()) != MessageResult::Yes)
        return 0;
    std::string before = EditHistory::snapshot(*shown);
    // Listeners are told while the entry is still in the shelf, so they can let go of it. After
    // the next line the pointer must not be used.
    processor_.context().notifier.entryRemoving(*shown, *entry);
    shown->deleteRecord(entry);
    // The removal counts as made whatever the save does, so a failed save can still be undone in
    // memory.
    history_.endEdit(*shown, std::move(before), true);
    return saveShown();
}

// ---- marking deleted and bringing back -------------------------------------------

std::string EntryEditor::localFile(const DBRecord& entry, bool& isDirectory) const
{
    // Set first, so that each early return with an empty path also leaves the flag false.
    isDirectory = false;
    const ContainedFile* file = containedFile(&entry);
    if (!file)
        return {};
    const FileContainerRecord* container = processor_.context().library.getContainer(shelf(), file->containerIndex);
    if (!container)
        return {};
    isDirectory = container->recordType == FileContainerRecord::directory;
    // Nothing is put between the two parts, so a directory's stored path has to end in its
    // separator. Macros are replaced in the container path only, and an empty path always means
    // that no file or container was found.
    return processor_.context().paths.replaceMacros(container->containerPath()) + entry.fileName;
}

// Marks one entry as deleted and offers to remove its file. It does not save; runBookSelection
// does that once after the window closes.
int EntryEditor::deleteRecord(DBRecord* entry)
{
    BookshelfRecord* shown = shelf();
    if (!entry || !shown || entry->isDeleted())
        return 0;
    if (containedFile(entry)) {
        bool isDirectory = false;
        const std::string path = localFile(*entry, isDirectory);
        if (path.empty())
            return 0; // without its directory record the entry stays as it is
        entry->status = DBRecord::deleted;
        const std::string native = platform::toNativePath(path);
        // The file is offered for removal only when it lies in a directory, exists and is local.
        // Entries in archives are marked without a question.
        if (isDirectory && !native.empty() && exists(native) && isLocalFile(path)) {
            const std::string question = formatMessage(TextId::DeleteBookFileQuestion, entry->title, native);
            if (messageBox(ui(), question, MessageStyle::question()) == MessageResult::Yes) {
                // Cleared first because a read-only file may refuse to be removed. If the removal
                // fails, the user is warned and the entry still stays marked.
                platform::fileSystem().setReadOnly(native, false);
                if (std::remove(native.c_str()) != 0) {
                    messageBox(ui(), formatMessage(TextId::BookFileNotDeleted, native), MessageStyle::warning());
                } else {
                    // Undo puts entries back, not files: it would bring back a book without its file.
                    history_.forget();
                    // Lets runBookSelection notice that a file went away during its window, so
                    // that it does not store a new undo text over the forgotten one.
                    ++removedFiles_;
                }
            }
        }
    } else {
        entry->status = DBRecord::deleted;
    }
    shown->setChanged();
    processor_.context().notifier.entryChanged(*shown, *entry);
    return 1;
}

// Brings back one marked entry and saves at once. The status changes only after the file is known
// to be there or has been copied back, so a failed recovery leaves the entry deleted.
int EntryEditor::undeleteRecord(DBRecord* entry)
{
    BookshelfRecord* shown = shelf();
    if (!entry || !shown || !entry->isDeleted())
        return 0;
    if (containedFile(entry)) {
        bool isDirectory = false;
        const std::string path = localFile(*entry, isDirectory);
        if (path.empty())
            return 0;
        const std::string native = platform::toNativePath(path);
        // The copy is fetched only for a local directory entry whose file is missing. The order
        // matters: recoverFromCD runs only when the tests before it hold. Archive entries skip
        // this and are only marked present.
        if (isDirectory && isLocalFile(path) && (native.empty() || !exists(native)) && !recoverFromCD(entry))
            return 0;
    }
    entry->status = DBRecord::present;
    processor_.context().notifier.entryChanged(*shown, *entry);
    return saveShown();
}

// Finds the same entry number in the bookshelf data file on the CD and copies that entry's file to
// where the present entry expects it. Returns 1 only after the copy succeeded; the entry's status
// is left to the caller.
int EntryEditor::recoverFromCD(DBRecord* entry)
{
    BookshelfRecord* shown = shelf();
    if (!entry || !shown)
        return 0;
    const ChangeContext& context = processor_.context();
    std::string folder, dataFile;
    SplitPathName(shown->dataFileName, folder, dataFile, 1);
    const std::string cdFolder = context.paths.getCDRomDrive() + "\\Install\\Data\\";
    std::string cdCopy = platform::toNativePath(cdFolder + dataFile);
    // Without the data file at the expected place the user is asked for it; a cancelled or empty
    // answer ends the recovery without an error message.
    if (cdCopy.empty() || !exists(cdCopy)) {
        BookshelfFileRequest request;
        request.title = shown->systemName;
        request.description = shown->description;
        request.message = replaceProductMacro(formatMessage(TextId::BookshelfDataFileNotOnCd, dataFile, cdFolder));
        request.entry = cdCopy;
        const std::optional<std::string> answer = ui().findBookshelfFile(request);
        if (!answer || answer->empty())
            return 0;
        cdCopy = platform::toNativePath(*answer);
    }
    // Built once, because an unreadable data file and a failed copy both show the same text.
    const std::string failure = formatMessage(TextId::BookNotFound, entry->fileName, shown->displayName());
    BookshelfRecord copy;
    // The macro paths are set before the text is loaded into this temporary bookshelf, which is
    // separate from the shown one.
    copy.setMacroPaths(&context.paths.macroPaths());
    std::string text;
    if (platform::readWholeFile(cdCopy, text, fileSizeLimit::bookshelfData) != 0 || copy.loadFromText(text) != NoError) {
        messageBox(ui(), failure, MessageStyle::error());
        return 0;
    }
    const DBRecord* original = copy.findRecord(entry->entryNumber);
    // A missing record, or one without a contained file, gives null here. That leaves `from` empty
    // and ends in the common failure below.
    const ContainedFile* originalFile = original ? containedFile(original) : nullptr;
    const FileContainerRecord* source =
        originalFile ? context.library.getContainer(shown, originalFile->containerIndex) : nullptr;
    bool isDirectory = false;
    const std::string target = platform::toNativePath(localFile(*entry, isDirectory));
    // Must be worked out before the unload, since `original` points into the temporary bookshelf.
    const std::string from =
        source ? platform::toNativePath(context.paths.replaceMacros(source->containerPath()) + original->fileName) : "";
    copy.unload();
    // The tests run from left to right, so the copy is tried only with two known, different paths
    // and an existing source.
    if (from.empty() || target.empty() || from == target || !exists(from) || copyFile(from, target) != 0) {
        messageBox(ui(), failure, MessageStyle::error());
        return 0;
    }
    return 1;
}

// Fields that an entry does not have stay empty: a group shows no document number or directory,
// and a record without a file type shows none.
BookRow EntryEditor::bookRowOf(const DBRecord& entry) const
{
    BookRow row;
    row.title = entry.title;
    row.description = entry.description;
    row.fileName = entry.fileName;
    row.isGroup = entry.isGroup();
    if (hasFileType(entry))
        row.fileType = std::string(MapFileTypeToString(fileTypeOf(entry)));
    if (const ContainedFile* file = containedFile(&entry)) {
        row.documentNumber = file->pubNumber;
        if (const FileContainerRecord* container = processor_.context().library.getContainer(shelf(), file->containerIndex))
            row.directory = container->containerPath();
    }
    row.category = std::to_string(entry.category);
    return row;
}

// One routine for marking and for recovering, chosen by `recover`. The window calls back for each
// row, so the work is done inside ui().selectBooks, and the code after it only settles undo and
// saving.
int EntryEditor::runBookSelection(bool recover)
{
    BookshelfRecord* shown = shelf();
    if (!shown)
        return 0;
    // The window's rows are the entries as they are when it opens.
    std::vector<DBRecord*> entries;
    // The list must not change while the window is open, because the rows are known to the
    // callbacks only by their position in it.
    for (DBRecord* entry : shown->records())
        if (recover ? showDeleted(*entry, levelMatches) : showActiveBooks(*entry, levelMatches))
            entries.push_back(entry);
    BookSelectRequest request;
    request.title = libraxis::text(recover ? TextId::RecoverBooksTitle : TextId::MarkBooksDeletedTitle);
    request.actionLabel = libraxis::text(recover ? TextId::EntryRecoverButton : TextId::EntryDeleteButton);
    request.helpId = recover ? 2020 : 2018;
    request.multipleSelection = true;
    request.removeAfterAction = true;
    for (const DBRecord* entry : entries)
        request.rows.push_back(bookRowOf(*entry));
    // These callbacks refer to local variables, so they are valid only until this function
    // returns.
    request.passesFilter = [&, recover](std::size_t row, AccessType filter) {
        const DBRecord* entry = entries.at(row);
        const bool accepted = recover ? showDeleted(*entry, levelMatches) : showActiveBooks(*entry, levelMatches);
        return accepted && levelMatchesFilter(entry->securityLevel, filter);
    };
    int done = 0;
    std::optional<std::string> before; // taken at the first press
    const unsigned removedFiles = removedFiles_;
    request.act = [&, recover](std::size_t row) {
        DBRecord* entry = entries.at(row);
        // Tested again at each press, since a row that was acted on before no longer fits: a
        // marked book is not active and a recovered one is not deleted.
        if (!(recover ? showDeleted(*entry, levelMatches) : showActiveBooks(*entry, levelMatches)))
            return 0;
        // A window closed without a press costs no snapshot. Several presses share the first one,
        // so one undo takes back the whole selection.
        if (!before)
            before = EditHistory::snapshot(*shown);
        const int result = recover ? undeleteRecord(entry) : deleteRecord(entry);
        done += result;
        return result;
    };
    ui().selectBooks(request);
    // A removed file has ended what Undo can take back (deleteRecord).
    if (before && removedFiles_ == removedFiles)
        history_.endEdit(*shown, std::move(*before), done != 0);
    if (!done)
        return 0;
    // Books brought back were saved one by one; marks are saved when the window closes.
    if (!recover && !saveShown())
        return 0;
    return 1;
}

// Lets the user move books to another directory. The list depends on the selection: the members of
// a selected group, the neighbours of an entry inside a group, or else every active book of the
// shelf.
int EntryEditor::copyBookCmd(DBRecord* selected)
{
    BookshelfRecord* shown = shelf();
    if (!shown)
        return 0;
    // The books beside the selected one, or inside the selected group.
    std::vector<DBRecord*> entries;
    // The cast gives null for an entry that is not a group and for a null selection, so the parent
    // is looked up only when something is selected.
    auto* group = dynamic_cast<GroupRecord*>(selected);
    if (!group && selected)
        group = selected->parentGroup;
    if (group) {
        for (DBRecord* entry : group->members())
            if (showActiveBooks(*entry, levelMatches))
                entries.push_back(entry);
    } else {
        for (DBRecord* entry : shown->records())
            if (showActiveBooks(*entry, levelMatches))
                entries.push_back(entry);
    }
    BookSelectRequest request;
    request.title = libraxis::text(TextId::EntryCopyButton);
    request.actionLabel = libraxis::text(TextId::EntryMoveButton);
    request.helpId = 2016;
    request.multipleSelection = true;
    for (const DBRecord* entry : entries)
        request.rows.push_back(bookRowOf(*entry));
    // The list is already filtered at opening; this tests the state again and adds the access
    // filter chosen in the window.
    request.passesFilter = [&](std::size_t row, AccessType filter) {
        const DBRecord* entry = entries.at(row);
        return showActiveBooks(*entry, levelMatches) && levelMatchesFilter(entry->securityLevel, filter);
    };
    int moved = 0;
    request.act = [&](std::size_t row) {
        const int result = copyABook(entries.at(row));
        moved += result;
        return result;
    };
    ui().selectBooks(request);
    if (!moved)
        return 0;
    return saveShown();
}

// Moves one book: copy the file, point the record at the new directory, save, and only then remove
// the source. This order keeps the old file whenever an earlier step fails.
int EntryEditor::copyABook(DBRecord* entry)
{
    BookshelfRecord* shown = shelf();
    if (!entry || !shown)
        return 0;
    auto* book = dynamic_cast<BookRecord*>(entry);
    if (!book) {
        messageBox(ui(), formatMessage(TextId::OnlyBooksCanBeMoved, entry->fileName), MessageStyle::warning());
        return 0;
    }
    // A compressed book is refused before any path is worked out, so the steps below deal only
    // with uncompressed books.
    if (book->compressed) {
        messageBox(ui(), formatMessage(TextId::PackagedEntryCannotBeMoved, entry->fileName), MessageStyle::warning());
        return 0;
    }
    BookshelfManager& library = processor_.context().library;
    const InstallationPaths& paths = processor_.context().paths;
    const FileContainerRecord* from = library.getContainer(shown, book->containerIndex);
    if (!from || from->recordType != FileContainerRecord::directory)
        return 0;
    const std::string source = paths.nativePath(from->containerPath() + book->fileName);
    if (!exists(source)) {
        messageBox(ui(), formatMessage(TextId::FileNotFound, source), MessageStyle::warning());
        return 0;
    }

    // The window offers the data directory first, then every directory of the bookshelf.
    const std::string dataDirectory = "$+HOME.\\data\\";
    CopyBookRequest request;
    request.book = book->title + " (" + book->fileName + ")";
    request.source = paths.nativePath(from->containerPath());
    std::vector<std::string> stored{dataDirectory};
    request.directories.push_back(paths.nativePath(dataDirectory));
    for (const FileContainerRecord& container : shown->containers())
        if (container.recordType == FileContainerRecord::directory &&
            std::find(stored.begin(), stored.end(), container.containerPath()) == stored.end()) {
            stored.push_back(container.containerPath());
            request.directories.push_back(paths.nativePath(container.containerPath()));
        }
    const std::optional<std::string> chosen = ui().askCopyBookTarget(request);
    if (!chosen || chosen->empty())
        return 0;

    // A directory the window offered keeps its stored form (with its macros);
    // one typed in is stored as typed, with the library's separators.
    // The same directory typed in another way is still the one offered: it
    // must not get a second directory record.
    std::string target;
    // The first match wins and ends the loop through target.empty(). Since both lists run in
    // parallel, the match at i gives the stored form at i.
    for (std::size_t i = 0; i < request.directories.size() && target.empty(); ++i)
        if (samePlace(request.directories[i], *chosen))
            target = stored[i];
    if (target.empty()) {
        target = *chosen;
        std::replace(target.begin(), target.end(), '/', '\\');
        target = withTrailingBackslash(target);
    }
    const std::string destination = paths.nativePath(target + book->fileName);
    // Compared as places, not as texts: a copy onto the file itself followed
    // by the removal of the source would lose the file.
    if (samePlace(destination, source))
        return 1; // already there
    // The directory is created before the copy. On failure the record has not been touched and
    // still names the source.
    if (platform::fileSystem().makeDirectories(platform::parentPath(destination)) != 0
        || platform::fileSystem().copyFile(source, destination) != 0) {
        messageBox(ui(), formatMessage(TextId::FileNotCopied, source, destination), MessageStyle::error());
        return 1;
    }
    int index = library.findDirectoryId(shown, target);
    // A directory typed in for the first time needs a container record, because a book stores an
    // index and not a path.
    if (index == -1) {
        index = library.addContainerRecord(shown, std::make_unique<DirectoryRecord>(-1, target),
                                           processor_.context().internalProcessing() ? 1 : 0);
        if (index == -1) {
            // Without a container record no entry could refer to the copy, so it is taken away
            // again while the book stays in its old directory.
            std::remove(destination.c_str());
            return 1;
        }
        processor_.settingsChanged();
    }
    // Undo puts entries back, not files: after a move it would point the book
    // at the file just removed, so the move ends what Undo can take back.
    history_.forget();
    book->containerIndex = index;
    // The source may be removed only once the new place is saved. After a failed save the data on
    // disk can still name the old directory, so that file must remain.
    if (!saveShown())
        return 1;
    processor_.context().notifier.entryChanged(*shown, *book);
    // The original is kept when it lies on a CD-ROM or is not local; the book then uses the new
    // copy and the old one stays where it was.
    if (!isCdRomFile(from->containerPath()) && isLocalFile(source)) {
        platform::fileSystem().setReadOnly(source, false);
        std::remove(source.c_str());
    }
    return 1;
}

// Both commands run the same window routine; the flag selects deletion here and recovery in the
// next one.
int EntryEditor::deleteBookCmd() { return runBookSelection(false); }
int EntryEditor::recoverBookCmd() { return runBookSelection(true); }

// ---- undo ------------------------------------------------------------------------

bool EntryEditor::canUndo() const { return history_.canUndo(shelf()); }

// Restores the shelf to the text taken before the last edit, in the same record object, so
// pointers to the shelf itself stay valid while those to its entries do not.
int EntryEditor::undo()
{
    BookshelfRecord* shown = shelf();
    if (!canUndo())
        return 0;
    // Taken out before the load, so the same step is not offered again whatever the load returns.
    const std::string text = history_.take();
    // Nothing may keep a pointer to the entries that are replaced, members of groups included.
    processor_.context().notifier.entriesReplacing(*shown);
    const ErrorCodes loaded = shown->loadFromText(text);
    shown->loaded = 1;
    processor_.context().notifier.libraryChanged();
    // After a failed load nothing is saved, so the data file keeps its present state.
    if (IsError(loaded)) {
        messageBox(ui(), shown->errorText(loaded), MessageStyle::error());
        return 0;
    }
    // The restored state is written at once, as after the other edits, so the file on disk matches
    // what is shown.
    return saveShown();
}

} // namespace libraxis
