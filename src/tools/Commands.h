#pragma once
// The commands of lxstool, each a function of its arguments that returns the
// exit status.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis::tools {

inline constexpr int exitOk = 0;
inline constexpr int exitFailed = 1;
inline constexpr int exitUsage = 2;

using Args = std::vector<std::string>;

struct Command {
    std::string_view name;
    std::string_view usage;   // arguments, for the help text
    std::string_view summary;
    std::function<int(const Args&)> run; // receives the arguments after the name
};

// Every command, sorted by name.
std::vector<Command> commands();

// Each family of commands registers itself from its own source file:
//   static const CommandRegistration registration{{"name", "ARGS", "summary", run}};
struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// Dispatches on the first argument.
int runCommand(const Args& args);

// Prints "error CODE: TEXT" for an error code and returns exitFailed.
int reportError(unsigned code);

// Prints a usage error for the command and returns exitUsage.
int usageError(const Command& command);

} // namespace libraxis::tools
