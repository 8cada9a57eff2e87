#pragma once
// The commands start-up posts for the run to carry out once it has started:
// installing a release (mode unattended, or the release CD's first start)
// and applying a package update list (mode package).

namespace libraxis {

class Application;
class ShownBookshelfView;

struct PostedCommandsOutcome {
    bool allDone = true;       // every release or package asked for was installed
    bool quitRequested = false; // the program ends now
};

// Runs and removes every posted command in order. The main window passes
// itself as the view of the bookshelf it shows.
PostedCommandsOutcome runPostedCommands(Application& app, ShownBookshelfView* view = nullptr);

} // namespace libraxis
