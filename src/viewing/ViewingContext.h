#pragma once
// What the viewing operations work on: the parts of the application's state
// they read and change, handed over by the application object that owns them.

#include "common/TextId.h"
#include "port/InstallationPaths.h"
#include "port/UserInterface.h"
#include "common/Constants.h"
#include "library/BookshelfManager.h"
#include "release/VidFile.h"
#include "viewing/Favorites.h"
#include "viewing/TemporaryFiles.h"
#include "viewing/ViewerManager.h"

#include <string>

namespace libraxis {

struct ViewingContext {
    ViewingContext(UserInterface& ui, const InstallationPaths& paths, BookshelfManager& library, VidFile& vid,
                   ViewerManager& viewers, TemporaryFiles& temporaryFiles, FavoritesFileManager& favorites)
        : ui(ui), paths(paths), library(library), vid(vid), viewers(viewers), temporaryFiles(temporaryFiles),
          favorites(favorites)
    {
    }

    UserInterface& ui;
    const InstallationPaths& paths;
    BookshelfManager& library;
    VidFile& vid;
    ViewerManager& viewers;
    TemporaryFiles& temporaryFiles;
    FavoritesFileManager& favorites;
    Mode mode = Mode::user;
    std::string vidFileName;          // native path of the identity file
    std::string favoritesFileName;    // native path of the favorites file
    std::string notesExtension = "txt";
    std::string commentExtension = "crf";
    // The program's key in the registry emulation: the user's part of it
    // (HKEY_CURRENT_USER) keeps the last extraction location. Empty: none is kept.
    std::string registryKey;

    // The notes directory as a native path ending with "/".
    std::string notesPath() const;
};

// A message box showing the numbered text with its placeholders replaced, in order.
MessageResult showText(UserInterface& ui, TextId id, MessageStyle style,
                       std::initializer_list<std::pair<const char*, std::string>> values = {});

} // namespace libraxis
