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
