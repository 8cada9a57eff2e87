#pragma once
// What the change commands work on: the parts of the application's state
// they read and change, handed over by the application object that owns them
// (Application::changeContext()).
//
// A command processor keeps its context as long as it lives, and an
// installation changes some of that state meanwhile (the processing type,
// the stopped installation it carries on): such parts are references or are
// asked for when used, never copied when the context is made.

#include "changes/InstallationRun.h"
#include "common/ErrorCodes.h"
#include "common/OwnedList.h"
#include "library/BookshelfManager.h"
#include "library/LibraryEvents.h"
#include "library/SearchIndexFileRecord.h"
#include "port/InstallationPaths.h"
#include "port/UserInterface.h"
#include "release/VidFile.h"
#include "search/SearchDataSource.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace libraxis {

struct ChangeContext {
    ChangeContext(UserInterface& ui, const InstallationPaths& paths, BookshelfManager& library, VidFile& vid,
                  OwnedList<SearchIndexFileRecord>& searchIndexes, LibraryObserver& notifier,
                  const std::optional<InstallationRecord>& interruptedInstallation,
                  const bool& windowShowsActiveBookshelf)
        : ui(ui), paths(paths), library(library), vid(vid), searchIndexes(searchIndexes), notifier(notifier),
          interruptedInstallation(interruptedInstallation), windowShowsActiveBookshelf(windowShowsActiveBookshelf)
    {
    }

    UserInterface& ui;
    const InstallationPaths& paths;
    BookshelfManager& library;
    VidFile& vid;
    // The PDF search indexes of the settings file.
    OwnedList<SearchIndexFileRecord>& searchIndexes;
    // Told every change of the library, whichever bookshelf it is on; the
    // observers decide what they show of it.
    LibraryObserver& notifier;
    // Set while an installation that was stopped is carried on.
    const std::optional<InstallationRecord>& interruptedInstallation;
    // True while a window shows the library's active bookshelf.
    const bool& windowShowsActiveBookshelf;

    // What only the application knows or does.
    // The access mode as the update log names it.
    std::function<std::string()> modeText;
    // Whether container records are made as internal ones (maintenance and
    // release processing).
    std::function<bool()> internalProcessing;
    // Writes the settings file: its header lines and the library section.
    std::function<ErrorCodes()> saveSettingsFile;
    // The directories change commands may read and write in.
    std::function<std::vector<std::string>()> changeFileRoots;
    // The native paths of the identity file and of the checkpoint journal.
    std::function<std::string()> identityFilePath;
    std::function<std::string()> checkpointJournalPath;
    // Where the search database lives.
    std::function<SearchDataSource()> searchDataSource;

    // The bookshelf a window shows: the active one, while a window shows it;
    // null without a window (lxstool, the runs without a window).
    BookshelfRecord* shownBookshelf() const
    {
        return windowShowsActiveBookshelf ? library.getActiveBookshelf() : nullptr;
    }
};

} // namespace libraxis
