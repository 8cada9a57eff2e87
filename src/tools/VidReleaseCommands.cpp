// lxstool vid normalize IN OUT, lxstool release normalize IN OUT: read an
// identity file or a release description file and write it back in the
// current layout. A file already in the current layout comes out unchanged.

#include "tools/Commands.h"

#include "common/ErrorCodes.h"
#include "common/Macros.h"
#include "release/ReleaseFile.h"
#include "release/VidFile.h"

#include <iostream>

namespace libraxis::tools {
namespace {

// As reportError, with the file's path in the "file not found" text.
int reportFileError(ErrorCodes code, const std::string& path)
{
    if (code != FileNotFound)
        return reportError(code);
    std::cerr << "error " << code << ": " << replace(ErrorAsString(code), "%s", path) << '\n';
    return exitFailed;
}

template <typename File>
int normalize(const Command& command, const Args& args)
{
    if (args.size() != 3 || args[0] != "normalize")
        return usageError(command);
    File file;
    if (const ErrorCodes code = file.read(args[1]); IsError(code))
        return reportFileError(code, args[1]);
    if (const ErrorCodes code = file.write(args[2]); IsError(code))
        return reportFileError(code, args[2]);
    return exitOk;
}

int vidCommand(const Args& args);
int releaseCommand(const Args& args);

const Command vid{"vid", "normalize IN OUT", "read an identity file (.vid) and write it as OUT, version 5", vidCommand};
const Command release{"release", "normalize IN OUT",
                      "read a release description file and write it as OUT, version 9", releaseCommand};

int vidCommand(const Args& args) { return normalize<VidFile>(vid, args); }
int releaseCommand(const Args& args) { return normalize<ReleaseFile>(release, args); }

const CommandRegistration vidRegistration{vid};
const CommandRegistration releaseRegistration{release};

} // namespace
} // namespace libraxis::tools
