/*
 * Gives the display names of the change commands, a strict number parser, and the base class's
 * plain reading and writing, in which a command is nothing but a line end.
 */
#include "changes/LIFCommands.h"

#include <array>
#include <climits>

namespace libraxis {

// Kinds from 44 upwards get the same text as the unnamed ones, so a kind taken from a damaged file
// cannot index past the table.
std::string_view lifCommandName(unsigned kind)
{
    static constexpr std::string_view unknown = "*** Unknown ***";
    // Indexed by kind; kinds 13 and 14 have no name of their own.
    static constexpr std::array<std::string_view, 44> names{
        unknown,
        "Comment",
        "Add Book",
        "Add Shelf",
        "Add ExtractSingle",
        "Add ExtractGroup",
        "Add Group",
        "Add Link",
        "Add Program",
        "Add Category",
        "Add Search Index",
        "Delete Book",
        "Delete Shelf",
        unknown,
        unknown,
        "Delete Group",
        "Delete Link",
        "Delete Program",
        "Delete INIEntry",
        "Delete File",
        "Delete Entry",
        "Delete Category",
        "Delete Search Index",
        "Delete Change ID",
        "Edit Entry",
        "Edit INIIndex",
        "Edit Header",
        "Edit CopyEntry",
        "File Rename",
        "File Copy",
        "Replace Book",
        "Replace Shelf",
        "Replace ExtractSingle",
        "Replace ExtractGroup",
        "Replace Group",
        "Replace Link",
        "Replace Program",
        "Replace Category",
        "Search Add Entry",
        "Search Add Strings",
        "Search Add Keys",
        "Search Delete Strings",
        "Search Delete Keys",
        "Set Site ID",
    };
    return kind < names.size() ? names[kind] : unknown;
}

// Returns -1 for empty text or any character that is not a digit, signs and blanks included, so a
// valid result is never negative.
int lifNumberOrInvalid(std::string_view text)
{
    if (text.empty())
        return -1;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        // Stops adding digits once past INT_MAX but goes on checking them: "99999999999" stops at
        // 9999999999 and gives 2147483647, while "9999999999x" still gives -1.
        if (value <= INT_MAX)
            value = value * 10 + (c - '0');
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int LIFCommands::read(TextScanner&, unsigned)
{
    return 1;
}

int LIFCommands::write(std::string& out) const
{
    out += endOfLine;
    return 1;
}

int LIFCommands::write(std::ostream& out) const
{
    std::string line;
    write(line);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    return 1;
}

} // namespace libraxis
