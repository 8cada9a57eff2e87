// libraxis: the program. It refuses a second copy, runs the start-up
// sequence, then shows the main window or runs whatever start-up posted. The
// unattended and package modes (first argument N, C or P) need no display,
// nor do --help and --version. An error that escapes a run is reported: in a
// message box once the main window exists, otherwise on standard error; the
// status is then 1.

#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"
#include "app/PostedCommands.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "platform/ProgramLocation.h"
#include "platform/StopRequest.h"
#include "StopSignals.h"
#include "ui/Dialogs.h"
#include "ui/MainFrame.h"
#include "ui/ProgramIdentity.h"
#include "ui/QtTranslations.h"
#include "ui/SplashWindow.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifndef LIBRAXIS_VERSION
#define LIBRAXIS_VERSION "0.0.0"
#endif

namespace {

using namespace libraxis;

bool runsWithoutWindow(const std::vector<std::string>& arguments)
{
    const CommandLine line = parseCommandLine(arguments);
    return line.mode && !IsInteractiveMode(*line.mode);
}

std::string programPathOf(char** argv)
{
    return platform::programPath().empty() ? std::string(argv[0]) : platform::programPath();
}

// The fatal-error box: error icon, OK, over the main window.
void showFatalError(QWidget* owner, const std::string& message)
{
    if (SplashWindow* splash = SplashWindow::current())
        splash->close();
    QMessageBox box(QMessageBox::Critical, toQString(fatalErrorTitle()), toQString(fatalErrorText(message)),
                    QMessageBox::Ok, owner);
    box.exec();
}

// The interactive run: the main window over the installation. An error
// before the window exists goes to standard error, one after it to a message
// box; either way the status is 1.
int runWithWindow(int argc, char** argv, const std::vector<std::string>& arguments)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::cerr << "libraxis: the main window needs a display (DISPLAY or WAYLAND_DISPLAY). Start libraxis with "
                     "N, C or P to install without a window, or use lxstool.\n";
        return 2;
    }
    QApplication qtApp(argc, argv);
    presentProgramToDesktop(LIBRAXIS_VERSION);
    translateQtTexts(qtApp);
    const StopSignals stopSignals;
    std::unique_ptr<MainFrame> frame;
    const auto run = [&]() -> int {
        SingleInstance guard(windowTitle());
        if (!guard.claim())
            return 0; // the running copy was asked to come to the front
        frame = std::make_unique<MainFrame>();
        guard.onRaiseRequest([&frame] {
            frame->showNormal();
            frame->raise();
            frame->activateWindow();
        });
        switch (runStartup(frame->application(), *frame, programPathOf(argv), arguments)) {
        case StartupOutcome::End:
            return 0;
        case StartupOutcome::Failed:
            return 1;
        case StartupOutcome::Interactive:
            frame->setInitialBookshelf();
            if (stopSignals.requested())
                return 0; // asked to stop while start-up showed its windows
            frame->QMainWindow::show();
            return qtApp.exec();
        default:
            return runPostedCommands(frame->application()).allDone ? 0 : 1;
        }
    };
    try {
        return run();
    } catch (const std::exception& error) {
        if (!frame)
            std::cerr << fatalErrorText(error.what()) << '\n';
        else
            showFatalError(frame.get(), error.what());
    } catch (...) {
        if (!frame)
            std::cerr << fatalErrorText("an error of an unknown kind") << '\n';
        else
            showFatalError(frame.get(), "an error of an unknown kind");
    }
    return 1;
}

// The run without a window (N, C, P): its status, 1 also for an error that escapes it.
int runWithoutWindow(int argc, char** argv, const std::vector<std::string>& arguments)
{
    QCoreApplication qtApp(argc, argv);
    return runReportingFatalErrors(
        [&]() -> int {
            SingleInstance guard(windowTitle());
            if (!guard.claim())
                return 0; // the running copy was asked to come to the front
            NonInteractiveUserInterface ui(std::cerr);
            // A stop request ends an installation at its next checkpoint.
            const platform::StopOnSignals stopOnSignals;
            Application app(ui);
            StartupWindow noWindow;
            switch (runStartup(app, noWindow, programPathOf(argv), arguments)) {
            case StartupOutcome::End:
                return 0;
            case StartupOutcome::Failed:
                return 1;
            case StartupOutcome::Interactive:
                return 2;
            default:
                return runPostedCommands(app).allDone ? 0 : 1;
            }
        },
        std::cerr);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<InformationOption> option = informationOption(arguments)) {
        switch (*option) {
        case InformationOption::help: std::cout << commandLineHelp(); break;
        case InformationOption::version: std::cout << versionText(LIBRAXIS_VERSION); break;
        case InformationOption::manual: std::cout << manPageSource(commandLineManual(), LIBRAXIS_VERSION); break;
        }
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    if (!runsWithoutWindow(arguments))
        return runWithWindow(argc, argv, arguments);
    return runWithoutWindow(argc, argv, arguments);
}
