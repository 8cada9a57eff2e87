// The commands on the link of a book to another entry: each one's line,
// description and effect.

#include "changes/commands/Link.h"

#include "common/TextId.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"

namespace libraxis {
namespace {

// `verb`#entry in bookshelf reason
std::string linkDisplay(std::string_view verb, const LIFCommands& c)
{
    // The number shown is the book's own entry, not the one it links to: entry 12 in TOOLS with
    // reason New gives "Add Link to #12 in TOOLS New".
    return std::string(verb) + c.entryNumber + " in " + c.bookshelf + " " + c.reason;
}

// The line of Add Link and Replace Link.
template <typename Visitor, typename Self>
void linkLine(Visitor& v, Self& self)
{
    // The entry linked to comes before the book's own entry number on the line; swapping the two
    // calls would link the wrong way round.
    levelShelfAndChange(v, self);
    v.text(self.linkEntryNumber);
    v.text(self.entryNumber);
    v.security(self.securityLevel);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}

} // namespace

// Sets the link of the book the command names (INVALID_LINK: none).
CommandResult CommandProcessor::setLink(const LIFCommands& cmd, int linkNumber)
{
    std::string message;
    // A null shelf means failure, with the reason already in `message`.
    BookshelfRecord* shelf = shelfOf(cmd, message);
    if (!shelf)
        return failed(message);
    DBRecord* entry = shelf->findRecord(cmd.getEntryNumber());
    // The kind is tested before the cast below because static_cast does not check it; an entry of
    // another kind is reported like a missing one.
    if (!entry || entry->recordType != DBRecord::book)
        return failed(formatMessage(TextId::EntryNotFoundOrWrongKind, cmd.entryNumber, cmd.bookshelf));
    auto* book = static_cast<BookRecord*>(entry);
    // Any earlier link is overwritten without being looked at, which is why adding, replacing and
    // deleting can share this method.
    book->setLink(linkNumber);
    // The shelf is saved before the notifier is called, so no change is announced that failed to
    // be saved.
    if (!saveShelf(shelf, message))
        return failed(message);
    context_.notifier.entryChanged(*shelf, *book);
    return succeeded(cmd.display());
}

template <typename Visitor, typename Self>
void AddLinkCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Link ");
    linkLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(AddLinkCmd)
std::string AddLinkCmd::display() const { return linkDisplay("Add Link to #", *this); }

LIBRAXIS_LIF_EFFECT(AddLinkCmd)
template <>
CommandResult CommandProcessor::apply(const AddLinkCmd& cmd)
{
    return setLink(cmd, cmd.getLinkEntryNumber());
}

template <typename Visitor, typename Self>
void ReplaceLinkCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Link ");
    linkLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(ReplaceLinkCmd)
std::string ReplaceLinkCmd::display() const { return linkDisplay("Replace link to #", *this); }

LIBRAXIS_LIF_EFFECT(ReplaceLinkCmd)
template <>
CommandResult CommandProcessor::apply(const ReplaceLinkCmd& cmd)
{
    // The same call as for Add Link: the book need not have had a link before.
    return setLink(cmd, cmd.getLinkEntryNumber());
}

// Spelled out rather than passed to linkLine, because this line has no security level and
// DeleteLinkCmd has no such member.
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

LIBRAXIS_LIF_EFFECT(DeleteLinkCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteLinkCmd& cmd)
{
    // INVALID_LINK takes the place of the number, so the book ends with no link, whichever one it
    // had.
    return setLink(cmd, INVALID_LINK);
}

} // namespace libraxis
