#include "tools/Installation.h"

#include "platform/Environment.h"
#include "platform/ProgramLocation.h"
#include "tools/Commands.h"

namespace libraxis::tools {

Installation::Installation() : app(ui) { app.paths.setDefaultPaths(platform::programPath()); }

std::unique_ptr<Installation> openInstallation(std::string_view command, int& status)
{
    if (platform::environmentValue("LIBRAXIS_HOME").value_or("").empty()) {
        std::cerr << "lxstool " << command << ": LIBRAXIS_HOME must name the installation\n";
        status = exitUsage;
        return nullptr;
    }
    auto installation = std::make_unique<Installation>();
    if (const ErrorCodes loaded = installation->app.loadIniFile(installation->mode); IsError(loaded)) {
        status = reportError(loaded);
        return nullptr;
    }
    return installation;
}

} // namespace libraxis::tools
