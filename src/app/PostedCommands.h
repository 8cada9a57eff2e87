#pragma once
// The commands start-up posts for the run to carry out once it has started:
// installing a release (mode unattended, or the release CD's first start)
// and applying a package update list (mode package).

namespace libraxis {

class Application;

struct PostedCommandsOutcome {
    bool allDone = true;       // every release or package asked for was installed
    bool quitRequested = false; // the program ends now
};

// Runs and removes every posted command in order. What they change is told
// to the application's notifier.
PostedCommandsOutcome runPostedCommands(Application& app);

} // namespace libraxis
