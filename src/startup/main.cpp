// libraxis: the program. It refuses a second copy, runs the start-up
// sequence and then whatever start-up posted. The unattended and package
// modes (first argument N, C or P) need no display.

#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"
#include "app/PostedCommands.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "platform/ProgramLocation.h"

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace libraxis;

bool runsWithoutWindow(const std::vector<std::string>& arguments)
{
    const CommandLine line = parseCommandLine(arguments);
    return line.mode && !IsInteractiveMode(*line.mode);
}

// Runs the commands start-up posted: 0 when everything they were asked to
// install was installed, 1 otherwise.
int runPosted(Application& app)
{
    return runPostedCommands(app).allDone ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qtApp(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    SingleInstance guard(windowTitle());
    if (!guard.claim())
        return 0; // the running copy was asked to come to the front

    if (!runsWithoutWindow(arguments)) {
        std::cerr << "libraxis: the main window is not part of this build yet. Start libraxis with N, C or P "
                     "to install without a window, or use lxstool.\n";
        return 2;
    }

    NonInteractiveUserInterface ui(std::cerr);
    Application app(ui);
    StartupWindow noWindow;
    const std::string programPath = platform::programPath().empty() ? std::string(argv[0]) : platform::programPath();
    switch (runStartup(app, noWindow, programPath, arguments)) {
    case StartupOutcome::End:
        return 0;
    case StartupOutcome::Interactive:
        return 2;
    default:
        return runPosted(app);
    }
}
