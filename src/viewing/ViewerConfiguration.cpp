/*
 * Fills the ViewerManager with the viewers this program can start. loadViewers takes commands from
 * the shell first, then adds the launchers, then the IPF viewer, which in lite mode comes from a
 * text file. For that file readViewerConfiguration yields pairs of name and command, and
 * registerConfiguredViewers makes viewers of them. The order matters, because a configured viewer
 * whose name is already taken is registered under another key.
 */
#include "viewing/ViewerConfiguration.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "text/LineReader.h"
#include "common/ResourceTexts.h"
#include "platform/FileSystem.h"

namespace libraxis {
namespace {

// Limit for each side of the "=", measured on the raw line before blanks are trimmed and macros
// replaced.
constexpr std::size_t maxField = 259;

std::string trimTrailingBlanks(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// The blanks of "name = command" belong to neither.
std::string_view trimLeadingBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

} // namespace

std::vector<ViewerConfigLine> readViewerConfiguration(std::string_view text, const MacroPaths& paths)
{
    std::vector<ViewerConfigLine> lines;
    LineReader reader(text);
    std::string_view line;
    // The first line is the file's title; a file of one line configures nothing.
    if (!reader.next(line) || !reader.lastComplete())
        return lines;
    while (reader.next(line)) {
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        // The first "=" divides the line, so a command may contain more of them: "pdf = /bin/v
        // -x=1" gives "pdf" and "/bin/v -x=1".
        const std::size_t equals = line.find('=');
        // A line without "=" or with an overlong side ends the reading; the entries before it are
        // kept. A blank line or an empty name only skips that line.
        if (equals == std::string_view::npos || equals > maxField || line.size() - equals - 1 > maxField)
            break;
        ViewerConfigLine entry{trimTrailingBlanks(std::string(line.substr(0, equals))),
                               trimTrailingBlanks(replaceMacros(trimLeadingBlanks(line.substr(equals + 1)), paths))};
        if (!entry.name.empty())
            lines.push_back(std::move(entry));
    }
    return lines;
}

void registerConfiguredViewers(ViewerManager& viewers, const std::vector<ViewerConfigLine>& lines,
                               std::string& ipfViewerCommand, const std::string& programDirectory)
{
    for (const ViewerConfigLine& line : lines) {
        // Both names mean the IPF viewer and are registered as "inf".
        const bool ipf = iequals(line.name, "inf") || iequals(line.name, "hlp");
        const std::string name = ipf ? std::string("inf") : line.name;
        // If the shell has already supplied "pdf", a configured "pdf" becomes "pdf-local" and both
        // stay registered.
        const std::string key = viewers.FindViewer(name) ? name + "-local" : name;
        std::unique_ptr<Viewer> viewer;
        if (ipf) {
            viewer = std::make_unique<InfHlpViewer>(key, line.command);
            // Passes the command back to the caller; with several such lines the last one remains.
            ipfViewerCommand = line.command;
        } else if (iequals(line.name, "pdf")) {
            viewer = std::make_unique<PdfViewer>(key, line.command);
        } else {
            viewer = std::make_unique<Viewer>(key, line.command);
        }
        viewer->setProgramDirectory(programDirectory);
        viewers.add(std::move(viewer));
    }
}

std::string baseHelpPath(const InstallationPaths& paths)
{
    std::string base = paths.nativePath(paths.getAppBasePath());
    // "/opt/app/" gives "/opt/app/help;/opt/app/data;", without doubled separators.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/help;" + base + "/data;";
}

int loadViewers(ViewerManager& viewers, Mode mode, std::string& ipfViewerCommand, const InstallationPaths& paths)
{
    InfHlpViewer::setBaseHelpPath(baseHelpPath(paths));
    const std::string programDirectory = paths.nativePath(paths.getBinPath());
    auto shellViewer = [&](const char* extension, const char* name, bool pdf) {
        std::string command;
        // An extension without a shell command gets no viewer, and no message is shown.
        if (!FindShellCommand(extension, command))
            return;
        if (pdf)
            viewers.add(std::make_unique<PdfViewer>(name, command));
        else
            viewers.add(std::make_unique<Viewer>(name, command));
    };
    shellViewer(".pdf", "pdf", true);
    shellViewer(".htm", "htm", false);
    shellViewer(".html", "html", false);
    // The text editor serves log files; ".txt" files find it through the shell look-up.
    shellViewer(".txt", "log", false);
    for (const char* extension : {"exe", "cmd", "bat"})
        viewers.add(std::make_unique<Launcher>(extension));
    // Lite mode takes its IPF viewer from the file, and a file that cannot be read adds none. The
    // other modes use the command that the caller passed in.
    if (mode == Mode::lite) {
        std::string text;
        const std::string file = paths.nativePath(libraxis::text(TextId::ViewersFileName));
        if (!file.empty() && platform::readWholeFile(file, text, fileSizeLimit::viewerConfiguration) == 0)
            registerConfiguredViewers(viewers, readViewerConfiguration(text, paths.macroPaths()), ipfViewerCommand,
                                      programDirectory);
    } else {
        auto ipf = std::make_unique<InfHlpViewer>("inf", ipfViewerCommand);
        ipf->setProgramDirectory(programDirectory);
        viewers.add(std::move(ipf));
    }
    // Configured "hlp" lines were registered as "inf", so the name "hlp" is left for the shell's
    // viewer.
    shellViewer(".hlp", "hlp", false);
    return 1;
}

} // namespace libraxis
