#pragma once
// The base of the change commands of a change-information file. Each command
// is one text line: a keyword of one to three words, then fields, each ended
// by "|".
//
// Every command class lists its fields once, in line order, in a static
// `fields(visitor, self)` template (see changes/CommandFields.h); reading and
// writing both walk that list, so the two can never disagree about order,
// conversions or the version a field first appears in. `display` gives the
// one-line description that logs and lists show. `applyTo` hands the command
// to the processor's effect of its class (CommandProcessor::apply), defined
// beside the class's line format.

#include "changes/commands/CommandResult.h"
#include "changes/commands/CommandTable.h"
#include "common/Constants.h"
#include "common/ObjectBlocks.h"
#include "text/TextScanner.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace libraxis {

class CommandProcessor;

// Format versions of the change-information file: a field marked with
// version N is present in files of version N and later.
inline constexpr unsigned LIF_ORIGINAL_VERSION = 1;
inline constexpr unsigned LIF_ADD_AFTER_VERSION = 2;
inline constexpr unsigned LIF_CATEGORY_VERSION = 3;
inline constexpr unsigned LIF_CATEGORY_COLORS = 4;
inline constexpr unsigned LIF_LAST_CHANGE_ID = 5;
inline constexpr unsigned LIF_SECURITY_LEVELS = 6;
inline constexpr unsigned LIF_PROGRAM_PARAMETERS = 7;
inline constexpr unsigned LIF_PROTECTED_COMPRESSED_FIELDS = 8;
inline constexpr unsigned LIF_EXTRACT_SINGLE = 9;

// The value of a text that holds only decimal digits; -1 for any other text,
// the empty one included. Values beyond the int range stop at its maximum.
int lifNumberOrInvalid(std::string_view text);

class LIFCommands {
public:
    LIFCommands() = default;
    LIFCommands(const LIFCommands&) = default;
    LIFCommands& operator=(const LIFCommands&) = default;
    virtual ~LIFCommands() = default;

    // A change file makes commands by the hundred thousand: they are placed
    // in blocks while a file is read (see common/ObjectBlocks.h).
    static void* operator new(std::size_t size) { return allocateInBlocks(size); }
    static void operator delete(void* object) noexcept { releaseFromBlocks(object); }

    // Reads the rest of one command line (its keyword is already consumed)
    // and returns 1, or 0 when the scanner failed before the end of its data.
    virtual int read(TextScanner& in, unsigned version);
    // Appends the whole line, keyword included, with its line end; returns 1.
    virtual int write(std::string& out) const;
    int write(std::ostream& out) const;
    virtual std::string display() const { return {}; }
    // Makes the command's change through the processor. A command of no
    // class of its own has none: "Unknown command".
    virtual CommandResult applyTo(CommandProcessor& processor) const;

    std::string_view GetCmdString() const { return lifCommandName(kind); }
    int getEntryNumber() const { return lifNumberOrInvalid(entryNumber); }

    std::string changeID;
    std::string requiredChangeID; // "" or "none": no condition; a leading "!": must not be installed
    std::string bookshelf;
    std::string title;
    std::string reason;
    std::string entryNumber;
    std::string level = "customer"; // read from the line, always written as "customer"
    std::string lastChangeID;
    ProtectionType protection = 0;
    std::int32_t compressed = 0;
    std::uint8_t kind = 0;
};

class AddCommands : public LIFCommands {
public:
    int getAddBeforeEntryNumber() const { return lifNumberOrInvalid(addBeforeEntryNumber); }

    std::string addBeforeEntryNumber; // entry, category ID or bookshelf number to insert before
};

class DeleteCommands : public LIFCommands {};
class EditCommands : public LIFCommands {};

// The change ID an entry receives from a command: its last change ID when it
// has one, otherwise its own.
inline const std::string& lastChangeIdOf(const LIFCommands& cmd)
{
    return cmd.lastChangeID.empty() ? cmd.changeID : cmd.lastChangeID;
}

// "`verb`bookshelf reason", the description of the commands on a whole
// bookshelf or on an entry by number.
inline std::string shelfDisplay(std::string_view verb, const LIFCommands& c)
{
    return std::string(verb) + c.bookshelf + " " + c.reason;
}

// The members every concrete command declares: its own reading, writing,
// description and effect over its field list. Spelled out per class so that
// each class reads on its own. The family's .cpp defines them: the field
// list and LIBRAXIS_LIF_FIELD_IO (changes/CommandFields.h), display(), and
// the effect with LIBRAXIS_LIF_EFFECT (changes/CommandProcessor.h).
#define LIBRAXIS_LIF_COMMAND(Class, Kind)                                     \
public:                                                                        \
    Class() { kind = Kind; }                                                   \
    int read(TextScanner& in, unsigned version) override;                      \
    int write(std::string& out) const override;                                \
    using LIFCommands::write;                                                  \
    std::string display() const override;                                      \
    CommandResult applyTo(CommandProcessor& processor) const override;         \
    template <typename Visitor, typename Self>                                 \
    static void fields(Visitor& v, Self& self)

} // namespace libraxis
