// libraxis: the program. It refuses a second copy, runs the start-up
// sequence, then shows the main window or runs whatever start-up posted. The
// unattended and package modes (first argument N, C or P) need no display.

#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"
#include "app/PostedCommands.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "platform/ProgramLocation.h"
#include "StopSignals.h"
#include "ui/Dialogs.h"
#include "ui/MainFrame.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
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

std::string programPathOf(char** argv)
{
    return platform::programPath().empty() ? std::string(argv[0]) : platform::programPath();
}

// The interactive run: the main window over the installation.
int runWithWindow(int argc, char** argv, const std::vector<std::string>& arguments)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::cerr << "libraxis: the main window needs a display (DISPLAY or WAYLAND_DISPLAY). Start libraxis with "
                     "N, C or P to install without a window, or use lxstool.\n";
        return 2;
    }
    QApplication qtApp(argc, argv);
    const StopSignals stopSignals;
    SingleInstance guard(windowTitle());
    if (!guard.claim())
        return 0; // the running copy was asked to come to the front
    try {
        MainFrame frame;
        guard.onRaiseRequest([&frame] {
            frame.showNormal();
            frame.raise();
            frame.activateWindow();
        });
        switch (runStartup(frame.application(), frame, programPathOf(argv), arguments)) {
        case StartupOutcome::End:
            return 0;
        case StartupOutcome::Interactive:
            frame.setInitialBookshelf();
            if (stopSignals.requested())
                return 0; // asked to stop while start-up showed its windows
            frame.QMainWindow::show();
            return qtApp.exec();
        default:
            return runPostedCommands(frame.application()).allDone ? 0 : 1;
        }
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, toQString(messageBoxTitle()), toQString(error.what()));
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!runsWithoutWindow(arguments))
        return runWithWindow(argc, argv, arguments);

    QCoreApplication qtApp(argc, argv);
    SingleInstance guard(windowTitle());
    if (!guard.claim())
        return 0; // the running copy was asked to come to the front

    NonInteractiveUserInterface ui(std::cerr);
    Application app(ui);
    StartupWindow noWindow;
    switch (runStartup(app, noWindow, programPathOf(argv), arguments)) {
    case StartupOutcome::End:
        return 0;
    case StartupOutcome::Interactive:
        return 2;
    default:
        return runPosted(app);
    }
}
