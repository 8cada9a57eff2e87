#pragma once
// What applying one change command came to: whether the change was made, and
// the message that says so (the command's display() text, or a text of its
// own) or gives the reason it was not.

#include <string>
#include <utility>

namespace libraxis {

struct CommandResult {
    bool applied = false;
    std::string message;
};

inline CommandResult succeeded(std::string message)
{
    return {true, std::move(message)};
}

inline CommandResult failed(std::string message)
{
    return {false, std::move(message)};
}

// `applied` (1 or 0, as the processor's shared operations report) with its message.
inline CommandResult outcome(int applied, std::string message)
{
    return {applied != 0, std::move(message)};
}

} // namespace libraxis
