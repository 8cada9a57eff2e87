#include "app/Startup.h"

#include "common/Branding.h"
#include "text/CaseInsensitive.h"

namespace libraxis {

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    if (arguments.empty())
        return line;
    auto argument = [&arguments](std::size_t i) { return i < arguments.size() ? arguments[i] : std::string(); };
    const char letter = arguments[0].empty() ? '\0' : toUpperAscii(arguments[0][0]);
    switch (letter) {
    case 'A': line.mode = Mode::admin; break;
    case 'D': line.mode = Mode::distributor; break;
    case 'I': line.mode = Mode::internal; break;
    case 'L': line.mode = Mode::lite; break;
    case 'M': line.mode = Mode::maint; break;
    case 'S': line.mode = Mode::service; break;
    case 'U': line.mode = Mode::user; break;
    case 'C':
        line.recordCDLabel = true;
        [[fallthrough]];
    case 'N':
        line.mode = Mode::unattended;
        line.installPasswordGiven = true;
        line.installPassword = argument(1);
        break;
    case 'P':
        if (arguments.size() < 2) {
            line.missingPackageList = true;
            line.mode = Mode::user;
            break;
        }
        line.mode = Mode::package;
        line.packageListFile = arguments[1];
        line.installPasswordGiven = true;
        line.installPassword = argument(2);
        break;
    default:
        break;
    }
    return line;
}

unsigned long splashTextId(Mode mode)
{
    switch (mode) {
    case Mode::admin: return 10252;
    case Mode::distributor: return 10353;
    case Mode::internal: return 10358;
    case Mode::service: return 10240;
    case Mode::maint: return 10241;
    default: return 10239;
    }
}

unsigned long helpLibrariesTextId(Mode mode)
{
    switch (mode) {
    case Mode::admin: return 10257;
    case Mode::lite: return 10300;
    case Mode::distributor: return 10337;
    case Mode::internal: return 10350;
    case Mode::service: return 10256;
    case Mode::maint: return 10255;
    default: return 10244;
    }
}

std::string windowTitle()
{
    return std::string(PROGRAMNAME()) + " Documentation Manager";
}

} // namespace libraxis
