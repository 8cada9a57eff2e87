/*
 * Holds the data of the three link commands: the base classes supply the book's entry number, and
 * LinkedEntry adds the entry it points to.
 */
#pragma once
// The commands on the link of a book to another entry.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

struct LinkedEntry {
    int getLinkEntryNumber() const { return lifNumberOrInvalid(linkEntryNumber); }
    // Kept as text, as on the line; getLinkEntryNumber converts it at each call.
    std::string linkEntryNumber;
};

// Links.
class AddLinkCmd final : public AddCommands, public LinkedEntry {
    LIBRAXIS_LIF_COMMAND(AddLinkCmd, LIF_ADD_LINK);
    SecurityLevel securityLevel = SecurityLevel::ga;
};
class ReplaceLinkCmd final : public LIFCommands, public LinkedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceLinkCmd, LIF_REPLACE_LINK);
    SecurityLevel securityLevel = SecurityLevel::ga;
};
class DeleteLinkCmd final : public DeleteCommands, public LinkedEntry {
    LIBRAXIS_LIF_COMMAND(DeleteLinkCmd, LIF_DELETE_LINK);
};

} // namespace libraxis
