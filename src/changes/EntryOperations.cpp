// The command processor's operations on bookshelf entries: adding, linking,
// deleting, replacing, editing and copying them.

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "changes/ProcessorSupport.h"
#include "text/CaseInsensitive.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"

namespace libraxis {

// Last step of the commands that change an entry in place. The entry is already altered in memory
// when this runs, so a failed save returns 0 with that change still there, no notification sent
// and the message left as saveShelf set it. Only after a successful save are listeners told and
// the command's display text put in the message.
int CommandProcessor::finishEntryChange(BookshelfRecord* shelf, DBRecord& entry, const LIFCommands& cmd,
                                        std::string& message)
{
    if (!saveShelf(shelf, message))
        return 0;
    context_.notifier.entryChanged(*shelf, entry);
    message = cmd.display();
    return 1;
}

namespace {

// Gathers what an add command says about its new entry. Title, protection, compression and change
// ID come from the command itself, the rest from its entry line. Fields that matter to one kind
// only, such as parameters or the target name, are copied whatever the kind. The container index
// is missing here because it is passed to the add operations separately.
NewEntryValues valuesOf(const LIFCommands& cmd, const EntryLineFields& line)
{
    NewEntryValues values;
    values.fileName = line.fileName;
    values.title = cmd.title;
    values.description = line.description;
    values.category = static_cast<std::uint32_t>(line.category);
    values.documentNumber = line.documentNumber;
    values.revision = line.revision;
    values.cdromLabel = line.cdromLabel;
    values.fileType = line.fileType;
    values.parameters = line.parameters;
    values.targetName = line.targetFileName;
    values.securityLevel = line.securityLevel;
    values.protection = cmd.protection;
    values.compressed = cmd.compressed;
    values.changeID = lastChangeIdOf(cmd);
    return values;
}

// Builds the same values from an existing entry, for copying it to another bookshelf. The
// container index, the link and the deleted status are not carried over: the first two refer to
// numbering inside the source bookshelf, so the caller must work out a new index for the target.
NewEntryValues valuesOf(const DBRecord& entry, const ContainedFile& file)
{
    NewEntryValues values;
    values.fileName = entry.fileName;
    values.title = entry.title;
    values.description = entry.description;
    values.category = entry.category;
    values.documentNumber = file.pubNumber;
    values.revision = file.revision;
    values.cdromLabel = file.cdromLabel;
    values.securityLevel = entry.securityLevel;
    values.protection = entry.protection;
    values.compressed = file.compressed;
    values.changeID = entry.lastChangeID;
    // The record type decides which subclass the entry really is, so each cast has to stay behind
    // its own test. For other kinds these two values keep their defaults.
    if (entry.recordType == DBRecord::book)
        values.fileType = static_cast<const BookRecord&>(entry).fileType;
    if (entry.recordType == DBRecord::program)
        values.parameters = static_cast<const ProgramRecord&>(entry).parameters;
    return values;
}

// True for the four kinds that have a file in a container. processDeleteEntryCmd relies on it
// before it dereferences the result of containedFile, which is null for entries without a file.
bool isContained(const DBRecord& entry)
{
    return entry.recordType == DBRecord::book || entry.recordType == DBRecord::program ||
           entry.recordType == DBRecord::extractSingle || entry.recordType == DBRecord::extractGroup;
}

} // namespace

// Adds a book, program or extract entry. The checks run from cheap to lasting: command type,
// bookshelf, file name, then the directory, which may get a new container. The values are then
// handed to the add operation for the kind, and its result is returned unchanged.
int CommandProcessor::processAddEntryCmd(LIFCommands* cmd, std::string& message)
{
    // The command must offer both interfaces, since the position to add before comes from one and
    // the file data from the other. A null command also ends here, because dynamic_cast of null
    // gives null.
    auto* add = dynamic_cast<AddCommands*>(cmd);
    auto* line = dynamic_cast<EntryLineFields*>(cmd);
    if (!add || !line) {
        message = "Unknown command";
        return 0;
    }
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    if (!acceptedFileName(line->fileName, message))
        return 0; // before a container is made for it
    // A group name that is not found gives a null parent, the same as an empty name, and the add
    // goes on. The replace commands differ: they refuse an unknown parent group.
    GroupRecord* parent = line->parentGroup.empty() ? nullptr : shelf->findGroup(line->parentGroup);
    // Yields the index of the container for this directory within this bookshelf, or -1 when there
    // is none to use. The index means nothing in another bookshelf.
    const int index = resolveDirectory(shelf, line->directory, cmd->compressed);
    if (index == -1) {
        message = formatMessage(cmd->kind == LIF_ADD_PROGRAM ? 10311 : 10322, line->directory, cmd->bookshelf);
        return 0;
    }
    const NewEntryValues values = valuesOf(*cmd, *line);
    const int number = cmd->getEntryNumber();
    const int before = add->getAddBeforeEntryNumber();
    int result = 0;
    switch (cmd->kind) {
    case LIF_ADD_BOOK:
        // A new book starts without a link; LIF commands set one later through processLinkCmd or
        // the "Link Number" field.
        result = addBookToBookshelf(cmd->bookshelf, message, index, values, parent, INVALID_LINK, number, before);
        break;
    case LIF_ADD_PROGRAM:
        result = addProgramToBookshelf(cmd->bookshelf, message, index, values, parent, number, before);
        break;
    case LIF_ADD_EXTRACT_SINGLE:
        result = addExtractSingleToBookshelf(cmd->bookshelf, message, index, values, parent, number, before);
        break;
    // Every kind not named above is added as an extract group, so a new kind of add command needs
    // its own case here.
    default:
        result = addExtractGroupToBookshelf(cmd->bookshelf, message, index, values, parent, number, before);
        break;
    }
    // On failure the message is left alone, so that the text set by the add operation reaches the
    // caller.
    if (result)
        message = cmd->display();
    return result;
}

// Adds a group. A group has no file, so there is no file name to check and no directory to
// resolve; otherwise the path is that of processAddEntryCmd, including a null parent for a name
// that is not found.
int CommandProcessor::processAddGroupCmd(LIFCommands* cmd, std::string& message)
{
    auto* add = commandAs<AddGroupCmd>(cmd, message);
    if (!add)
        return 0;
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    GroupRecord* parent = add->parentGroup.empty() ? nullptr : shelf->findGroup(add->parentGroup);
    GroupValues values;
    values.title = cmd->title;
    values.description = add->description;
    values.category = static_cast<std::uint32_t>(add->category);
    values.changeID = lastChangeIdOf(*cmd);
    values.securityLevel = add->securityLevel;
    values.protection = cmd->protection;
    const int result = addGroupToBookshelf(cmd->bookshelf, message, values, parent, cmd->getEntryNumber(),
                                           add->getAddBeforeEntryNumber());
    if (result)
        message = cmd->display();
    return result;
}

// Serves both setting and deleting a link. Only books carry links, so an entry of another kind is
// reported with the same text as a missing one.
int CommandProcessor::processLinkCmd(LIFCommands* cmd, std::string& message)
{
    auto* link = commandAs<LinkedEntry>(cmd, message);
    if (!link)
        return 0;
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    DBRecord* entry = shelf->findRecord(cmd->getEntryNumber());
    if (!entry || entry->recordType != DBRecord::book) {
        message = formatMessage(10313, cmd->entryNumber, cmd->bookshelf);
        return 0;
    }
    auto* book = static_cast<BookRecord*>(entry);
    // Deleting a link is the same write with INVALID_LINK as the number; the link number in the
    // command is then not read.
    book->setLink(cmd->kind == LIF_DELETE_LINK ? INVALID_LINK : link->getLinkEntryNumber());
    if (!saveShelf(shelf, message))
        return 0;
    context_.notifier.entryChanged(*shelf, *book);
    message = cmd->display();
    return 1;
}

// Deletes the file of a book or program and marks its entry deleted. The entry is looked up by
// file name, whereas processDeleteEntryCmd goes by entry number and removes the record itself.
int CommandProcessor::processDeleteBookOrProgramCmd(LIFCommands* cmd, std::string& message)
{
    auto* line = commandAs<DeletedEntryFields>(cmd, message);
    if (!line)
        return 0;
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    const bool program = cmd->kind == LIF_DELETE_PROGRAM;
    DBRecord* entry = program ? shelf->findProgram(line->fileName) : shelf->findBook(line->fileName);
    if (!entry) {
        message = formatMessage(program ? 10315 : 10298, line->fileName, cmd->bookshelf);
        return 0;
    }
    const FileContainerRecord* container = context_.library.getContainer(shelf, containedFile(entry)->containerIndex);
    if (!container || container->recordType != FileContainerRecord::directory)
        return 0; // a file inside an archive is not this command's to delete
    // The container path may hold macros, so it is expanded before use. The file name is appended
    // without a separator, which means container paths have to end with one.
    deleteFileIfLocal(context_.paths.replaceMacros(container->containerPath()) + entry->fileName);
    entry->status = DBRecord::deleted; // marked, not removed: it stays in the data file
    context_.notifier.entryChanged(*shelf, *entry);
    if (!saveShelf(shelf, message))
        return 0;
    message = cmd->display();
    return 1;
}

// Marks a group deleted, finding it by title. The record stays in the bookshelf, its members' own
// status is not changed here, and no files are touched.
int CommandProcessor::processDeleteGroupCmd(LIFCommands* cmd, std::string& message)
{
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    GroupRecord* group = shelf->findGroup(cmd->title);
    if (!group) {
        message = formatMessage(10314, cmd->title, cmd->bookshelf);
        return 0;
    }
    group->status = DBRecord::deleted;
    context_.notifier.entryChanged(*shelf, *group);
    if (!saveShelf(shelf, message))
        return 0;
    message = cmd->display();
    return 1;
}

// Removes the entry of the given number from the bookshelf for good, whatever its kind. Its file
// is deleted too when it lies in a plain directory. A file held in another sort of container is
// left, but the entry still goes, while processDeleteBookOrProgramCmd refuses that case.
int CommandProcessor::processDeleteEntryCmd(LIFCommands* cmd, std::string& message)
{
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    DBRecord* entry = shelf->findRecord(cmd->getEntryNumber());
    if (!entry) {
        message = formatMessage(10105, cmd->entryNumber, cmd->bookshelf);
        return 0;
    }
    if (isContained(*entry)) {
        const FileContainerRecord* container =
            context_.library.getContainer(shelf, containedFile(entry)->containerIndex);
        if (container && container->recordType == FileContainerRecord::directory)
            deleteFileIfLocal(context_.paths.replaceMacros(container->containerPath()) + entry->fileName);
    }
    // Listeners get a reference to the entry, so they must be told while it still exists. Nothing
    // after deleteRecord may use the pointer again.
    context_.notifier.entryRemoving(*shelf, *entry);
    forgetShelf(shelf); // a group goes with everything below it
    shelf->deleteRecord(entry);
    if (!saveShelf(shelf, message))
        return 0;
    message = cmd->display();
    return 1;
}

// Deals with the old file when an entry is replaced, and decides where the entry will point. True
// means it moves to the container of the new directory; false means it keeps its present container
// because the user chose to go on with a local copy. A question is asked only when the new file is
// on CD and the old one is neither on CD nor in the data directory under $+HOME.
bool CommandProcessor::handleLocalCopy(BookshelfRecord* shelf, DBRecord* entry, const LIFCommands& cmd,
                                       const std::string& newDirectory, const std::string& newFileName)
{
    const FileContainerRecord* container = context_.library.getContainer(shelf, containedFile(entry)->containerIndex);
    const std::string oldDirectory = container ? container->containerPath() : std::string();
    const std::string oldExpanded = context_.paths.replaceMacros(oldDirectory);
    const std::string newExpanded = context_.paths.replaceMacros(newDirectory);
    const std::string oldFile = oldExpanded + entry->fileName;
    // Tested before and after macro expansion, so that either form of the path can identify a CD.
    const bool newOnCd = isCdRomFile(newDirectory) || isCdRomFile(newExpanded);
    if (!newOnCd) {
        // With the new file off the CD, the old one is deleted only when both directories are the
        // same, ignoring case. An old file in a different directory stays where it is.
        if (iequals(oldExpanded, newExpanded))
            deleteFileIfLocal(oldFile);
        return true;
    }
    if (isCdRomFile(oldFile))
        return true;
    // Files in this directory are replaced by the CD version without asking.
    if (oldExpanded == context_.paths.replaceMacros("$+HOME.\\data\\")) {
        deleteFileIfLocal(oldFile);
        return true;
    }
    TwoButtonRequest question;
    question.title = "Local copy of file detected";
    question.message = formatMessage(10369, cmd.title, oldDirectory);
    question.button1 = "Replace";
    question.button2 = "CD";
    question.safeDefault = 2;
    const int answer = context_.ui.askTwoButtons(question);
    // The old file goes whichever button was chosen. It must go before the exists test below: if
    // a.boo is replaced by a new a.boo, the target is the old file's own path, and while that file
    // was still there the copy would be skipped.
    deleteFileIfLocal(oldFile);
    if (answer != 1)
        return true;
    const std::string target = oldExpanded + newFileName;
    std::string refused;
    // The copy never overwrites a file already at the target, and both paths must be accepted by
    // containedPath, which gives an empty result for a refused one. The reason it returns in
    // `refused` is not shown.
    if (!exists(target) && !containedPath(newExpanded + newFileName, refused).empty() &&
        !containedPath(target, refused).empty())
        copyFile(newExpanded + newFileName, target);
    return false;
}

// Replaces a book, program or extract entry by overwriting its record in place. The entry number
// and a book's link are not assigned, so references by number continue to lead to the same entry.
int CommandProcessor::processReplaceContainedCmd(LIFCommands* cmd, std::string& message)
{
    auto* line = dynamic_cast<EntryLineFields*>(cmd);
    auto* replaced = dynamic_cast<ReplacedEntry*>(cmd);
    if (!line || !replaced) {
        message = "Unknown command";
        return 0;
    }
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    // The book values are the starting point, and the switch changes them for the other kinds. The
    // entry found by number must be of the wanted kind, which is also what makes containedFile
    // usable further down.
    DBRecord::RecordType wanted = DBRecord::book;
    unsigned long missingText = 10298;
    switch (cmd->kind) {
    case LIF_REPLACE_PROGRAM: wanted = DBRecord::program; missingText = 10315; break;
    case LIF_REPLACE_EXTRACT_SINGLE: wanted = DBRecord::extractSingle; missingText = 10313; break;
    case LIF_REPLACE_EXTRACT_GROUP: wanted = DBRecord::extractGroup; missingText = 10313; break;
    default: break;
    }
    DBRecord* entry = shelf->findRecord(replaced->getEntryNumberToReplace());
    if (!entry || entry->recordType != wanted) {
        message = formatMessage(missingText, replaced->entryToReplace, cmd->bookshelf);
        return 0;
    }
    if (!acceptedFileName(line->fileName, message))
        return 0;
    ContainedFile* file = containedFile(entry);
    const int index = resolveDirectory(shelf, line->directory, cmd->compressed);
    if (index == -1) {
        message = formatMessage(10322, line->directory, cmd->bookshelf);
        return 0;
    }
    // A book can be replaced only while its present container is a directory. The other kinds are
    // not held to this.
    if (cmd->kind == LIF_REPLACE_BOOK) {
        const FileContainerRecord* old = context_.library.getContainer(shelf, file->containerIndex);
        if (!old || old->recordType != FileContainerRecord::directory) {
            message = replace(ReplaceInternalMacros(LoadStringA(11039), REPLACE_VENDOR_MACRO), "%d", "9");
            return 0;
        }
    }
    // Programs skip the question about local copies and always move to the new container.
    bool moves = true;
    if (cmd->kind != LIF_REPLACE_PROGRAM)
        moves = handleLocalCopy(shelf, entry, *cmd, line->directory, line->fileName);
    GroupRecord* parent = nullptr;
    if (!line->parentGroup.empty()) {
        parent = shelf->findGroup(line->parentGroup);
        if (!parent) {
            message = formatMessage(10314, line->parentGroup, cmd->bookshelf);
            return 0;
        }
    }
    // The lookup has to drop the entry while it still has its old file name, and take it up again
    // once the new one is set. Changing the name outside this pair would leave the lookup holding
    // the old name.
    forgetEntry(shelf, *entry);
    entry->fileName = line->fileName;
    entry->title = cmd->title;
    // When the user kept a local copy, the index stays that of the old directory, where the new
    // file was to be copied.
    if (moves)
        file->containerIndex = index;
    entry->description = line->description;
    file->pubNumber = line->documentNumber;
    file->revision = line->revision;
    file->cdromLabel = line->cdromLabel;
    entry->category = static_cast<std::uint32_t>(line->category);
    entry->lastChangeID = lastChangeIdOf(*cmd);
    entry->securityLevel = line->securityLevel;
    entry->protection = cmd->protection;
    file->compressed = cmd->compressed;
    switch (entry->recordType) {
    case DBRecord::book: {
        auto* book = static_cast<BookRecord*>(entry);
        book->fileType = line->fileType;
        // The icon is derived from the file type, so the two must be set together.
        book->icon = BookRecord::iconFor(line->fileType);
        break;
    }
    case DBRecord::program: static_cast<ProgramRecord*>(entry)->parameters = line->parameters; break;
    case DBRecord::extractSingle: {
        auto* extract = static_cast<ExtractSingleRecord*>(entry);
        extract->fileType = line->fileType;
        extract->targetName = line->targetFileName;
        break;
    }
    case DBRecord::extractGroup: static_cast<ExtractGroupRecord*>(entry)->fileType = line->fileType; break;
    default: break;
    }
    rememberEntry(shelf, *entry);
    // A null parent, from an empty group name in the command, leaves the entry outside any group.
    moveEntry(shelf, entry, parent);
    return finishEntryChange(shelf, *entry, *cmd, message);
}

// Overwrites a group's own data in place and moves it under the given parent; its members are not
// touched. The parent is looked up before the first assignment, so an unknown one leaves the group
// exactly as it was.
int CommandProcessor::processReplaceGroupCmd(LIFCommands* cmd, std::string& message)
{
    auto* replacement = commandAs<ReplaceGroupCmd>(cmd, message);
    if (!replacement)
        return 0;
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    DBRecord* entry = shelf->findRecord(replacement->getEntryNumberToReplace());
    if (!entry || !entry->isGroup()) {
        message = formatMessage(10314, replacement->entryToReplace, cmd->bookshelf);
        return 0;
    }
    GroupRecord* parent = nullptr;
    if (!replacement->parentGroup.empty()) {
        parent = shelf->findGroup(replacement->parentGroup);
        if (!parent) {
            message = formatMessage(10314, replacement->parentGroup, cmd->bookshelf);
            return 0;
        }
    }
    entry->fileName = cmd->title; // the group's name follows its title
    entry->title = cmd->title;
    entry->description = replacement->description;
    entry->securityLevel = replacement->securityLevel;
    entry->category = static_cast<std::uint32_t>(replacement->category);
    entry->lastChangeID = lastChangeIdOf(*cmd);
    entry->protection = cmd->protection;
    moveEntry(shelf, entry, parent);
    return finishEntryChange(shelf, *entry, *cmd, message);
}

// Changes one named field of an entry. editField makes the change in memory and supplies the
// message on refusal; saving and notifying happen here, and only when it returned 1.
int CommandProcessor::processEditLBSEntryCmd(LIFCommands* cmd, std::string& message)
{
    auto* edit = commandAs<EditLBSEntryCmd>(cmd, message);
    if (!edit)
        return 0;
    int shown = 0;
    BookshelfRecord* shelf = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!shelf)
        return 0;
    DBRecord* entry = shelf->findRecord(cmd->getEntryNumber());
    if (!entry) {
        message = formatMessage(10313, cmd->entryNumber, cmd->bookshelf);
        return 0;
    }
    if (!editField(shelf, entry, *edit, message))
        return 0;
    return finishEntryChange(shelf, *entry, *cmd, message);
}

// Finds the field by name, ignoring case, checks the value and sets it. Returns 0 with a message
// when the field is unknown, does not suit the entry or has an unacceptable value. It does not
// save: that is left to the caller.
int CommandProcessor::editField(BookshelfRecord* shelf, DBRecord* entry, const EditLBSEntryCmd& edit,
                                std::string& message)
{
    const std::string& field = edit.fieldName;
    const std::string& value = edit.newValue;
    // Null for entries without a file, such as groups. Each branch that writes through it must
    // first pass a check that rules null out.
    ContainedFile* file = containedFile(entry);
    const bool isBook = entry->recordType == DBRecord::book;
    const std::string& shelfName = edit.bookshelf;

    // Checks the field applies to the entry and, unless empty values are
    // accepted, that the value is not empty.
    auto check = [&](bool applies, bool emptyAccepted) {
        // Tested before the empty value, so an empty revision for a group is reported as a field
        // that does not apply, not as a missing value.
        if (!applies) {
            message = LoadStringA(10319);
            return false;
        }
        if (!emptyAccepted && value.empty()) {
            message = LoadStringA(10318);
            return false;
        }
        return true;
    };

    if (iequals(field, "Entry Number")) {
        if (!check(true, false))
            return 0;
        entry->entryNumber = leadingNumber(value);
        // Keeps the highest number at or above each number set here. With a highest of 40,
        // changing an entry to 55 raises it to 55, while changing one to 12 leaves it at 40.
        if (entry->entryNumber > shelf->highestEntryNumber)
            shelf->highestEntryNumber = entry->entryNumber;
    } else if (iequals(field, "Directory Index")) {
        if (!check(file != nullptr, false))
            return 0;
        // Despite the field's name the value is a directory, not a number. It is resolved to an
        // index in this bookshelf just as for an add command.
        const int index = resolveDirectory(shelf, value, file->compressed);
        if (index == -1) {
            message = formatMessage(10322, value, shelfName);
            return 0;
        }
        file->containerIndex = index;
    } else if (iequals(field, "Parent Group Name")) {
        GroupRecord* parent = nullptr;
        // An empty value is valid here and takes the entry out of its group, so this branch does
        // not call check.
        if (!value.empty()) {
            parent = shelf->findGroup(value);
            if (!parent) {
                message = formatMessage(10314, value, shelfName);
                return 0;
            }
        }
        moveEntry(shelf, entry, parent);
    } else if (iequals(field, "File Name")) {
        if (!check(true, false))
            return 0;
        // Only names of real files have to pass the file name test; for a group this is just a
        // name. The test comes before forgetEntry so that a refusal leaves the lookup intact.
        if (file && !acceptedFileName(value, message))
            return 0;
        forgetEntry(shelf, *entry);
        entry->fileName = value;
        rememberEntry(shelf, *entry);
    } else if (iequals(field, "Title")) {
        if (!check(true, false))
            return 0;
        entry->title = value;
    } else if (iequals(field, "Description")) {
        if (!check(true, false))
            return 0;
        entry->description = value;
    } else if (iequals(field, "Document Number")) {
        if (!check(isBook, false))
            return 0;
        file->pubNumber = value;
    } else if (iequals(field, "Revision")) {
        if (!check(file != nullptr, false))
            return 0;
        file->revision = value;
    } else if (iequals(field, "CD ROM Label")) {
        if (!check(file != nullptr, true))
            return 0;
        file->cdromLabel = value;
    } else if (iequals(field, "Link Number")) {
        if (!check(isBook, true))
            return 0;
        // An empty value removes the link, as the delete-link command does.
        static_cast<BookRecord*>(entry)->setLink(value.empty() ? INVALID_LINK : leadingNumber(value));
    } else if (iequals(field, "Category")) {
        if (!check(true, false))
            return 0;
        entry->category = static_cast<std::uint32_t>(leadingNumber(value));
    } else if (iequals(field, "Protection")) {
        // Anything but exactly "1" or "2" sets 0, including an empty value; "3" and "01" both give
        // 0. No value is refused.
        entry->protection = value == "1" ? 1 : value == "2" ? 2 : 0;
    } else if (iequals(field, "Compressed")) {
        if (!check(file != nullptr, true))
            return 0;
        // Only "1" turns this on; an empty value or any other text turns it off.
        file->compressed = value == "1" ? 1 : 0;
    } else {
        message = LoadStringA(10319);
        return 0;
    }
    return 1;
}

// Copies the data of a book, program or group into another bookshelf as a new entry. No file is
// copied: the new entry refers to the same directory and file name as the source. For a group only
// its own data is copied, not its members. Extract entries are refused.
int CommandProcessor::processCopyLBSEntryCmd(LIFCommands* cmd, std::string& message)
{
    auto* copy = commandAs<CopyLBSEntryCmd>(cmd, message);
    if (!copy)
        return 0;
    int shown = 0;
    BookshelfRecord* source = findAndLoadBookshelf(cmd->bookshelf, shown, message);
    if (!source)
        return 0;
    DBRecord* entry = source->findRecord(cmd->getEntryNumber());
    if (!entry) {
        message = formatMessage(10313, cmd->entryNumber, cmd->bookshelf);
        return 0;
    }
    int targetShown = 0;
    BookshelfRecord* target = findAndLoadBookshelf(copy->targetBookshelf, targetShown, message);
    if (!target)
        return 0;
    // A copied group keeps its parent when the target has a group of that title.
    GroupRecord* targetParent = nullptr;
    // Used for groups only; books and programs are added below without a parent.
    if (entry->parentGroup)
        targetParent = target->findGroup(entry->parentGroup->title);

    int result = 0;
    if (entry->recordType == DBRecord::book || entry->recordType == DBRecord::program) {
        const ContainedFile* file = containedFile(entry);
        const FileContainerRecord* container = context_.library.getContainer(source, file->containerIndex);
        if (!container || container->recordType != FileContainerRecord::directory)
            return 0;
        // Container indexes belong to one bookshelf, so the source's index cannot be reused. Its
        // path is resolved again in the target, where the same directory may have a different
        // index.
        const int index = resolveDirectory(target, container->containerPath(), file->compressed);
        if (index == -1) {
            message = formatMessage(10322, container->containerPath(),
                                    context_.paths.replaceMacros(copy->targetBookshelf));
            return 0;
        }
        const NewEntryValues values = valuesOf(*entry, *file);
        const int number = copy->getTargetEntryNumber();
        const bool book = entry->recordType == DBRecord::book;
        // The link is dropped because it is an entry number of the source bookshelf and could name
        // another entry in the target. The -1 stands where the add commands pass the entry to add
        // before.
        result = book ? addBookToBookshelf(copy->targetBookshelf, message, index, values, nullptr, INVALID_LINK,
                                           number, -1)
                      : addProgramToBookshelf(copy->targetBookshelf, message, index, values, nullptr, number, -1);
        if (!result) {
            // Replaces whatever message the add operation left with one naming the file and the
            // target bookshelf. A failed group copy keeps the original message.
            message = formatMessage(book ? 10323 : 10324, entry->fileName, copy->targetBookshelf);
            return 0;
        }
    } else if (entry->isGroup()) {
        GroupValues values;
        values.title = entry->title;
        values.description = entry->description;
        values.securityLevel = entry->securityLevel;
        values.category = entry->category;
        values.protection = entry->protection;
        values.changeID = entry->lastChangeID;
        result = addGroupToBookshelf(copy->targetBookshelf, message, values, targetParent,
                                     copy->getTargetEntryNumber(), -1);
        if (!result)
            return 0;
    } else {
        message = LoadStringA(10319);
        return 0;
    }
    message = cmd->display();
    return result;
}

} // namespace libraxis
