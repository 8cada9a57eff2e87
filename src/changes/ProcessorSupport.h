#pragma once
// Small helpers the effects of the change commands share.

#include <string>

namespace libraxis {

// "`prefix`"`name`"`suffix`", the form of the literal messages about named things.
inline std::string quotedMessage(const char* prefix, const std::string& name, const char* suffix)
{
    return std::string(prefix) + '"' + name + '"' + suffix;
}

} // namespace libraxis
