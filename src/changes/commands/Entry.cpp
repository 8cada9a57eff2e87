// The commands on bookshelf entries: each one's line, description and
// effect. Books, programs and extract entries live in a container (a
// directory or an archive) of their bookshelf; groups hold other entries.

#include "changes/commands/Entry.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"
#include "text/CaseInsensitive.h"

namespace libraxis {
namespace {

// The four line layouts entryLine can build. The value is a template argument, so each command's
// layout is settled at compile time and no command carries a layout tag of its own.
enum class EntryLine { book, program, extractSingle, extractGroup };

// The line of books, programs and extract entries. `place` is the entry to
// insert before (add commands) or the entry to replace (replace commands).
// Extract lines came with the last format version: they carry every field at
// every version.
template <EntryLine line, typename Visitor, typename Self, typename Place>
void entryLine(Visitor& v, Self& self, Place& place)
{
    // True for both extract layouts. Being constexpr, it can be read inside the lambda below
    // without a capture.
    constexpr bool extract = line == EntryLine::extractSingle || line == EntryLine::extractGroup;
    // The first version whose lines carry a field. For a book, since(LIF_CATEGORY_VERSION) gives
    // that constant back, so an older line has no category; for an extract it gives 0, which no
    // version is below.
    auto since = [](unsigned version) { return extract ? 0u : version; };
    // The order of the calls from here on is the order of the fields in the line. Moving, adding
    // or dropping one changes the format of every command that uses this layout, and lines already
    // written would no longer fit it.
    levelShelfAndChange(v, self);
    v.text(self.parentGroup);
    v.text(self.directory);
    v.containerKind(self.archive, since(LIF_PROTECTED_COMPRESSED_FIELDS));
    v.text(self.fileName);
    // Programs have their parameters in the place where the other three kinds have their file
    // type. The parameters depend on the version; the file type does not.
    if constexpr (line == EntryLine::program)
        v.text(self.parameters, since(LIF_PROGRAM_PARAMETERS));
    else
        v.fileType(self.fileType);
    // This field stands in the middle of the line, so everything after it lies one place further
    // on in an Extract Single line than in an Extract Group line.
    if constexpr (line == EntryLine::extractSingle)
        v.text(self.targetFileName);
    v.security(self.securityLevel);
    v.text(self.title);
    v.text(self.description);
    v.text(self.documentNumber);
    v.text(self.revision);
    v.text(self.cdromLabel);
    v.text(self.reason);
    v.text(self.entryNumber);
    // One position in the line with two meanings: the caller passes a reference to
    // addBeforeEntryNumber or to entryToReplace. Add and Replace lines of one kind thus differ
    // only in their keyword and in what this number stands for.
    v.text(place, since(LIF_ADD_AFTER_VERSION));
    v.integer(self.category, since(LIF_CATEGORY_VERSION));
    v.text(self.lastChangeID, since(LIF_LAST_CHANGE_ID));
    v.protection(self.protection, since(LIF_PROTECTED_COMPRESSED_FIELDS));
    v.compressed(self.compressed, since(LIF_PROTECTED_COMPRESSED_FIELDS));
    v.endOfLine();
}

// The layout of Add Group and Replace Group. A group has no file, so directory, file name,
// container kind, labels and the compressed mark are absent. No extract uses this layout, so the
// version constants are passed as they are.
template <typename Visitor, typename Self, typename Place>
void groupLine(Visitor& v, Self& self, Place& place)
{
    levelShelfAndChange(v, self);
    v.text(self.parentGroup);
    v.security(self.securityLevel);
    v.text(self.title);
    v.text(self.description);
    v.text(self.reason);
    v.text(self.entryNumber);
    v.text(place, LIF_ADD_AFTER_VERSION);
    v.integer(self.category, LIF_CATEGORY_VERSION);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.protection(self.protection, LIF_PROTECTED_COMPRESSED_FIELDS);
    v.endOfLine();
}

// Shared by the four delete commands for books, programs and extracts. Of these fields,
// deleteContainedEntry finds the entry by the file name alone; title and reason serve the
// description shown to the user.
template <typename Visitor, typename Self>
void deletedEntryLine(Visitor& v, Self& self)
{
    levelShelfAndChange(v, self);
    v.text(self.directory);
    v.text(self.fileName);
    v.text(self.title);
    v.text(self.reason);
    v.text(self.entryNumber);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}

// `verb` "title"`preposition`bookshelf reason
std::string titledDisplay(std::string_view verb, const LIFCommands& c, std::string_view preposition)
{
    // The verb and the preposition bring their own spaces. With "Add Book ", title Guide, " to ",
    // bookshelf MAIN and reason new, the text is: Add Book "Guide" to MAIN new. An empty reason
    // leaves a space at the end.
    std::string text(verb);
    text += '"';
    text += c.title;
    text += '"';
    text += preposition;
    text += c.bookshelf;
    text += ' ';
    text += c.reason;
    return text;
}

// Collects what an add command hands to the bookshelf. The fields come from two bases of one
// command object, its general part and its entry line part, which is why the caller passes the
// same command twice. Fields a kind's line lacks, such as a book's parameters, are copied too,
// with whatever value the command holds.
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

// The same set of values taken from a record already in a bookshelf, used when an entry is copied
// to another one. `file` must be the contained part of the same entry. No container is named here:
// the index is a separate argument of the add methods.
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
    // The record type is tested before each cast, because the file type belongs to BookRecord and
    // the parameters to ProgramRecord. For a record of another type both keep their initial
    // values.
    if (entry.recordType == DBRecord::book)
        values.fileType = static_cast<const BookRecord&>(entry).fileType;
    if (entry.recordType == DBRecord::program)
        values.parameters = static_cast<const ProgramRecord&>(entry).parameters;
    return values;
}

// Tells whether an entry is of a kind that has a file in a container. Delete Entry asks this
// before it reads the container index, since it also accepts groups, which have none.
bool isContained(const DBRecord& entry)
{
    return entry.recordType == DBRecord::book || entry.recordType == DBRecord::program ||
           entry.recordType == DBRecord::extractSingle || entry.recordType == DBRecord::extractGroup;
}

// How each add command makes its entry, and the message when its container
// cannot be made.
int addEntryOfKind(CommandProcessor& processor, const AddBookCmd& cmd, std::string& message, int index,
                   const NewEntryValues& values, GroupRecord* parent)
{
    // A new book starts without a link, so INVALID_LINK is passed; the other kinds have no such
    // argument. The command's static type picks the overload, which lets addContainedEntry call
    // one name for all four kinds.
    return processor.addBookToBookshelf(cmd.bookshelf, message, index, values, parent, INVALID_LINK,
                                        cmd.getEntryNumber(), cmd.getAddBeforeEntryNumber());
}
int addEntryOfKind(CommandProcessor& processor, const AddProgramCmd& cmd, std::string& message, int index,
                   const NewEntryValues& values, GroupRecord* parent)
{
    // Like the overloads for the other kinds, this passes the processor's result on unchanged: 0
    // means nothing was added, and `message` then goes to the user.
    return processor.addProgramToBookshelf(cmd.bookshelf, message, index, values, parent, cmd.getEntryNumber(),
                                           cmd.getAddBeforeEntryNumber());
}
int addEntryOfKind(CommandProcessor& processor, const AddExtractSingleCmd& cmd, std::string& message, int index,
                   const NewEntryValues& values, GroupRecord* parent)
{
    return processor.addExtractSingleToBookshelf(cmd.bookshelf, message, index, values, parent,
                                                 cmd.getEntryNumber(), cmd.getAddBeforeEntryNumber());
}
int addEntryOfKind(CommandProcessor& processor, const AddExtractGroupCmd& cmd, std::string& message, int index,
                   const NewEntryValues& values, GroupRecord* parent)
{
    return processor.addExtractGroupToBookshelf(cmd.bookshelf, message, index, values, parent,
                                                cmd.getEntryNumber(), cmd.getAddBeforeEntryNumber());
}
// The general case takes the base class, so books and both extract kinds come here. A program
// command matches the overload below exactly, which wins over the conversion to the base.
TextId missingContainerText(const LIFCommands&) { return TextId::DirectoryNotAdded; }
TextId missingContainerText(const AddProgramCmd&) { return TextId::ProgramDirectoryNotAdded; }

// The entry each replace command replaces: its kind, the message when the
// bookshelf has no such entry, whether its file must lie in a directory (not
// an archive), and whether a local copy of its file is looked after.
template <typename Command>
struct Replacing;
// The primary template has no body. A command used with replaceContainedEntry without a
// specialization here therefore fails to compile instead of running with made-up defaults.
template <>
struct Replacing<ReplaceBookCmd> {
    static constexpr DBRecord::RecordType kind = DBRecord::book;
    static constexpr TextId missingText = TextId::BookNotFound;
    // Only books ask for this: replaceContainedEntry refuses the command when the book's present
    // container is missing or is an archive.
    static constexpr bool inDirectoryOnly = true;
    static constexpr bool localCopy = true;
};
// With localCopy false, handleLocalCopy is not even compiled in for programs, and a replaced
// program takes the container named in its line in every case.
template <>
struct Replacing<ReplaceProgramCmd> {
    static constexpr DBRecord::RecordType kind = DBRecord::program;
    static constexpr TextId missingText = TextId::ProgramNotFound;
    static constexpr bool inDirectoryOnly = false;
    static constexpr bool localCopy = false;
};
template <>
struct Replacing<ReplaceExtractSingleCmd> {
    static constexpr DBRecord::RecordType kind = DBRecord::extractSingle;
    // One text for both reasons of refusal, as the test in replaceContainedEntry does not tell a
    // missing entry from one of another kind. The extract kinds share it.
    static constexpr TextId missingText = TextId::EntryNotFoundOrWrongKind;
    static constexpr bool inDirectoryOnly = false;
    static constexpr bool localCopy = true;
};
template <>
struct Replacing<ReplaceExtractGroupCmd> {
    static constexpr DBRecord::RecordType kind = DBRecord::extractGroup;
    static constexpr TextId missingText = TextId::EntryNotFoundOrWrongKind;
    static constexpr bool inDirectoryOnly = false;
    static constexpr bool localCopy = true;
};

} // namespace

// The end of every change to one entry.
CommandResult CommandProcessor::finishEntryChange(BookshelfRecord* shelf, DBRecord& entry, const LIFCommands& cmd,
                                                  std::string& message)
{
    // Saving comes first, so the notifier hears of a change only once it has been stored. A failed
    // save ends the command with the message saveShelf left.
    if (!saveShelf(shelf, message))
        return failed(message);
    context_.notifier.entryChanged(*shelf, entry);
    return succeeded(cmd.display());
}

// Add Book, Add Program, Add Extract Single, Add Extract Group.
template <typename Command>
CommandResult CommandProcessor::addContainedEntry(const Command& cmd)
{
    // Filled by whichever helper refuses the command, and shown through failed() or outcome(). The
    // helpers are called in an order that lets the first refusal end the command, so its text is
    // the one reported.
    std::string message;
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    if (!acceptedFileName(cmd.fileName, message))
        return failed(message); // before a container is made for it
    // An empty group name gives a null parent without a search, so the bookshelf is never asked
    // for a group with no name.
    GroupRecord* parent = cmd.parentGroup.empty() ? nullptr : shelf->findGroup(cmd.parentGroup);
    // Turns the directory text into the index of a container of this bookshelf; -1 means that it
    // could not be found or made. The text of that failure depends on the kind of command, hence
    // the overloaded missingContainerText.
    const int index = resolveDirectory(shelf, cmd.directory, cmd.compressed);
    if (index == -1)
        return failed(formatMessage(missingContainerText(cmd), cmd.directory, cmd.bookshelf));
    const NewEntryValues values = valuesOf(cmd, cmd);
    const int result = addEntryOfKind(*this, cmd, message, index, values, parent);
    // A nonzero result is success and goes on to outcome() together with the command's
    // description; with 0 the message from the add method takes its place.
    return outcome(result, result ? cmd.display() : message);
}

// Replace Book, Replace Program, Replace Extract Single, Replace Extract Group.
template <typename Command>
CommandResult CommandProcessor::replaceContainedEntry(const Command& cmd)
{
    using Kind = Replacing<Command>;
    std::string message;
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    DBRecord* entry = shelf->findRecord(cmd.getEntryNumberToReplace());
    // The number alone is not enough: a Replace Book line that gives the number of a program is
    // refused with the same text as an unknown number. The test also makes the casts to the record
    // types further down valid.
    if (!entry || entry->recordType != Kind::kind)
        return failed(formatMessage(Kind::missingText, cmd.entryToReplace, cmd.bookshelf));
    if (!acceptedFileName(cmd.fileName, message))
        return failed(message);
    // Points into the entry's own record, so the assignments below change the entry. Until then it
    // still holds the old container index, which the directory test and handleLocalCopy need.
    ContainedFile* file = containedFile(entry);
    const int index = resolveDirectory(shelf, cmd.directory, cmd.compressed);
    if (index == -1)
        return failed(formatMessage(TextId::DirectoryNotAdded, cmd.directory, cmd.bookshelf));
    // Compiled in for books only. The container looked up is the one the book lies in now, not the
    // one `index` stands for. On refusal the general internal error text is shown, with 9 put in
    // place of its %d.
    if constexpr (Kind::inDirectoryOnly) {
        const FileContainerRecord* old = context_.library.getContainer(shelf, file->containerIndex);
        if (!old || old->recordType != FileContainerRecord::directory)
            return failed(replace(ReplaceInternalMacros(libraxis::text(TextId::InternalError), REPLACE_VENDOR_MACRO), "%d", "9"));
    }
    bool moves = true;
    // Must run before the entry's file name and container index are overwritten, because it finds
    // the old file through them. A false answer means that the entry stays in its present
    // container.
    if constexpr (Kind::localCopy)
        moves = handleLocalCopy(shelf, entry, cmd, cmd.directory, cmd.fileName);
    GroupRecord* parent = nullptr;
    // An empty name reaches moveEntry as a null parent; it does not mean that the present group is
    // kept. A group that is named must exist, or the command ends before any field of the entry is
    // assigned.
    if (!cmd.parentGroup.empty()) {
        parent = shelf->findGroup(cmd.parentGroup);
        if (!parent)
            return failed(formatMessage(TextId::GroupNotFound, cmd.parentGroup, cmd.bookshelf));
    }
    const EntryLineFields& line = cmd;
    // Called while the record still has its old file name and container, and matched by
    // rememberEntry once the new ones are in place. Any new assignment to the file name belongs
    // between the two calls.
    forgetEntry(shelf, *entry);
    entry->fileName = line.fileName;
    entry->title = cmd.title;
    // After a local copy was chosen, the entry keeps pointing at the old directory although the
    // line names another. The other fields are taken from the line either way.
    if (moves)
        file->containerIndex = index;
    entry->description = line.description;
    file->pubNumber = line.documentNumber;
    file->revision = line.revision;
    file->cdromLabel = line.cdromLabel;
    entry->category = static_cast<std::uint32_t>(line.category);
    entry->lastChangeID = lastChangeIdOf(cmd);
    entry->securityLevel = line.securityLevel;
    entry->protection = cmd.protection;
    file->compressed = cmd.compressed;
    // Sets the fields that only one record type has. The type was matched against Kind::kind
    // above, so each command reaches just its own case.
    switch (entry->recordType) {
    case DBRecord::book: {
        auto* book = static_cast<BookRecord*>(entry);
        book->fileType = line.fileType;
        // The icon is derived from the file type, so the two are set together; a new type alone
        // would leave the icon of the old one.
        book->icon = BookRecord::iconFor(line.fileType);
        break;
    }
    case DBRecord::program: static_cast<ProgramRecord*>(entry)->parameters = line.parameters; break;
    case DBRecord::extractSingle: {
        auto* extract = static_cast<ExtractSingleRecord*>(entry);
        extract->fileType = line.fileType;
        extract->targetName = line.targetFileName;
        break;
    }
    case DBRecord::extractGroup: static_cast<ExtractGroupRecord*>(entry)->fileType = line.fileType; break;
    default: break;
    }
    rememberEntry(shelf, *entry);
    // The entry moves to its group after its fields are set and before the bookshelf is saved, so
    // one save stores both.
    moveEntry(shelf, entry, parent);
    return finishEntryChange(shelf, *entry, cmd, message);
}

// Looks after the old file of an entry about to be replaced. True tells the caller to take the new
// container; false, given only when the user chose "Replace", tells it to keep the old one. The
// entry itself is not changed here.
bool CommandProcessor::handleLocalCopy(BookshelfRecord* shelf, DBRecord* entry, const LIFCommands& cmd,
                                       const std::string& newDirectory, const std::string& newFileName)
{
    const FileContainerRecord* container = context_.library.getContainer(shelf, containedFile(entry)->containerIndex);
    const std::string oldDirectory = container ? container->containerPath() : std::string();
    const std::string oldExpanded = context_.paths.replaceMacros(oldDirectory);
    const std::string newExpanded = context_.paths.replaceMacros(newDirectory);
    const std::string oldFile = oldExpanded + entry->fileName;
    // Tested as written and with its macros replaced, since either form may be the one that shows
    // the directory to be on a CD.
    const bool newOnCd = isCdRomFile(newDirectory) || isCdRomFile(newExpanded);
    if (!newOnCd) {
        // The new file is not on a CD, so there is no choice to offer. The old file is deleted
        // only when both directories expand to the same path, whatever the case of the letters; in
        // another directory it is left where it is.
        if (iequals(oldExpanded, newExpanded))
            deleteFileIfLocal(oldFile);
        return true;
    }
    // Old and new file both come from a CD, so there is no local copy to ask about.
    if (isCdRomFile(oldFile))
        return true;
    // A copy in the home data directory is removed without a question, and the entry then points
    // to the CD. The question below is only for copies kept in other places.
    if (oldExpanded == context_.paths.replaceMacros("$+HOME.\\data\\")) {
        deleteFileIfLocal(oldFile);
        return true;
    }
    // Asked only when the old file is off the CD and the new one is on it. Button 1 puts the new
    // file in the place of the local copy; button 2, the default, uses the CD. The directory is
    // shown as stored, with its macros.
    TwoButtonRequest question;
    question.title = "Local copy of file detected";
    question.message = formatMessage(TextId::LocalCopyFound, cmd.title, oldDirectory);
    question.button1 = "Replace";
    question.button2 = "CD";
    question.safeDefault = 2;
    const int answer = context_.ui.askTwoButtons(question);
    // The old file goes whichever button was pressed. It must go before the test of `target`
    // below: when old and new file have the same name, the old one would still be found there and
    // nothing would be copied.
    deleteFileIfLocal(oldFile);
    // Every answer other than 1 counts as the CD.
    if (answer != 1)
        return true;
    // The new file name in the old directory. This fits the caller, which gives the entry its new
    // name but leaves the container index alone when false is returned.
    const std::string target = oldExpanded + newFileName;
    std::string refused;
    // The copy never writes over an existing file, and both its source and its target must pass
    // containedPath, which answers a refused path with an empty text. The reason it puts into
    // `refused` is not shown.
    if (!exists(target) && !containedPath(newExpanded + newFileName, refused).empty() &&
        !containedPath(target, refused).empty())
        copyFile(newExpanded + newFileName, target);
    return false;
}

// Delete Book, Delete Program: the entry is marked deleted, its file removed
// when it lies in a local directory.
CommandResult CommandProcessor::deleteContainedEntry(const LIFCommands& cmd, const DeletedEntryFields& line,
                                                     bool program)
{
    std::string message;
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    // The entry is found by its file name, not by the entry number in the line. `program` chooses
    // both the search and the text for a missing entry, so a book is not found by Delete Program.
    DBRecord* entry = program ? shelf->findProgram(line.fileName) : shelf->findBook(line.fileName);
    if (!entry)
        return failed(formatMessage(program ? TextId::ProgramNotFound : TextId::BookNotFound, line.fileName, cmd.bookshelf));
    const FileContainerRecord* container = context_.library.getContainer(shelf, containedFile(entry)->containerIndex);
    if (!container || container->recordType != FileContainerRecord::directory)
        return failed(message); // a file inside an archive is not this command's to delete
    // The stored container path may hold macros, so they are replaced before the file name is
    // added to it.
    deleteFileIfLocal(context_.paths.replaceMacros(container->containerPath()) + entry->fileName);
    entry->status = DBRecord::deleted; // marked, not removed: it stays in the data file
    context_.notifier.entryChanged(*shelf, *entry);
    // Comes after the mark is set, so that the saved bookshelf carries it.
    if (!saveShelf(shelf, message))
        return failed(message);
    return succeeded(cmd.display());
}

// The keyword and the shared layout make up the whole line. The keyword text includes the space
// that parts it from the first field.
template <typename Visitor, typename Self>
void AddBookCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Book ");
    entryLine<EntryLine::book>(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddBookCmd)
std::string AddBookCmd::display() const { return titledDisplay("Add Book ", *this, " to "); }

LIBRAXIS_LIF_EFFECT(AddBookCmd)
template <>
CommandResult CommandProcessor::apply(const AddBookCmd& cmd)
{
    // The command goes on with its own type, not as a LIFCommands, because the type selects the
    // way the entry is made and the message for a missing container.
    return addContainedEntry(cmd);
}

template <typename Visitor, typename Self>
void ReplaceBookCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Book ");
    entryLine<EntryLine::book>(v, self, self.entryToReplace);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceBookCmd)
std::string ReplaceBookCmd::display() const { return titledDisplay("Replace Book ", *this, " to "); }

LIBRAXIS_LIF_EFFECT(ReplaceBookCmd)
template <>
CommandResult CommandProcessor::apply(const ReplaceBookCmd& cmd)
{
    // The type selects Replacing<ReplaceBookCmd>, so this is the one replace command that tests
    // the old container, and it also looks after a local copy.
    return replaceContainedEntry(cmd);
}

template <typename Visitor, typename Self>
void AddProgramCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Program ");
    entryLine<EntryLine::program>(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddProgramCmd)
std::string AddProgramCmd::display() const { return titledDisplay("Add Program ", *this, " to "); }

LIBRAXIS_LIF_EFFECT(AddProgramCmd)
template <>
CommandResult CommandProcessor::apply(const AddProgramCmd& cmd)
{
    return addContainedEntry(cmd);
}

template <typename Visitor, typename Self>
void ReplaceProgramCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Program ");
    entryLine<EntryLine::program>(v, self, self.entryToReplace);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceProgramCmd)
std::string ReplaceProgramCmd::display() const { return titledDisplay("Replace Program ", *this, " to "); }

LIBRAXIS_LIF_EFFECT(ReplaceProgramCmd)
template <>
CommandResult CommandProcessor::apply(const ReplaceProgramCmd& cmd)
{
    // For programs, neither the test of the old container nor the question about a local copy is
    // part of the instantiated code.
    return replaceContainedEntry(cmd);
}

template <typename Visitor, typename Self>
void AddExtractSingleCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Extract Single ");
    entryLine<EntryLine::extractSingle>(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddExtractSingleCmd)
std::string AddExtractSingleCmd::display() const { return titledDisplay("Add Extract Single ", *this, " to "); }

LIBRAXIS_LIF_EFFECT(AddExtractSingleCmd)
template <>
CommandResult CommandProcessor::apply(const AddExtractSingleCmd& cmd)
{
    return addContainedEntry(cmd);
}

// The layout with a target file name; replaceContainedEntry stores it in the record together with
// the file type.
template <typename Visitor, typename Self>
void ReplaceExtractSingleCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Extract Single ");
    entryLine<EntryLine::extractSingle>(v, self, self.entryToReplace);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceExtractSingleCmd)
std::string ReplaceExtractSingleCmd::display() const
{
    return titledDisplay("Replace Extract Single ", *this, " to ");
}

LIBRAXIS_LIF_EFFECT(ReplaceExtractSingleCmd)
template <>
CommandResult CommandProcessor::apply(const ReplaceExtractSingleCmd& cmd)
{
    return replaceContainedEntry(cmd);
}

template <typename Visitor, typename Self>
void AddExtractGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Extract Group ");
    entryLine<EntryLine::extractGroup>(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddExtractGroupCmd)
std::string AddExtractGroupCmd::display() const { return titledDisplay("Add Extract Group ", *this, " to "); }

LIBRAXIS_LIF_EFFECT(AddExtractGroupCmd)
template <>
CommandResult CommandProcessor::apply(const AddExtractGroupCmd& cmd)
{
    return addContainedEntry(cmd);
}

template <typename Visitor, typename Self>
void ReplaceExtractGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Extract Group ");
    entryLine<EntryLine::extractGroup>(v, self, self.entryToReplace);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceExtractGroupCmd)
std::string ReplaceExtractGroupCmd::display() const
{
    return titledDisplay("Replace Extract Group ", *this, " to ");
}

LIBRAXIS_LIF_EFFECT(ReplaceExtractGroupCmd)
template <>
CommandResult CommandProcessor::apply(const ReplaceExtractGroupCmd& cmd)
{
    return replaceContainedEntry(cmd);
}

template <typename Visitor, typename Self>
void AddGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Group ");
    groupLine(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddGroupCmd)
std::string AddGroupCmd::display() const { return titledDisplay("Add Group ", *this, " to "); }

LIBRAXIS_LIF_EFFECT(AddGroupCmd)
template <>
CommandResult CommandProcessor::apply(const AddGroupCmd& cmd)
{
    std::string message;
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    GroupRecord* parent = cmd.parentGroup.empty() ? nullptr : shelf->findGroup(cmd.parentGroup);
    // A group has no file, so there is no file name to check and no container to resolve; the
    // values go straight to the bookshelf.
    GroupValues values;
    values.title = cmd.title;
    values.description = cmd.description;
    values.category = static_cast<std::uint32_t>(cmd.category);
    values.changeID = lastChangeIdOf(cmd);
    values.securityLevel = cmd.securityLevel;
    values.protection = cmd.protection;
    const int result = addGroupToBookshelf(cmd.bookshelf, message, values, parent, cmd.getEntryNumber(),
                                           cmd.getAddBeforeEntryNumber());
    return outcome(result, result ? cmd.display() : message);
}

template <typename Visitor, typename Self>
void ReplaceGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Group ");
    groupLine(v, self, self.entryToReplace);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceGroupCmd)
std::string ReplaceGroupCmd::display() const { return titledDisplay("Replace Group ", *this, " to "); }

LIBRAXIS_LIF_EFFECT(ReplaceGroupCmd)
template <>
CommandResult CommandProcessor::apply(const ReplaceGroupCmd& cmd)
{
    std::string message;
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    DBRecord* entry = shelf->findRecord(cmd.getEntryNumberToReplace());
    // Any entry can have the number, so a book or program found under it is refused with the same
    // text as a missing group.
    if (!entry || !entry->isGroup())
        return failed(formatMessage(TextId::GroupNotFound, cmd.entryToReplace, cmd.bookshelf));
    // Handled as in replaceContainedEntry: an empty name gives a null parent, and an unknown name
    // ends the command before the group is changed.
    GroupRecord* parent = nullptr;
    if (!cmd.parentGroup.empty()) {
        parent = shelf->findGroup(cmd.parentGroup);
        if (!parent)
            return failed(formatMessage(TextId::GroupNotFound, cmd.parentGroup, cmd.bookshelf));
    }
    entry->fileName = cmd.title; // the group's name follows its title
    entry->title = cmd.title;
    entry->description = cmd.description;
    entry->securityLevel = cmd.securityLevel;
    entry->category = static_cast<std::uint32_t>(cmd.category);
    entry->lastChangeID = lastChangeIdOf(cmd);
    entry->protection = cmd.protection;
    moveEntry(shelf, entry, parent);
    return finishEntryChange(shelf, *entry, cmd, message);
}

template <typename Visitor, typename Self>
void DeleteBookCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Book ");
    deletedEntryLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(DeleteBookCmd)
std::string DeleteBookCmd::display() const { return titledDisplay("Delete Book ", *this, " from "); }

LIBRAXIS_LIF_EFFECT(DeleteBookCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteBookCmd& cmd)
{
    // The command is passed twice, once as the general command and once as the fields of a delete
    // line. False selects books.
    return deleteContainedEntry(cmd, cmd, false);
}

template <typename Visitor, typename Self>
void DeleteProgramCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Program ");
    deletedEntryLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(DeleteProgramCmd)
std::string DeleteProgramCmd::display() const { return titledDisplay("Delete Program ", *this, " from "); }

LIBRAXIS_LIF_EFFECT(DeleteProgramCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteProgramCmd& cmd)
{
    // True makes the search and the message those of programs; everything else is shared with
    // Delete Book.
    return deleteContainedEntry(cmd, cmd, true);
}

// Delete Extract Single and Delete Extract Group have no effect of their own
// (the reader never makes them: their words read as Delete Entry).
template <typename Visitor, typename Self>
void DeleteExtractSingleCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Extract Single ");
    deletedEntryLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(DeleteExtractSingleCmd)
std::string DeleteExtractSingleCmd::display() const
{
    return titledDisplay("Delete Extract Single ", *this, " from ");
}
// Hands the call to the base class by name, so this type needs no apply() of its own in
// CommandProcessor.
CommandResult DeleteExtractSingleCmd::applyTo(CommandProcessor& processor) const
{
    return LIFCommands::applyTo(processor);
}

template <typename Visitor, typename Self>
void DeleteExtractGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Extract Group ");
    deletedEntryLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(DeleteExtractGroupCmd)
std::string DeleteExtractGroupCmd::display() const
{
    return titledDisplay("Delete Extract Group ", *this, " from ");
}
CommandResult DeleteExtractGroupCmd::applyTo(CommandProcessor& processor) const
{
    return LIFCommands::applyTo(processor);
}

template <typename Visitor, typename Self>
void DeleteGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Group ");
    levelShelfAndChange(v, self);
    // Read and written to keep the line's format; apply() below does not use it to find the group.
    v.text(self.groupReference);
    v.text(self.title);
    v.text(self.reason);
    v.text(self.entryNumber);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteGroupCmd)
std::string DeleteGroupCmd::display() const { return titledDisplay("Delete Group ", *this, " from "); }

LIBRAXIS_LIF_EFFECT(DeleteGroupCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteGroupCmd& cmd)
{
    std::string message;
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    // The group is found by its title, not by the reference or the entry number in the line.
    GroupRecord* group = shelf->findGroup(cmd.title);
    if (!group)
        return failed(formatMessage(TextId::GroupNotFound, cmd.title, cmd.bookshelf));
    // Only the group's own record is marked here, and it stays in the bookshelf. Delete Entry, by
    // contrast, takes the record out.
    group->status = DBRecord::deleted;
    context_.notifier.entryChanged(*shelf, *group);
    if (!saveShelf(shelf, message))
        return failed(message);
    return succeeded(cmd.display());
}

template <typename Visitor, typename Self>
void DeleteEntryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Entry ");
    levelShelfAndChange(v, self);
    v.text(self.entryNumber);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteEntryCmd)
std::string DeleteEntryCmd::display() const { return shelfDisplay("Delete Entry(Forever) ", *this); }

LIBRAXIS_LIF_EFFECT(DeleteEntryCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteEntryCmd& cmd)
{
    std::string message;
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    // The number is the only thing that identifies the entry, so this one command serves groups as
    // well as entries with a file.
    DBRecord* entry = shelf->findRecord(cmd.getEntryNumber());
    if (!entry)
        return failed(formatMessage(TextId::EntryNotFound, cmd.entryNumber, cmd.bookshelf));
    // A file is deleted only from a directory. For an entry in an archive, or without a container,
    // this step is passed over and the record is still removed, where Delete Book and Delete
    // Program would fail.
    if (isContained(*entry)) {
        const FileContainerRecord* container =
            context_.library.getContainer(shelf, containedFile(entry)->containerIndex);
        if (container && container->recordType == FileContainerRecord::directory)
            deleteFileIfLocal(context_.paths.replaceMacros(container->containerPath()) + entry->fileName);
    }
    // Must come before deleteRecord, while the entry and its place in the bookshelf can still be
    // looked at.
    context_.notifier.entryRemoving(*shelf, *entry);
    forgetShelf(shelf); // a group goes with everything below it
    // `entry` must not be used from here on. Its file name was needed above for the path, and the
    // description below comes from the command alone.
    shelf->deleteRecord(entry);
    if (!saveShelf(shelf, message))
        return failed(message);
    return succeeded(cmd.display());
}

template <typename Visitor, typename Self>
void EditLBSEntryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Edit Entry ");
    levelShelfAndChange(v, self);
    v.text(self.entryNumber);
    v.text(self.fieldName);
    v.text(self.newValue);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
// The line has no title field, so one is made from the field and its new value: Revision and 02
// give "Revision=02". It is built after reading, as it needs both, and the reading result is
// returned unchanged.
int EditLBSEntryCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    title = fieldName + "=" + newValue;
    return result;
}
int EditLBSEntryCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string EditLBSEntryCmd::display() const
{
    return "Edit Entry in " + bookshelf + " change " + fieldName + " to " + newValue + " " + reason;
}

LIBRAXIS_LIF_EFFECT(EditLBSEntryCmd)
template <>
CommandResult CommandProcessor::apply(const EditLBSEntryCmd& cmd)
{
    std::string message;
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    DBRecord* entry = shelf->findRecord(cmd.getEntryNumber());
    if (!entry)
        return failed(formatMessage(TextId::EntryNotFoundOrWrongKind, cmd.entryNumber, cmd.bookshelf));
    // On 0 the message says why, and the command ends without saving or notifying.
    if (!editField(shelf, entry, cmd, message))
        return failed(message);
    return finishEntryChange(shelf, *entry, cmd, message);
}

// Changes one field of the entry in memory and returns 1, or returns 0 with `message` set. Field
// names match in any case of letters, and a name not in the chain is refused. Saving is left to
// the caller.
int CommandProcessor::editField(BookshelfRecord* shelf, DBRecord* entry, const EditLBSEntryCmd& edit,
                                std::string& message)
{
    const std::string& field = edit.fieldName;
    const std::string& value = edit.newValue;
    // Null for entries without a file, such as groups. The branches that use it first have check()
    // refuse such entries.
    ContainedFile* file = containedFile(entry);
    const bool isBook = entry->recordType == DBRecord::book;
    const std::string& shelfName = edit.bookshelf;

    // Checks the field applies to the entry and, unless empty values are
    // accepted, that the value is not empty.
    auto check = [&](bool applies, bool emptyAccepted) {
        // Whether the field applies is tested first, so an empty value for a field the entry does
        // not have is reported as a field that cannot be changed.
        if (!applies) {
            message = libraxis::text(TextId::FieldCannotBeChanged);
            return false;
        }
        if (!emptyAccepted && value.empty()) {
            message = libraxis::text(TextId::NewValueEmpty);
            return false;
        }
        return true;
    };

    if (iequals(field, "Entry Number")) {
        if (!check(true, false))
            return 0;
        entry->entryNumber = leadingNumber(value);
        // The highest number is only ever raised. If it is 40, a new number 55 makes it 55, while
        // 12 leaves it at 40.
        if (entry->entryNumber > shelf->highestEntryNumber)
            shelf->highestEntryNumber = entry->entryNumber;
    } else if (iequals(field, "Directory Index")) {
        if (!check(file != nullptr, false))
            return 0;
        // In spite of the field's name, the value is a directory text, from which the index is
        // worked out. The entry's present compressed mark goes with it.
        const int index = resolveDirectory(shelf, value, file->compressed);
        if (index == -1) {
            message = formatMessage(TextId::DirectoryNotAdded, value, shelfName);
            return 0;
        }
        file->containerIndex = index;
    } else if (iequals(field, "Parent Group Name")) {
        GroupRecord* parent = nullptr;
        // check() is not used here because an empty value is valid: it gives a null parent. A name
        // that is not empty must be that of an existing group.
        if (!value.empty()) {
            parent = shelf->findGroup(value);
            if (!parent) {
                message = formatMessage(TextId::GroupNotFound, value, shelfName);
                return 0;
            }
        }
        moveEntry(shelf, entry, parent);
    } else if (iequals(field, "File Name")) {
        if (!check(true, false))
            return 0;
        // Only the name of a real file has to pass this test; a group's name goes through without
        // it.
        if (file && !acceptedFileName(value, message))
            return 0;
        // The same pair of calls as in replaceContainedEntry, placed around the one assignment
        // that changes the name. The refusals come earlier, so a forgotten entry is always
        // remembered again.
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
        // An empty value removes the link, which is why check() accepts one here.
        static_cast<BookRecord*>(entry)->setLink(value.empty() ? INVALID_LINK : leadingNumber(value));
    } else if (iequals(field, "Category")) {
        if (!check(true, false))
            return 0;
        entry->category = static_cast<std::uint32_t>(leadingNumber(value));
    } else if (iequals(field, "Protection")) {
        // Applies to every entry and refuses no value: "1" gives 1, "2" gives 2, and anything
        // else, the empty text included, gives 0.
        entry->protection = value == "1" ? 1 : value == "2" ? 2 : 0;
    } else if (iequals(field, "Compressed")) {
        if (!check(file != nullptr, true))
            return 0;
        // Only the exact text "1" sets the mark; an empty or any other value clears it.
        file->compressed = value == "1" ? 1 : 0;
    } else {
        message = libraxis::text(TextId::FieldCannotBeChanged);
        return 0;
    }
    return 1;
}

// The bookshelf in the common part of the line is the source; the target bookshelf and the number
// the copy is to have follow as fields of their own.
template <typename Visitor, typename Self>
void CopyLBSEntryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Edit Copy ");
    levelShelfAndChange(v, self);
    v.text(self.entryNumber);
    v.text(self.targetBookshelf);
    v.text(self.targetEntryNumber);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
int CopyLBSEntryCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    // A title made for a line that has none: target MAIN and number 12 give "MAIN #12".
    title = targetBookshelf + " #" + targetEntryNumber;
    return result;
}
int CopyLBSEntryCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string CopyLBSEntryCmd::display() const
{
    return "Edit Copy " + bookshelf + " # " + entryNumber + " to " + targetBookshelf + " # " + targetEntryNumber +
           " " + reason;
}

LIBRAXIS_LIF_EFFECT(CopyLBSEntryCmd)
template <>
CommandResult CommandProcessor::apply(const CopyLBSEntryCmd& cmd)
{
    std::string message;
    BookshelfRecord* source = shelfOf(cmd, message);
    if (!source)
        return failed(message);
    DBRecord* entry = source->findRecord(cmd.getEntryNumber());
    if (!entry)
        return failed(formatMessage(TextId::EntryNotFoundOrWrongKind, cmd.entryNumber, cmd.bookshelf));
    // Needed only to make the call; its value is not used afterwards.
    int targetShown = 0;
    BookshelfRecord* target = findAndLoadBookshelf(cmd.targetBookshelf, targetShown, message);
    if (!target)
        return failed(message);
    // A copied group keeps its parent when the target has a group of that title.
    GroupRecord* targetParent = nullptr;
    // Groups are matched by title, since the source's group record belongs to the other bookshelf
    // and cannot be the parent of an entry in this one.
    if (entry->parentGroup)
        targetParent = target->findGroup(entry->parentGroup->title);

    int result = 0;
    if (entry->recordType == DBRecord::book || entry->recordType == DBRecord::program) {
        const ContainedFile* file = containedFile(entry);
        const FileContainerRecord* container = context_.library.getContainer(source, file->containerIndex);
        // Only a file in a directory can be copied to another bookshelf this way; an entry in an
        // archive is refused.
        if (!container || container->recordType != FileContainerRecord::directory)
            return failed(message);
        // Container indexes belong to one bookshelf, so the source's index means nothing in the
        // target. The same path is resolved again there, with its macros left in.
        const int index = resolveDirectory(target, container->containerPath(), file->compressed);
        if (index == -1)
            return failed(formatMessage(TextId::DirectoryNotAdded, container->containerPath(),
                                        context_.paths.replaceMacros(cmd.targetBookshelf)));
        const NewEntryValues values = valuesOf(*entry, *file);
        const int number = cmd.getTargetEntryNumber();
        const bool book = entry->recordType == DBRecord::book;
        // The copy gets no parent group and no link, even if the original has them, and -1 in
        // place of the number of an entry to stand before.
        result = book ? addBookToBookshelf(cmd.targetBookshelf, message, index, values, nullptr, INVALID_LINK,
                                           number, -1)
                      : addProgramToBookshelf(cmd.targetBookshelf, message, index, values, nullptr, number, -1);
        if (!result)
            return failed(formatMessage(book ? TextId::BookNotCopied : TextId::ProgramNotCopied, entry->fileName, cmd.targetBookshelf));
    } else if (entry->isGroup()) {
        // Copies the group's own values. The entries below the group are not gone through here.
        GroupValues values;
        values.title = entry->title;
        values.description = entry->description;
        values.securityLevel = entry->securityLevel;
        values.category = entry->category;
        values.protection = entry->protection;
        values.changeID = entry->lastChangeID;
        result = addGroupToBookshelf(cmd.targetBookshelf, message, values, targetParent,
                                     cmd.getTargetEntryNumber(), -1);
        if (!result)
            return failed(message);
    } else {
        // Extract entries come here, as does any other kind that is neither a book, a program nor
        // a group.
        return failed(libraxis::text(TextId::FieldCannotBeChanged));
    }
    // The result cannot be 0 here, as both branches that set it have already returned on failure,
    // so the description is passed without a choice.
    return outcome(result, cmd.display());
}

} // namespace libraxis
