// Commands on bookshelf entries: books, programs, extract entries, groups and
// links, added, replaced and deleted.

#include "changes/CommandFields.h"
#include "changes/LIFCommands.h"

namespace libraxis {
namespace {

// Chooses at compile time which varying columns entryLine handles. A program has parameters where
// the others have a file type, and a single extract also has a target file name. Both extract
// values lift the version limits.
enum class EntryLine { book, program, extractSingle, extractGroup };

// The line of books, programs and extract entries. `place` is the entry to
// insert before (add commands) or the entry to replace (replace commands).
// Extract lines came with the last format version: they carry every field at
// every version.
template <EntryLine line, typename Visitor, typename Self, typename Place>
void entryLine(Visitor& v, Self& self, Place& place)
{
    // Both extract kinds share the version rule below. Because the value is constexpr, the lambda
    // can read it without capturing it.
    constexpr bool extract = line == EntryLine::extractSingle || line == EntryLine::extractGroup;
    // Gives the version that goes to the visitor with a later field. For the category a book
    // passes LIF_CATEGORY_VERSION while an extract passes 0.
    auto since = [](unsigned version) { return extract ? 0u : version; };
    // The order of these calls is the order of the fields on the line, so moving one changes the
    // format of every command that shares this template.
    levelShelfAndChange(v, self);
    v.text(self.parentGroup);
    v.text(self.directory);
    v.containerKind(self.archive, since(LIF_PROTECTED_COMPRESSED_FIELDS));
    v.text(self.fileName);
    // The branch not taken is discarded at compile time, so a command class needs only the member
    // its own line uses: parameters for programs, fileType for the others.
    if constexpr (line == EntryLine::program)
        v.text(self.parameters, since(LIF_PROGRAM_PARAMETERS));
    else
        v.fileType(self.fileType);
    // Only the single extract commands need a targetFileName member; the group form of the line
    // goes straight on to the security level.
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
    // One slot serves two meanings. The caller has already handled the keyword, which is what
    // tells an insertion point from an entry to replace.
    v.text(place, since(LIF_ADD_AFTER_VERSION));
    v.integer(self.category, since(LIF_CATEGORY_VERSION));
    v.text(self.lastChangeID, since(LIF_LAST_CHANGE_ID));
    v.protection(self.protection, since(LIF_PROTECTED_COMPRESSED_FIELDS));
    v.compressed(self.compressed, since(LIF_PROTECTED_COMPRESSED_FIELDS));
    v.endOfLine();
}

// The line shared by adding and replacing a group. It follows the order of entryLine but leaves
// out what belongs to a file, such as directory, file name, document number and compression.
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
    // Groups have no extract form, so the versions are passed as they are, without the helper that
    // entryLine uses.
    v.text(place, LIF_ADD_AFTER_VERSION);
    v.integer(self.category, LIF_CATEGORY_VERSION);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.protection(self.protection, LIF_PROTECTED_COMPRESSED_FIELDS);
    v.endOfLine();
}

// The line shared by deleting books, programs and both extract kinds. It carries only directory,
// file name, title and numbers to identify the entry, so these four commands need no place,
// category or protection.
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
    // The caller supplies the spaces in the verb and the preposition. "Add Book ", title Guide, "
    // to ", bookshelf S1 and reason new give: Add Book "Guide" to S1 new.
    std::string text(verb);
    text += '"';
    text += c.title;
    text += '"';
    text += preposition;
    text += c.bookshelf;
    // The space is added even when the reason is empty, so the text then ends in a space.
    text += ' ';
    text += c.reason;
    return text;
}

// `verb`#entry in bookshelf reason
std::string linkDisplay(std::string_view verb, const LIFCommands& c)
{
    // The verb becomes a std::string first because a string_view cannot be joined with +. "Add
    // Link to #" with entry 12, bookshelf S1 and reason new gives: Add Link to #12 in S1 new.
    return std::string(verb) + c.entryNumber + " in " + c.bookshelf + " " + c.reason;
}

} // namespace

// Keyword first, then the shared line. Self is a template parameter, so one body can serve const
// and non-const commands and keep their field order the same.
template <typename Visitor, typename Self>
void AddBookCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Book ");
    entryLine<EntryLine::book>(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddBookCmd)
std::string AddBookCmd::display() const { return titledDisplay("Add Book ", *this, " to "); }

// Differs from AddBookCmd only in the keyword and in the member bound to the place slot, so a
// field added to entryLine reaches both.
template <typename Visitor, typename Self>
void ReplaceBookCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Book ");
    entryLine<EntryLine::book>(v, self, self.entryToReplace);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceBookCmd)
std::string ReplaceBookCmd::display() const { return titledDisplay("Replace Book ", *this, " to "); }

// The program variant selects parameters instead of a file type and ties them to
// LIF_PROGRAM_PARAMETERS.
template <typename Visitor, typename Self>
void AddProgramCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Program ");
    entryLine<EntryLine::program>(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddProgramCmd)
std::string AddProgramCmd::display() const { return titledDisplay("Add Program ", *this, " to "); }

template <typename Visitor, typename Self>
void ReplaceProgramCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Program ");
    entryLine<EntryLine::program>(v, self, self.entryToReplace);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceProgramCmd)
std::string ReplaceProgramCmd::display() const { return titledDisplay("Replace Program ", *this, " to "); }

// The only variant, with its replace twin, that has the target file name between the file type and
// the security level.
template <typename Visitor, typename Self>
void AddExtractSingleCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Extract Single ");
    entryLine<EntryLine::extractSingle>(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddExtractSingleCmd)
std::string AddExtractSingleCmd::display() const { return titledDisplay("Add Extract Single ", *this, " to "); }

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

// Has the same columns as a book line, but with version 0 for each of the later fields.
template <typename Visitor, typename Self>
void AddExtractGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Extract Group ");
    entryLine<EntryLine::extractGroup>(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddExtractGroupCmd)
std::string AddExtractGroupCmd::display() const { return titledDisplay("Add Extract Group ", *this, " to "); }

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

// Uses groupLine, so the command class needs none of the file members that entryLine would touch.
template <typename Visitor, typename Self>
void AddGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Group ");
    groupLine(v, self, self.addBeforeEntryNumber);
}
LIBRAXIS_LIF_FIELD_IO(AddGroupCmd)
std::string AddGroupCmd::display() const { return titledDisplay("Add Group ", *this, " to "); }

template <typename Visitor, typename Self>
void ReplaceGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Group ");
    groupLine(v, self, self.entryToReplace);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceGroupCmd)
std::string ReplaceGroupCmd::display() const { return titledDisplay("Replace Group ", *this, " to "); }

// Hands over no place member, since a deletion names its entry by the fields of the line itself.
template <typename Visitor, typename Self>
void DeleteBookCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Book ");
    deletedEntryLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(DeleteBookCmd)
std::string DeleteBookCmd::display() const { return titledDisplay("Delete Book ", *this, " from "); }

template <typename Visitor, typename Self>
void DeleteProgramCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Program ");
    deletedEntryLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(DeleteProgramCmd)
std::string DeleteProgramCmd::display() const { return titledDisplay("Delete Program ", *this, " from "); }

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

// A group has no directory and file name, so its deletion cannot share deletedEntryLine: one group
// reference stands where those two would be, and the rest keeps the same order.
template <typename Visitor, typename Self>
void DeleteGroupCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Group ");
    levelShelfAndChange(v, self);
    v.text(self.groupReference);
    v.text(self.title);
    v.text(self.reason);
    v.text(self.entryNumber);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteGroupCmd)
std::string DeleteGroupCmd::display() const { return titledDisplay("Delete Group ", *this, " from "); }

// The link's own number comes before the entry number. Both are text, so swapping the two calls
// would still compile and would silently exchange the values.
template <typename Visitor, typename Self>
void AddLinkCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Link ");
    levelShelfAndChange(v, self);
    v.text(self.linkEntryNumber);
    v.text(self.entryNumber);
    v.security(self.securityLevel);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(AddLinkCmd)
std::string AddLinkCmd::display() const { return linkDisplay("Add Link to #", *this); }

// Keeps the field order of AddLinkCmd exactly; the keyword alone tells the two lines apart.
template <typename Visitor, typename Self>
void ReplaceLinkCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Link ");
    levelShelfAndChange(v, self);
    v.text(self.linkEntryNumber);
    v.text(self.entryNumber);
    v.security(self.securityLevel);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(ReplaceLinkCmd)
std::string ReplaceLinkCmd::display() const { return linkDisplay("Replace link to #", *this); }

// Same order as the other link commands but without the security level, so the reason directly
// follows the two numbers.
template <typename Visitor, typename Self>
void DeleteLinkCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Link ");
    levelShelfAndChange(v, self);
    v.text(self.linkEntryNumber);
    v.text(self.entryNumber);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteLinkCmd)
std::string DeleteLinkCmd::display() const { return linkDisplay("Delete Link to #", *this); }

} // namespace libraxis
