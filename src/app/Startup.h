#pragma once
// The start-up sequence of a run: the command line, the mode, the settings
// and passwords, and what the run does next (show the window, install a
// release, apply a package list, or end). The windows take part through
// StartupWindow; a run without a window uses the null one.

#include "common/TextId.h"
#include "app/CommandId.h"
#include "common/CommandLineManual.h"
#include "common/Constants.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

class Application;

// The first letter of the first argument picks the mode; C, N and P take an
// install password, P first a package update list file.
struct CommandLine {
    std::optional<Mode> mode; // nothing: the settings file's mode stays
    bool recordCDLabel = false;
    bool installPasswordGiven = false;
    std::string installPassword;
    std::string packageListFile;
    bool missingPackageList = false; // P without its list file
    // "--wait SECONDS", anywhere: how long a change waits for another writer.
    std::optional<std::chrono::seconds> lockWait;
    std::string badLockWait; // the value of a "--wait" that is not a number of seconds
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Commands posted to the main window at the end of start-up.
inline constexpr unsigned long installReleaseCommand = commandNumber(CommandId::installRelease);
inline constexpr unsigned long packageUpdateCommand = commandNumber(CommandId::packageUpdate);

enum class StartupOutcome {
    End,            // start-up stopped; the program ends
    Failed,         // start-up could not do what it was asked (a run without a window ends with status 1)
    Interactive,    // the window shows the initial bookshelf
    InstallRelease, // the command installRelease is posted
    UpdatePackages, // the command packageUpdate is posted
};

// What the main window does during start-up; nothing in a run without one.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    virtual void show(bool /*visible*/) {}
    virtual void showSplash(const std::string& /*firstLine*/, const std::string& /*secondLine*/,
                            const std::string& /*bitmapPath*/, int /*seconds*/) {}
    virtual void setFocus() {}
    virtual void attachHelp(TextId /*helpLibrariesText*/) {}
    virtual void setInitialState() {}
};

// The text ids of the splash's first line and the help libraries of a mode.
TextId splashTextId(Mode mode);
TextId helpLibrariesTextId(Mode mode);

// The installed version and release (ReleaseInstaller::getVersionInfo and
// getReleaseInfo) joined by `separator`: the splash's second line (three
// blanks) and the About window's version lines (a line break).
std::string installedVersionAndRelease(Application& app, std::string_view separator);
std::string splashSecondLine(Application& app);

// A fatal error: the box's title (text 10277), and its text, which a run
// without a window prints instead: text 10276 with the program's name, a line
// break, text 10297 and the error's own message.
std::string fatalErrorTitle();
std::string fatalErrorText(std::string_view message);
// Runs `run` and gives its status; an error that escapes it is printed to
// `err` (fatalErrorText and a line break) and gives status 1.
int runReportingFatalErrors(const std::function<int()>& run, std::ostream& err);

// What `libraxis --help` prints: the command line and the environment variables.
std::string commandLineHelp();
// The manual that --help and the man page (--man) show.
ManualPage commandLineManual();
// What `libraxis --version` prints: the program's name and `version`.
std::string versionText(std::string_view version);
// The options taken before the mode letter; nothing for any other argument.
enum class InformationOption { help, version, manual };
std::optional<InformationOption> informationOption(const std::vector<std::string>& arguments);

// The title a running copy is found by: the program name and " Documentation Manager".
std::string windowTitle();

// Runs the start-up steps on `app` with the program's arguments (without the
// program name). `programPath` is the running program's full path.
StartupOutcome runStartup(Application& app, StartupWindow& window, const std::string& programPath,
                          const std::vector<std::string>& arguments);

} // namespace libraxis
