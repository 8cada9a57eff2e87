// lxstool lif: print a change-information file, or rewrite it in the current format.

#include "changes/ChangeInfoMgr.h"
#include "tools/Commands.h"

#include <iostream>

namespace libraxis::tools {
namespace {

// Declared ahead so that the registration can store it before its definition.
int lifCommand(const Args& args);

const CommandRegistration registration{
    {"lif", "dump FILE | normalize IN OUT",
     "print a change-information file, or rewrite it in the current format", lifCommand}};

int lifCommand(const Args& args)
{
    // Used only for the usage message, so run stays empty. The second "lif" is deliberate in this
    // text: usageError puts the command name only before the first form, which prints "lif dump
    // FILE | lif normalize IN OUT".
    const Command usage{"lif", "dump FILE | lif normalize IN OUT", "", nullptr};
    if (args.size() == 2 && args[0] == "dump") {
        ChangeInfoMgr changes;
        if (const ErrorCodes result = changes.read(args[1]); IsError(result))
            return reportError(result);
        changes.dump(std::cout);
        return exitOk;
    }
    // The count includes the subcommand word, so IN is args[1] and OUT is args[2].
    if (args.size() == 3 && args[0] == "normalize") {
        ChangeInfoMgr changes;
        if (const ErrorCodes result = changes.normalizeFile(args[1], args[2]); IsError(result))
            return reportError(result);
        return exitOk;
    }
    return usageError(usage);
}

} // namespace
} // namespace libraxis::tools
