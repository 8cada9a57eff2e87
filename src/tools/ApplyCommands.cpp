// lxstool apply [--preliminary] CHANGEFILE: apply one change file to the
// installation that LIBRAXIS_HOME names, as a release (final) run or, with
// --preliminary, as a package run. The update log goes to the data directory
// (its name is the change file's release ID + ".log"); the run's counters are
// printed at the end, one "name count" line each. Exit status 0 when the run
// succeeded, 1 otherwise.

#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"
#include "changes/ChangeFileRun.h"
#include "changes/CommandProcessor.h"
#include "common/Macros.h"
#include "platform/FileSystem.h"
#include "tools/Commands.h"
#include "tools/Installation.h"

#include <iostream>
#include <sstream>

namespace libraxis::tools {
namespace {

int applyCommand(const Args& args);

const Command apply{"apply", "[--preliminary] CHANGEFILE",
                    "apply a change file to the installation of LIBRAXIS_HOME and write its update log", applyCommand};
const CommandRegistration registration{apply};

int reportPathError(ErrorCodes code, const std::string& path)
{
    std::cerr << "error " << code << ": " << replace(ErrorAsString(code), "%s", path) << '\n';
    return exitFailed;
}

int applyCommand(const Args& args)
{
    const bool preliminary = args.size() == 2 && args[0] == "--preliminary";
    if (args.size() != 1 && !preliminary)
        return usageError(apply);
    if (args.back().empty() || args.back().front() == '-')
        return usageError(apply);
    const std::string& changeFile = args.back();
    int status = exitOk;
    const std::unique_ptr<Installation> installation = openInstallation("apply", status);
    if (!installation)
        return status;
    NonInteractiveUserInterface& ui = installation->ui;
    Application& app = installation->app;
    app.access.setMode(preliminary ? Mode::package : Mode::unattended, ui, app.modeView());
    app.access.setProcessingMode(preliminary ? AccessControl::PackageProcessing : AccessControl::ReleaseProcessing);

    const std::string vidPath = app.getVidFileName();
    if (const ErrorCodes read = app.vid.read(vidPath); read == FileNotFound) {
        if (const ErrorCodes written = app.vid.write(vidPath); IsError(written))
            return reportPathError(written, vidPath);
    } else if (IsError(read)) {
        return reportPathError(read, vidPath);
    }

    ChangeInfoMgr changes;
    if (const ErrorCodes read = changes.read(changeFile); IsError(read))
        return reportPathError(read, changeFile);

    CommandProcessor processor(app);
    ChangeFileRun run(processor);
    ChangeRunCounters counters;
    std::ostringstream log;
    const int result = run.processPackage(changes, changeFile, app.vid, counters, log, preliminary ? 0 : 1);

    const std::string logPath = app.paths.nativePath(updateLogFileName(app.paths.getDataPath(), changes.releaseID));
    const bool logWritten = platform::fileSystem().writeFileAtomically(logPath, log.str()) == 0;
    if (!logWritten)
        std::cerr << "lxstool apply: the update log " << logPath << " could not be written\n";

    std::cout << "commands " << counters.commandCount << '\n'
              << "skipped " << counters.skippedCount << '\n'
              << "rejected " << counters.rejectedCount << '\n'
              << "failed " << counters.failedCount << '\n'
              << "applied " << counters.appliedCount << '\n';
    if (processor.damagedShelfRefusals() != 0) {
        std::cerr << "error " << LbsTagError << ": " << processor.damagedShelfRefusals()
                  << " command(s) not applied: a bookshelf data file is damaged (see the update log " << logPath
                  << ")\n";
        return exitFailed;
    }
    return result == 1 && logWritten ? exitOk : exitFailed;
}

} // namespace
} // namespace libraxis::tools
