/*
 * Turns the program's arguments into a CommandLine and builds the texts that start-up shows or
 * prints. parseCommandLine takes the --wait pairs out first and reads the mode from what is left;
 * runStartup acts on the result and picks the splash and help texts by the mode. The help text is
 * made from the same ManualPage as the man page, so both say the same. Fatal errors are worded in
 * one place, for the printed form as well.
 */
#include "app/Startup.h"

#include "common/Branding.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "text/CaseInsensitive.h"

#include <charconv>
#include <exception>
#include <ostream>

namespace libraxis {

CommandLine parseCommandLine(const std::vector<std::string>& allArguments)
{
    CommandLine line;
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < allArguments.size(); ++i) {
        // A --wait that comes last has no value and is kept as an ordinary argument; standing
        // alone it picks no mode, because '-' matches no case below.
        if (allArguments[i] != "--wait" || i + 1 >= allArguments.size()) {
            arguments.push_back(allArguments[i]);
            continue;
        }
        // The increment steps over the value as well, so --wait 30 N pw leaves just N and pw for
        // the mode.
        const std::string& value = allArguments[++i];
        long long seconds = -1;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // from_chars stops at the first character that does not fit, so the end must be reached
        // too: "30" gives 30 seconds, while "30s", "-5", an empty value and a number too large for
        // long long go to badLockWait. With several pairs the last good value wins, and a bad one
        // does not clear it.
        if (!value.empty() && error == std::errc() && end == value.data() + value.size() && seconds >= 0)
            line.lockWait = std::chrono::seconds(seconds);
        else
            line.badLockWait = value;
    }
    if (arguments.empty())
        return line;
    // Past the end this gives an empty string, so N alone yields an empty install password with
    // installPasswordGiven still set.
    auto argument = [&arguments](std::size_t i) { return i < arguments.size() ? arguments[i] : std::string(); };
    // A path (as a file manager passes an opened file) names no mode.
    const bool isPath = arguments[0].find('/') != std::string::npos;
    // Just the first character counts: "n" and "N" both choose unattended. An empty argument or a
    // path becomes '\0', which matches no case and leaves the mode unset, so the settings file's
    // mode stays.
    const char letter = arguments[0].empty() || isPath ? '\0' : toUpperAscii(arguments[0][0]);
    switch (letter) {
    case 'A': line.mode = Mode::admin; break;
    case 'D': line.mode = Mode::distributor; break;
    case 'I': line.mode = Mode::internal; break;
    case 'L': line.mode = Mode::lite; break;
    case 'M': line.mode = Mode::maint; break;
    case 'S': line.mode = Mode::service; break;
    case 'U': line.mode = Mode::user; break;
    // C differs from N by the label flag alone; falling through gives it the same mode and
    // password handling.
    case 'C':
        line.recordCDLabel = true;
        [[fallthrough]];
    case 'N':
        line.mode = Mode::unattended;
        line.installPasswordGiven = true;
        line.installPassword = argument(1);
        break;
    case 'P':
        // Mode user is set here so that P without its list opens a window whatever mode the
        // settings file names, and runStartup takes no installation lock for it.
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

TextId splashTextId(Mode mode)
{
    switch (mode) {
    case Mode::admin: return TextId::SplashAdmin;
    case Mode::distributor: return TextId::SplashDistributor;
    case Mode::internal: return TextId::SplashInternal;
    case Mode::service: return TextId::SplashService;
    case Mode::maint: return TextId::SplashMaint;
    // Lite, unattended and package get the user text here, whereas helpLibrariesTextId has a text
    // of its own for lite.
    default: return TextId::SplashUser;
    }
}

TextId helpLibrariesTextId(Mode mode)
{
    switch (mode) {
    case Mode::admin: return TextId::HelpLibraryAdmin;
    case Mode::lite: return TextId::HelpLibraryLite;
    case Mode::distributor: return TextId::HelpLibraryDistributor;
    case Mode::internal: return TextId::HelpLibraryInternal;
    case Mode::service: return TextId::HelpLibraryService;
    case Mode::maint: return TextId::HelpLibraryMaint;
    default: return TextId::HelpLibraryUser;
    }
}

std::string windowTitle()
{
    return std::string(PROGRAMNAME()) + " Documentation Manager";
}

std::string fatalErrorTitle()
{
    return text(TextId::FatalErrorTitle);
}

std::string fatalErrorText(std::string_view message)
{
    // The macro is replaced in the first text alone, so the error's own message is appended
    // exactly as it came.
    return replaceProgramMacro(text(TextId::FatalErrorMessage)) + "\n" + text(TextId::FatalErrorDetails) + std::string(message);
}

int runReportingFatalErrors(const std::function<int()>& run, std::ostream& err)
{
    try {
        return run();
    } catch (const std::exception& error) {
        err << fatalErrorText(error.what()) << '\n';
    } catch (...) {
        err << fatalErrorText("an error of an unknown kind") << '\n';
    }
    // Reached from the two handlers only, since a run that ends normally has already returned its
    // own status. The flush gets the text out before the caller can end the process.
    err.flush();
    return 1;
}

// Each section holds a title, its paragraphs and its pairs of term and meaning, with empty braces
// where it has none. The mode letters and their arguments are written out by hand, so a change to
// the switch in parseCommandLine has to be repeated here.
ManualPage commandLineManual()
{
    const std::string program(PROGRAMNAME());
    ManualPage page;
    page.name = "libraxis";
    page.summary = "keep and open a documentation library, install its releases and packages";
    page.synopsis = {"[MODE [ARGUMENTS]]", "--help | --version | --man"};
    page.sections = {
        {"DESCRIPTION",
         {program + " keeps the documentation library of an installation: bookshelves of books, programs and "
                    "package archives, opened in their viewers, and the installation of release media and update "
                    "packages.",
          "The first letter of MODE (in any case) chooses the mode; without one, the mode of the settings file "
          "(user when it names none)."},
         {}},
        {"MODES WITH A WINDOW",
         {"These open the main window and need a display; admin, distributor, internal, service and maint ask for "
          "their password first."},
         {{"U", "user: browse and open the library"},
          {"A", "admin: install releases and packages, keep bookshelves"},
          {"D", "distributor: as admin, with the distributor's documents"},
          {"I", "internal: as distributor, with internal documents"},
          {"S", "service: as internal, with service documents"},
          {"M", "maint: everything, including editing entries"},
          {"L", "lite: browsing only, with a welcome window"}}},
        {"MODES WITHOUT A WINDOW",
         {"No display needed; the exit status is 0 when everything asked for was installed, 1 otherwise."},
         {{"N [PASSWORD]", "install a new release from the release medium"},
          {"C [PASSWORD]", "record the CD's label from data/<program>.cid, then end"},
          {"P LISTFILE [PASSWORD]", "apply the packages of a package list"}}},
        {"OPTIONS",
         {},
         {{"--help", "print this text and end"},
          {"--version", "print the program's name and version and end"},
          {"--man", "print this manual as a man page (troff) and end"},
          {"--wait SECONDS",
           "how long a change waits while another program changes the installation (default 180); it then gives "
           "up, changing nothing"}}},
        {"ENVIRONMENT", {}, environmentManual()},
        {"EXIT STATUS",
         {},
         {{"0", "the window was closed, or everything asked for was installed"},
          {"1", "something asked for was not installed, or an error ended the run"},
          {"2", "the window was asked for without a display"}}},
        {"SEE ALSO", {"lxstool(1); the user guide, shown by Help > Contents."}, {}},
    };
    return page;
}

std::string commandLineHelp()
{
    return helpText(commandLineManual());
}

std::string versionText(std::string_view version)
{
    return std::string(PROGRAMNAME()) + " " + std::string(version) + "\n";
}

// Looks at the first argument alone, so --wait 5 --help gives nothing. parseCommandLine does not
// know these options and would treat them as naming no mode.
std::optional<InformationOption> informationOption(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return std::nullopt;
    if (arguments[0] == "--help" || arguments[0] == "-h")
        return InformationOption::help;
    if (arguments[0] == "--version")
        return InformationOption::version;
    if (arguments[0] == "--man")
        return InformationOption::manual;
    return std::nullopt;
}

} // namespace libraxis
