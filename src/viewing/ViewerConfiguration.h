#pragma once
// Filling the viewer registry at start-up, and the lite-mode viewer
// configuration file that names the viewers of a CD installation.
//
// Configuration file: line 1 is a title and is skipped; every further line
// is "name=command", the blanks around the command and after the name removed and
// the command's path macros replaced. Blank lines are skipped; reading ends
// at the first line without "=" or with a name or command over 259 characters.

#include "port/InstallationPaths.h"
#include "common/Constants.h"
#include "viewing/ViewerManager.h"

#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

struct ViewerConfigLine {
    std::string name;
    std::string command;
};

std::vector<ViewerConfigLine> readViewerConfiguration(std::string_view text, const MacroPaths& paths);

// Registers the configured viewers: "inf" and "hlp" as the IPF viewer "inf"
// (whose command also becomes `ipfViewerCommand`), "pdf" as a PDF viewer, any
// other name as a plain viewer; a name already registered gets "-local".
void registerConfiguredViewers(ViewerManager& viewers, const std::vector<ViewerConfigLine>& lines,
                               std::string& ipfViewerCommand, const std::string& programDirectory);

// The base help path of an installation: its help and data directories, each
// followed by ";".
std::string baseHelpPath(const InstallationPaths& paths);

// Fills the registry: the shell's viewers for ".pdf", ".htm", ".html" and
// ".txt" (as "log"), the launchers "exe", "cmd" and "bat", the IPF viewer
// "inf" (in lite mode the configuration file's viewers instead), the shell's
// viewer for ".hlp". Always 1.
int loadViewers(ViewerManager& viewers, Mode mode, std::string& ipfViewerCommand, const InstallationPaths& paths);

} // namespace libraxis
