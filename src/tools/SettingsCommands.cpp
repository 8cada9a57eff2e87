// lxstool settings normalize: read a whole settings file (header lines and
// library section) and write it back in the current format.

#include "app/AccessControl.h"
#include "app/SettingsFile.h"
#include "common/FileSizeLimits.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "tools/Commands.h"

#include <iostream>

namespace libraxis::tools {
namespace {

int settingsCommand(const Args& args)
{
    if (args.size() != 3 || args[0] != "normalize")
        return usageError({"settings", "normalize IN OUT", "", nullptr});
    std::string text;
    const std::string in = platform::toNativePath(args[1]);
    if (in.empty() || platform::readWholeFile(in, text, fileSizeLimit::settings) != 0)
        return reportError(IniSignatureError);
    SettingsFile settings;
    BookshelfManager library;
    Mode mode = Mode::user;
    const ErrorCodes result = settings.read(text, mode, library);
    if (settings.damage.isDamaged()) {
        // The output would lack every category and bookshelf after the damaged line.
        settings.damage.path = args[1];
        const ErrorCodes code = IsError(result) ? result : IniUnusedError;
        std::cerr << "error " << code << ": " << damageMessage(settings.damage) << '\n';
        return exitFailed;
    }
    if (IsError(result))
        return reportError(result);
    const std::string out = settings.write(library, AccessControl::getModeAsString(settings.settingsMode));
    const std::string target = platform::toNativePath(args[2]);
    if (target.empty() || platform::fileSystem().writeFileAtomically(target, out) != 0)
        return reportError(IniWriteError);
    return exitOk;
}

const CommandRegistration registration{
    {"settings", "normalize IN OUT", "rewrite a settings file in the current format", settingsCommand}};

} // namespace
} // namespace libraxis::tools
