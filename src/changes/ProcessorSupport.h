#pragma once
// Small helpers the operations of the command processor share.

#include "changes/LIFCommands.h"

#include <string>

namespace libraxis {

// The change ID an entry receives from a command: its last change ID when it
// has one, otherwise its own.
inline const std::string& lastChangeIdOf(const LIFCommands& cmd)
{
    return cmd.lastChangeID.empty() ? cmd.changeID : cmd.lastChangeID;
}

// The command as the class its operation needs; null, with the message
// "Unknown command", when it is of another kind.
template <typename Kind>
Kind* commandAs(LIFCommands* cmd, std::string& message)
{
    auto* typed = dynamic_cast<Kind*>(cmd);
    if (!typed)
        message = "Unknown command";
    return typed;
}

inline std::string numberText(long long number)
{
    return std::to_string(number);
}

// "`prefix`"`name`"`suffix`", the form of the literal messages about named things.
inline std::string quotedMessage(const char* prefix, const std::string& name, const char* suffix)
{
    return std::string(prefix) + '"' + name + '"' + suffix;
}

} // namespace libraxis
