// Commands on bookshelves, categories, search indexes, files, installed
// change IDs, the site, the search-string tables; edits and comments.

#include "changes/CommandFields.h"
#include "changes/LIFCommands.h"

namespace libraxis {
namespace {

// The verb goes in front of the shelf name with nothing between them, so it must bring its own
// trailing blank: "Delete Bookshelf " with shelf ABC and reason "old" gives "Delete Bookshelf ABC
// old". An empty reason leaves a blank at the end.
std::string shelfDisplay(std::string_view verb, const LIFCommands& c)
{
    return std::string(verb) + c.bookshelf + " " + c.reason;
}

// The part after the keyword that the four commands on search strings and keys have in common. The
// caller visits its keyword first; a change of order here changes the line format of all four.
// SearchAddEntryCmd keeps a list of its own because its shelf and entry number stand before the
// file path.
template <typename Visitor, typename Self>
void searchFileLine(Visitor& v, Self& self)
{
    changeAndRequired(v, self);
    v.text(self.dataFilePath);
    v.text(self.reason);
    // The second argument is the format version from which the field is on the line; fields
    // without one are visited at every version.
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLineLeftToReader();
}

// Category lines before the colour version carry neither description nor
// colours: the description is then the category's name.
template <typename Visitor, typename Self>
void categoryAppearance(Visitor& v, Self& self)
{
    // All four fields depend on the same version, so they are on a line together or not at all.
    // defaultAppearance() has to test the same constant, or it would overwrite values that were
    // read or leave absent ones unset.
    v.text(self.description, LIF_CATEGORY_COLORS);
    v.integer(self.red, LIF_CATEGORY_COLORS);
    v.integer(self.green, LIF_CATEGORY_COLORS);
    v.integer(self.blue, LIF_CATEGORY_COLORS);
}

// Must run after the fields are read, since the description is copied from the category name. The
// callers run it whatever the result of the read, so a failed line gets these values too.
void defaultAppearance(CategoryLineFields& category, unsigned version)
{
    // A line of exactly the colour version has the fields itself and keeps what was read.
    if (version >= LIF_CATEGORY_COLORS)
        return;
    category.description = category.categoryName;
    category.red = category.green = category.blue = 0;
}

// One less than the 260 that CommentCmd::read() passes to readField(); both numbers have to change
// together.
constexpr std::size_t maxCommentLength = 259;

} // namespace

// The comment's text runs to the line end; a carriage return before it is
// part of the line end, not of the text.
template <typename Visitor, typename Self>
void CommentCmd::fields(Visitor& v, Self&)
{
    // Only the keyword is listed, as read() and write() handle the text themselves. The object is
    // left unnamed because none of its members is visited.
    v.keyword("* ");
}
// Takes everything from the scanner's position as the comment and does not skip the keyword, so
// the scanner must already stand after "* ". The length is checked on the raw text first, and only
// then is the field read.
int CommentCmd::read(TextScanner& in, unsigned)
{
    // Measured before reading: a comment too long on the last line, which has
    // no line end, is damage as it is on any other line, and not a text cut
    // off by the end of the data.
    std::string_view line = in.text().substr(in.position(), maxCommentLength + 3);
    // The window holds 262 characters, just enough for 259 of text and "\r\r\n". A text of 260
    // with "\r\n" still shows 260 characters after the stripping below and is refused. Without a
    // line feed in the window, find() gives npos and the whole window is kept.
    line = line.substr(0, line.find('\n'));
    // Only carriage returns at the end are dropped; one inside the text counts towards its length.
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > maxCommentLength) {
        // The scanner is marked as failed before anything is read, so the comment member keeps its
        // old value.
        in.fail();
        return 0;
    }
    // The end of the data closes a comment as a line feed does, so a last line without a line end
    // gets the same stripping and length test.
    if (in.readField(comment, '\n', 260) || in.atEof()) {
        // Every carriage return before the line feed belongs to the line end
        // ("\r\r\n" from a file converted twice), never to the comment.
        while (!comment.empty() && comment.back() == '\r')
            comment.pop_back();
        // Tested after the stripping, so that the carriage returns of the line end do not count as
        // text.
        if (comment.size() > maxCommentLength)
            in.fail();
    }
    // The result is taken from the scanner, which is how a failure set just above reaches the
    // caller.
    return readResult(in);
}
// Writes the text as it is, without a length test. To be read back unchanged it must have at most
// 259 characters, hold no line feed and not end in a carriage return.
int CommentCmd::write(std::string& out) const
{
    // Has to stay the same as the keyword in fields(), which is not used here.
    out += "* ";
    out += comment;
    out += endOfLine;
    return 1;
}
std::string CommentCmd::display() const { return "Comment: " + comment; }

// The order of the calls is the order of the fields on the line. The three fields that depend on a
// version come after the reason, so everything up to the reason has the same place in each
// version.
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
    // This field and the one before it depend on different versions, so a line can have the first
    // without the second.
    v.integer(self.bookshelfNumber, LIF_CATEGORY_VERSION);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
// Stands in for the read() and write() that other commands define by hand. It suits a command that
// has nothing left to do once its fields are read; one that derives a member, such as a title,
// needs its own read().
LIBRAXIS_LIF_FIELD_IO(AddBookshelfCmd)
std::string AddBookshelfCmd::display() const
{
    // The description follows the colon without a blank: shelf ABC described as "Guides" gives
    // "Add Bookshelf ABC:Guides", then the reason.
    return "Add Bookshelf " + bookshelf + ":" + description + " " + reason;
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

template <typename Visitor, typename Self>
void DeleteBookshelfForeverCmd::fields(Visitor& v, Self& self)
{
    // The keyword differs from the wording of display(), which calls this "Delete
    // Bookshelf(Forever)". The keyword belongs to the file format, so the two cannot be made alike
    // by changing it.
    v.keyword("Delete INIEntry ");
    levelShelfAndChange(v, self);
    // The entry number is what this line has beyond that of DeleteBookshelfCmd; display() does not
    // show it.
    v.text(self.entryNumber);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteBookshelfForeverCmd)
std::string DeleteBookshelfForeverCmd::display() const { return shelfDisplay("Delete Bookshelf(Forever) ", *this); }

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
// Written out by hand because the title is not on the line and has to be built from two fields
// that are.
int EditLBSEntryCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    // Built even when the read failed. Field "TITLE" with value "Guide" gives "TITLE=Guide".
    // fields() does not visit the title, so it is never written, and it does not follow a later
    // change of either field.
    title = fieldName + "=" + newValue;
    return result;
}
int EditLBSEntryCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string EditLBSEntryCmd::display() const
{
    return "Edit Entry in " + bookshelf + " change " + fieldName + " to " + newValue + " " + reason;
}

// The same line as for an entry edit but without an entry number, because the field changed
// belongs to the shelf's header.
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
int EditIniHeaderCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    // Field name and value again, so that the title has the form used by EditLBSEntryCmd.
    title = fieldName + "=" + newValue;
    return result;
}
int EditIniHeaderCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string EditIniHeaderCmd::display() const
{
    return "Edit Entry in " + bookshelf + " change " + fieldName + " to " + newValue + " " + reason;
}

template <typename Visitor, typename Self>
void EditIniIndexCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Edit IniIndex ");
    levelShelfAndChange(v, self);
    v.text(self.entryNumber);
    v.text(self.newPath);
    // Stands between the path and the reason, so on lines older than its version the reason
    // follows the path directly. Moving it would shift the reason on newer lines.
    v.containerKind(self.archive, LIF_PROTECTED_COMPRESSED_FIELDS);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
int EditIniIndexCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    // Here the entry number takes the place of a field name: entry 12 with path "A.BOO" gives
    // "12=A.BOO".
    title = entryNumber + "=" + newPath;
    return result;
}
int EditIniIndexCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string EditIniIndexCmd::display() const
{
    return "Edit Entry in " + bookshelf + " change " + entryNumber + " to " + newPath + " " + reason;
}

// The shelf from levelShelfAndChange() and the entry number after it are the source; the target
// has two fields of its own, so source and target may be on different shelves.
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
    // Names the target only: shelf XYZ and entry 7 give "XYZ #7". display() shows both ends, with
    // a blank after each "#".
    title = targetBookshelf + " #" + targetEntryNumber;
    return result;
}
int CopyLBSEntryCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string CopyLBSEntryCmd::display() const
{
    return "Edit Copy " + bookshelf + " # " + entryNumber + " to " + targetBookshelf + " # " + targetEntryNumber +
           " " + reason;
}

// Unlike on a delete line, the category's name comes before the change ID.
template <typename Visitor, typename Self>
void AddCategoryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Category ");
    v.text(self.categoryName);
    changeAndRequired(v, self);
    v.integer(self.categoryID);
    // On lines older than the colour version these four fields are missing, and the next text
    // after the category ID is already the place to add before.
    categoryAppearance(v, self);
    v.text(self.addBeforeEntryNumber); // a category ID, at every version
    v.security(self.securityLevel);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
int AddCategoryCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    // Needs the category name that the call above has just read; the order of the two cannot be
    // turned round.
    defaultAppearance(*this, version);
    return result;
}
int AddCategoryCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string AddCategoryCmd::display() const { return "Add Category " + categoryName + " " + reason; }

// Has the fields of AddCategoryCmd except the place to add before.
template <typename Visitor, typename Self>
void ReplaceCategoryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Category ");
    v.text(self.categoryName);
    changeAndRequired(v, self);
    v.integer(self.categoryID);
    categoryAppearance(v, self);
    v.security(self.securityLevel);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
int ReplaceCategoryCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    // An older line therefore yields the name as description and 0, 0, 0 as colours. The command
    // keeps no mark that these were absent from the line.
    defaultAppearance(*this, version);
    return result;
}
int ReplaceCategoryCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string ReplaceCategoryCmd::display() const { return "Replace Category " + categoryName + " " + reason; }

// The category is named by its number alone; there is no name on the line, which is why display()
// shows the ID.
template <typename Visitor, typename Self>
void DeleteCategoryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Category ");
    changeAndRequired(v, self);
    v.integer(self.categoryID);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteCategoryCmd)
std::string DeleteCategoryCmd::display() const
{
    return "Delete CategoryID " + std::to_string(categoryID) + " " + reason;
}

template <typename Visitor, typename Self>
void AddSearchIndexCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add XSearchIndex ");
    // The path comes before the change ID here but after it on the delete line; the two lists
    // cannot share one order.
    v.text(self.indexPath);
    changeAndRequired(v, self);
    v.text(self.indexName);
    v.integer(self.enabled);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(AddSearchIndexCmd)
std::string AddSearchIndexCmd::display() const { return "Add SearchIndex " + indexPath + " " + reason; }

template <typename Visitor, typename Self>
void DeleteSearchIndexCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete XSearchIndex ");
    changeAndRequired(v, self);
    v.text(self.indexPath);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteSearchIndexCmd)
std::string DeleteSearchIndexCmd::display() const { return "Delete SearchIndexID " + indexPath + " " + reason; }

// Two change IDs are on this line: the command's own, read by levelAndChange(), and the one to
// remove. There is no shelf and no last change ID.
template <typename Visitor, typename Self>
void DeleteChangeIDCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete VIDChangeID ");
    levelAndChange(v, self);
    v.text(self.changeIDToRemove);
    v.text(self.reason);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteChangeIDCmd)
// The opening quote has no closing one.
std::string DeleteChangeIDCmd::display() const { return "Delete VIDChangeID \"" + changeIDToRemove + " " + reason; }

template <typename Visitor, typename Self>
void DeleteFileCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete File ");
    levelAndChange(v, self);
    v.text(self.directory);
    v.text(self.fileName);
    v.text(self.reason);
    v.endOfLine();
}
// display() puts nothing between directory and file name, so they read as one path only when the
// directory ends with its separator.
LIBRAXIS_LIF_FIELD_IO(DeleteFileCmd)
std::string DeleteFileCmd::display() const { return "Delete File \"" + directory + fileName + " " + reason; }

template <typename Visitor, typename Self>
void FileCopyCmd::fields(Visitor& v, Self& self)
{
    v.keyword("File Copy ");
    changeAndRequired(v, self);
    v.text(self.sourcePath);
    v.text(self.targetDirectory);
    v.text(self.reason);
    // Comes after the reason and only from its version on; an older line ends with the reason.
    v.bareNumber(self.overwrite, LIF_CATEGORY_VERSION);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(FileCopyCmd)
std::string FileCopyCmd::display() const { return "File copy From " + sourcePath + " To " + targetDirectory; }

template <typename Visitor, typename Self>
void FileRenameCmd::fields(Visitor& v, Self& self)
{
    v.keyword("File Rename ");
    changeAndRequired(v, self);
    v.text(self.oldPath);
    v.text(self.newPath);
    v.text(self.reason);
    // A rename line ends with this call while a copy line uses endOfLine(). Keep each command's
    // own ending when copying a field list.
    v.endOfLineLeftToReader();
}
LIBRAXIS_LIF_FIELD_IO(FileRenameCmd)
std::string FileRenameCmd::display() const { return "File Rename From " + oldPath + " To " + newPath; }

template <typename Visitor, typename Self>
void SetFileServerSiteIDCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Other SetSiteID ");
    levelAndChange(v, self);
    // On the line the site ID comes before the release ID; display() shows them the other way
    // round.
    v.text(self.siteID);
    v.text(self.releaseID);
    v.text(self.reason);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(SetFileServerSiteIDCmd)
std::string SetFileServerSiteIDCmd::display() const
{
    return "Other SetSiteID \"" + releaseID + " " + siteID + " " + reason;
}

template <typename Visitor, typename Self>
void SearchAddEntryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Search Add Entry ");
    changeAndRequired(v, self);
    // Read here on its own, as this line has no level. CommandProcessor::processSearchCmd() needs
    // the shelf and the entry number because the records of the data file name neither.
    v.text(self.bookshelf);
    v.integer(self.bookEntryNumber);
    v.text(self.dataFilePath);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLineLeftToReader();
}
LIBRAXIS_LIF_FIELD_IO(SearchAddEntryCmd)
std::string SearchAddEntryCmd::display() const { return "Search Add Entry From " + dataFilePath; }

template <typename Visitor, typename Self>
void SearchAddStringsCmd::fields(Visitor& v, Self& self)
{
    // This keyword is all that tells the line from those of the other three commands sharing
    // searchFileLine(). The file it names is read with parseSearchStringLine().
    v.keyword("Search Add Strings ");
    searchFileLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(SearchAddStringsCmd)
std::string SearchAddStringsCmd::display() const { return "Search Add Strings From " + dataFilePath; }

template <typename Visitor, typename Self>
void SearchAddKeysCmd::fields(Visitor& v, Self& self)
{
    // The records of this file tie existing strings to books and are read with
    // parseSearchKeyLine().
    v.keyword("Search Add Keys ");
    searchFileLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(SearchAddKeysCmd)
std::string SearchAddKeysCmd::display() const { return "Search Add Keys From " + dataFilePath; }

template <typename Visitor, typename Self>
void SearchDeleteStringsCmd::fields(Visitor& v, Self& self)
{
    // The file needs only an ID on each line, read with parseSearchIdLine().
    v.keyword("Search Delete Strings ");
    searchFileLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(SearchDeleteStringsCmd)
std::string SearchDeleteStringsCmd::display() const { return "Search Delete Strings From " + dataFilePath; }

template <typename Visitor, typename Self>
void SearchDeleteKeysCmd::fields(Visitor& v, Self& self)
{
    // Besides single keys, this file may hold "*" records, which stand for a whole book.
    v.keyword("Search Delete Keys ");
    searchFileLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(SearchDeleteKeysCmd)
std::string SearchDeleteKeysCmd::display() const { return "Search Delete Keys From " + dataFilePath; }

} // namespace libraxis
