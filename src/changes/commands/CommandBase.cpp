/*
 * Supplies the fallback behaviour of a command without its own class, which reads nothing, writes
 * a bare line end and fails when applied, and the strict number parsing behind the entry-number
 * getters.
 */
#include "changes/commands/CommandBase.h"

#include <climits>

namespace libraxis {

int lifNumberOrInvalid(std::string_view text)
{
    if (text.empty())
        return -1;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        // Growth stops beyond INT_MAX, so long digit runs cannot overflow, yet later characters
        // are still checked: "99999999999x" gives -1.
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

CommandResult LIFCommands::applyTo(CommandProcessor&) const
{
    return failed("Unknown command");
}

} // namespace libraxis
