// The commands on bookshelves: each one's line, description and effect.
// A bookshelf's header (name, data file, bitmap) and its containers are kept
// in the settings file; its entries in its own data file.

#include "changes/commands/Bookshelf.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "text/CaseInsensitive.h"

namespace libraxis {
// The order of these calls is the order of the fields on the line, so moving one changes the
// format for reading and writing alike. A version constant marks the first version that carries a
// field: a version 2 line has addBeforeEntryNumber but neither bookshelfNumber (3) nor
// lastChangeID (5).
template <typename Visitor, typename Self>
void AddBookshelfCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Shelf ");
    levelShelfAndChange(v, self);
    v.text(self.dataFileName);
    v.text(self.bitmapFileName);
    v.text(self.description);
    v.text(self.reason);
    v.text(self.addBeforeEntryNumber, LIF_ADD_AFTER_VERSION);
    v.integer(self.bookshelfNumber, LIF_CATEGORY_VERSION);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(AddBookshelfCmd)
std::string AddBookshelfCmd::display() const
{
    return "Add Bookshelf " + bookshelf + ":" + description + " " + reason;
}

LIBRAXIS_LIF_EFFECT(AddBookshelfCmd)
template <>
CommandResult CommandProcessor::apply(const AddBookshelfCmd& cmd)
{
    std::string message;
    // An empty result means the path was refused, and message then holds the reason. The check
    // sees the path with its macros replaced, while the shelf below stores the text as the command
    // gave it. It comes first so that a refusal leaves the library unchanged.
    if (containedPath(context_.paths.replaceMacros(cmd.dataFileName), message).empty())
        return failed(message);
    auto newShelf = std::make_unique<BookshelfRecord>();
    // Ownership moves to the library below and newShelf must not be used after that; this pointer
    // still reaches the record for create and loaded.
    BookshelfRecord* shelf = newShelf.get();
    // The system name is what stands before the first colon: "TOOLS:My tools" gives "TOOLS".
    // Without a colon find returns npos and substr takes the whole text.
    shelf->setSystemName(std::string_view(cmd.bookshelf).substr(0, cmd.bookshelf.find(':')));
    shelf->setDataFileName(cmd.dataFileName);
    shelf->setBitmapName(cmd.bitmapFileName);
    shelf->setDescription(cmd.description);
    shelf->bookshelfNumber = static_cast<std::uint32_t>(cmd.bookshelfNumber);
    shelf->active = 1;
    shelf->setCmdId();
    // A missing or non-numeric position comes back as -1 and selects the overload without a
    // position. "0" is a real position, hence the test for >= 0.
    const int before = cmd.getAddBeforeEntryNumber();
    if (before >= 0)
        context_.library.addBookshelf(std::move(newShelf), static_cast<unsigned>(before));
    else
        context_.library.addBookshelf(std::move(newShelf));
    context_.notifier.bookshelvesChanged();
    settingsChanged();
    if (IsError(shelf->create(cmd.dataFileName)))
        return failed(text(TextId::BookshelfDataFileNotSaved));
    shelf->loaded = 1; // the new data file holds what memory holds: nothing
    return succeeded(cmd.display());
}

// Delete Shelf leaves the bookshelf inactive in the settings file; Delete
// INIEntry removes it for ever.
CommandResult CommandProcessor::deleteBookshelf(const LIFCommands& cmd, bool forever)
{
    BookshelfRecord* shelf = context_.library.findBookshelf(cmd.bookshelf);
    // Refused before anything is changed, for both kinds of deletion: the forever branch would
    // otherwise take the record away while it is being shown.
    if (shelf && isShown(shelf))
        return failed(text(TextId::ShownBookshelfCannotBeDeleted));
    if (!shelf)
        return failed(formatMessage(TextId::BookshelfNotFound, cmd.bookshelf));
    // Both kinds of deletion pass through here. The plain one stops at this mark and keeps the
    // record in the library; the other goes on to remove it.
    shelf->active = 0;
    shelf->setChanged();
    if (!forever) {
        settingsChanged();
    } else {
        // forgetShelf needs the record, so it runs while the library still holds it. After
        // deleteBookshelf the pointer may dangle, which is why the result text at the end is built
        // from cmd.
        forgetShelf(shelf);
        context_.library.deleteBookshelf(shelf); // stops being the active one too
        if (deferSaves_)
            settingsPending_ = true; // a run's checkpoint must hold what its identity file records
    }
    // Told once the bookshelf is out of the list: it may be destroyed already.
    context_.notifier.bookshelvesChanged();
    return succeeded(cmd.display());
}

template <typename Visitor, typename Self>
void DeleteBookshelfCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Shelf ");
    levelShelfAndChange(v, self);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteBookshelfCmd)
std::string DeleteBookshelfCmd::display() const { return shelfDisplay("Delete Bookshelf ", *this); }

LIBRAXIS_LIF_EFFECT(DeleteBookshelfCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteBookshelfCmd& cmd)
{
    return deleteBookshelf(cmd, false);
}

// The line has an entry number between the change fields and the reason, which Delete Shelf lacks.
// Neither the effect nor display() uses it, but it must stay in the list: without it, its text
// would be read as the reason.
template <typename Visitor, typename Self>
void DeleteBookshelfForeverCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete INIEntry ");
    levelShelfAndChange(v, self);
    v.text(self.entryNumber);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteBookshelfForeverCmd)
std::string DeleteBookshelfForeverCmd::display() const { return shelfDisplay("Delete Bookshelf(Forever) ", *this); }

LIBRAXIS_LIF_EFFECT(DeleteBookshelfForeverCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteBookshelfForeverCmd& cmd)
{
    // Shares all checks with Delete Shelf; true selects the removal from the library instead of
    // only the inactive mark.
    return deleteBookshelf(cmd, true);
}

template <typename Visitor, typename Self>
void EditIniHeaderCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Edit Header ");
    levelShelfAndChange(v, self);
    v.text(self.fieldName);
    v.text(self.newValue);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
// Written out by hand because title is put together from two fields once they are read: "Title"
// and "TOOLS:My tools" give "Title=TOOLS:My tools". The result of the field reading is passed on
// unchanged.
int EditIniHeaderCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    title = fieldName + "=" + newValue;
    return result;
}
int EditIniHeaderCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string EditIniHeaderCmd::display() const
{
    return "Edit Entry in " + bookshelf + " change " + fieldName + " to " + newValue + " " + reason;
}

LIBRAXIS_LIF_EFFECT(EditIniHeaderCmd)
template <>
CommandResult CommandProcessor::apply(const EditIniHeaderCmd& cmd)
{
    std::string message;
    BookshelfRecord* shelf = context_.library.findBookshelf(cmd.bookshelf);
    if (!shelf)
        return failed(message);
    const std::string& value = cmd.newValue;
    // Applies to every header field, so this command cannot clear a bitmap name or any other
    // value.
    if (value.empty())
        return failed(text(TextId::NewValueEmpty));
    // Only the keyword's length of the field name counts: "TitleX" is "Title".
    if (istartsWith(cmd.fieldName, "File")) {
        // As when a bookshelf is added, the check uses the path with macros replaced and the
        // record keeps the text with its macros.
        if (containedPath(context_.paths.replaceMacros(value), message).empty())
            return failed(message);
        shelf->setDataFileName(value);
    } else if (istartsWith(cmd.fieldName, "Bitmap")) {
        shelf->setBitmapName(value);
    } else if (istartsWith(cmd.fieldName, "Title")) {
        // Only the first colon separates: "TOOLS:Old: spare" gives the name "TOOLS" and the
        // description "Old: spare". A value without a colon becomes the name and empties the
        // description.
        const std::size_t colon = value.find(':');
        shelf->setSystemName(std::string_view(value).substr(0, colon));
        shelf->setDescription(colon == std::string::npos ? std::string_view() : std::string_view(value).substr(colon + 1));
    } else {
        return failed(message);
    }
    context_.notifier.bookshelvesChanged();
    settingsChanged();
    return succeeded(cmd.display());
}

template <typename Visitor, typename Self>
void EditIniIndexCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Edit IniIndex ");
    levelShelfAndChange(v, self);
    v.text(self.entryNumber);
    v.text(self.newPath);
    // Lines before version 8 carry no container kind; archive starts as false, which the effect
    // takes to mean a directory.
    v.containerKind(self.archive, LIF_PROTECTED_COMPRESSED_FIELDS);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
int EditIniIndexCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    title = entryNumber + "=" + newPath;
    return result;
}
int EditIniIndexCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string EditIniIndexCmd::display() const
{
    return "Edit Entry in " + bookshelf + " change " + entryNumber + " to " + newPath + " " + reason;
}

LIBRAXIS_LIF_EFFECT(EditIniIndexCmd)
template <>
CommandResult CommandProcessor::apply(const EditIniIndexCmd& cmd)
{
    BookshelfRecord* shelf = context_.library.findBookshelf(cmd.bookshelf);
    if (!shelf)
        return failed(formatMessage(TextId::BookshelfNotFound, cmd.bookshelf));
    if (cmd.newPath.empty())
        return failed(text(TextId::NewValueEmpty));
    const int index = cmd.getEntryNumber();
    // The sign is tested first because "" and "12a" both come back as -1, which the cast would
    // turn into a huge unsigned index.
    if (index < 0 || !shelf->isIdInUse(static_cast<unsigned>(index)))
        return failed(formatMessage(TextId::DirectoryIndexNotInUse, cmd.bookshelf));
    FileContainerRecord* record = shelf->getContainerRecord(static_cast<unsigned>(index));
    const auto wanted = cmd.archive ? FileContainerRecord::archive : FileContainerRecord::directory;
    // The record must be of the kind the command names. The static casts below rely on this test,
    // since they check nothing themselves.
    if (!record || record->recordType != wanted)
        return failed(text(TextId::ContainerNotFound));
    if (wanted == FileContainerRecord::archive)
        static_cast<ArchiveRecord*>(record)->path = cmd.newPath;
    else
        static_cast<DirectoryRecord*>(record)->path = cmd.newPath;
    // Saved with the settings file, whenever that is saved next.
    shelf->setContainersChanged(true);
    return succeeded(cmd.display());
}

} // namespace libraxis
