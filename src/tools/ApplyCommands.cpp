// lxstool apply [--preliminary] CHANGEFILE: apply one change file to the
// installation that LIBRAXIS_HOME names, as a release (final) run or, with
// --preliminary, as a package run. The update log goes to the data directory
// (its name is the change file's release ID + ".log"); the run's counters are
// printed at the end, one "name count" line each. Exit status 0 when the run
// succeeded; 1 otherwise, with an "error CODE: TEXT" line on standard error
// (707 when the run itself failed: the update log says why). When the
// installation checks signatures, the change file is checked against
// "<CHANGEFILE>.lxsig" before anything is changed, and a release run of a
// change file whose release is installed or older than an installed one is
// refused under require (error 504) and applied with a warning under warn.

#include "common/TextId.h"
#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"
#include "app/SignatureSettings.h"
#include "installation/SignatureCheck.h"
#include "changes/ChangeFileRun.h"
#include "changes/CommandProcessor.h"
#include "changes/InstallationRun.h"
#include "common/Macros.h"
#include "platform/FileSystem.h"
#include "platform/PathNames.h"
#include "platform/StopRequest.h"
#include "tools/Commands.h"
#include "tools/Installation.h"

#include <iostream>
#include <sstream>
#include <vector>

namespace libraxis::tools {
namespace {

int applyCommand(const Args& args);

const Command apply{"apply", "[--wait SECONDS] [--preliminary] CHANGEFILE",
                    "apply a change file to the installation of LIBRAXIS_HOME and write its update log", applyCommand};
const CommandRegistration registration{apply};

// A run that did not succeed has no error code of a file; it is reported with
// the code whose text says that the change file could not be processed.
constexpr ErrorCodes runNotCompleted = LcpUnusedError;

int reportPathError(ErrorCodes code, const std::string& path)
{
    std::cerr << "error " << code << ": " << replace(ErrorAsString(code), "%s", path) << '\n';
    return exitFailed;
}

std::string absoluteChangeFile(const std::string& path)
{
    const std::string absolute = platform::absolutePath(path);
    return absolute.empty() ? path : absolute;
}

struct ApplyOutcome {
    int result = 0;
    bool logWritten = false;
    std::string logPath;
    int damagedShelfRefusals = 0; // commands refused because a bookshelf data file is damaged
    ChangeRunCounters counters;
};

// Runs one change file and writes its update log.
ApplyOutcome applyChangeFile(Application& app, ChangeInfoMgr& changes, const std::string& changeFile, bool preliminary,
                             const std::vector<std::string>& signatureWarnings = {})
{
    InstallationInProgress inProgress(app.installationRecordPath(),
                                      {InstallationRecord::Kind::ChangeFile, absoluteChangeFile(changeFile),
                                       !preliminary, {}});
    CommandProcessor processor(app.changeContext());
    ChangeFileRun run(processor);
    ApplyOutcome outcome;
    std::ostringstream log;
    outcome.result = run.processPackage(changes, changeFile, app.vid(), outcome.counters, log, preliminary ? 0 : 1);
    if (!run.stoppedBySaves())
        inProgress.ended();
    for (const std::string& warning : signatureWarnings)
        if (!warning.empty())
            log << SignatureCheck::logLine(warning);
    const std::string logPath = app.paths().nativePath(updateLogFileName(app.paths().getDataPath(), changes.releaseID));
    outcome.logWritten = platform::fileSystem().writeFileAtomically(logPath, log.str()) == 0;
    outcome.logPath = logPath;
    outcome.damagedShelfRefusals = processor.damagedShelfRefusals();
    if (!outcome.logWritten)
        std::cerr << "lxstool apply: the update log " << logPath << " could not be written\n";
    return outcome;
}

// An installation that was stopped is carried on before anything else: a
// change file is applied again (what it had done is recognised); a release
// or package installation is left to the program that ran it.
bool carryOnStoppedInstallation(Application& app, const std::string& changeFile, bool preliminary)
{
    const InstallationRecord stopped = *app.interruptedInstallation();
    const bool sameRun = stopped.kind == InstallationRecord::Kind::ChangeFile &&
                         stopped.source == absoluteChangeFile(changeFile) && stopped.final == !preliminary;
    const bool canCarryOn = stopped.kind == InstallationRecord::Kind::ChangeFile && !stopped.source.empty();
    std::cerr << "lxstool apply: "
              << formatMessage(canCarryOn ? TextId::InterruptedInstallationCarriedOn : TextId::InterruptedInstallationToRunAgain, stopped.describe(), stopped.started) << '\n';
    if (sameRun)
        return true; // the run that follows carries it on
    bool carriedOn = true;
    if (canCarryOn) {
        ChangeInfoMgr changes;
        if (const ErrorCodes read = changes.read(stopped.source); IsError(read)) {
            reportPathError(read, stopped.source);
            carriedOn = false;
        } else {
            const ApplyOutcome outcome = applyChangeFile(app, changes, stopped.source, !stopped.final);
            carriedOn = outcome.result == 1 && outcome.logWritten;
        }
    }
    app.forgetInterruptedInstallation(); // the requested run is a run of its own
    return carriedOn;
}

int applyCommand(const Args& arguments)
{
    Args args = arguments;
    std::chrono::seconds wait = defaultLockWait;
    if (!takeWaitOption(args, wait))
        return usageError(apply);
    const bool preliminary = args.size() == 2 && args[0] == "--preliminary";
    if (args.size() != 1 && !preliminary)
        return usageError(apply);
    if (args.back().empty() || args.back().front() == '-')
        return usageError(apply);
    const std::string& changeFile = args.back();
    int status = exitOk;
    const std::unique_ptr<Installation> installation =
        openInstallationForChange("apply", "apply " + absoluteChangeFile(changeFile), wait, status);
    if (!installation)
        return status;
    NonInteractiveUserInterface& ui = installation->ui;
    Application& app = installation->app;
    app.access().setMode(preliminary ? Mode::package : Mode::unattended, ui, app.notifier());
    app.access().setProcessingMode(preliminary ? AccessControl::PackageProcessing : AccessControl::ReleaseProcessing);

    // Checked before anything changes (a missing identity file is written below).
    const SignatureCheck signatures = signatureCheckOf(app.settings());
    const std::string changeFileName = SignatureCheck::changeFileName(changeFile);
    const SignatureVerdict signature = signatures.check(changeFile, changeFileName, ui);
    if (!signature.proceed)
        return exitFailed;

    const std::string vidPath = app.getVidFileName();
    if (const ErrorCodes read = app.vid().read(vidPath); read == FileNotFound) {
        if (const ErrorCodes written = app.vid().write(vidPath); IsError(written))
            return reportPathError(written, vidPath);
    } else if (IsError(read)) {
        return reportPathError(read, vidPath);
    }

    ChangeInfoMgr changes;
    if (const ErrorCodes read = changes.read(changeFile); IsError(read))
        return reportPathError(read, changeFile);

    // A release run of a signed change file that was made for an earlier
    // release would undo what later releases did; a package run's change
    // file names its package, which the installed releases do not order.
    SignatureVerdict releaseOrder;
    if (!preliminary)
        releaseOrder = signatures.checkReleaseOrder(app.vid(), changes.releaseID, changeFileName, ui);
    if (!releaseOrder.proceed) {
        std::cerr << "error " << LifReleaseNotNewer << ": " << releaseOrder.refusal << '\n';
        return exitFailed;
    }

    // A stop request (SIGTERM, SIGHUP, Ctrl+C) ends the run at its next checkpoint.
    const platform::StopOnSignals stopOnSignals;
    bool carriedOn = true;
    if (app.interruptedInstallation())
        carriedOn = carryOnStoppedInstallation(app, changeFile, preliminary);
    const ApplyOutcome outcome =
        applyChangeFile(app, changes, changeFile, preliminary, {signature.warning, releaseOrder.warning});
    app.forgetInterruptedInstallation();

    const ChangeRunCounters& counters = outcome.counters;
    std::cout << "commands " << counters.commandCount << '\n'
              << "skipped " << counters.skippedCount << '\n'
              << "rejected " << counters.rejectedCount << '\n'
              << "failed " << counters.failedCount << '\n'
              << "applied " << counters.appliedCount << '\n';
    if (outcome.damagedShelfRefusals != 0) {
        std::cerr << "error " << LbsTagError << ": " << outcome.damagedShelfRefusals
                  << " command(s) not applied: a bookshelf data file is damaged (see the update log " << outcome.logPath
                  << ")\n";
        return exitFailed;
    }
    if (!outcome.logWritten || outcome.result != 1 || !carriedOn)
        return reportError(runNotCompleted); // the update log says which command failed and why
    return exitOk;
}

} // namespace
} // namespace libraxis::tools
