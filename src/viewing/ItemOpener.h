#pragma once
// Opening library entries: finding the file behind an entry, making it
// reachable (the right CD, a copy extracted from its package archive) and
// handing it to a viewer; programs start with their parameters; extract
// entries also copy their file, or the files of their extract list, to a
// location the user chooses, and say where they went.
//
// Runs in the interface thread. Viewers of extracted copies run in viewer
// threads (ThreadedViewer), which only read the copy.

#include "viewing/ViewingContext.h"

#include <string>
#include <vector>

namespace libraxis {

class DBRecord;
struct ContainedFile;

class ItemOpener {
public:
    explicit ItemOpener(ViewingContext& context) : ctx_(context) {}

    // 1 when the entry was opened or the user was told why not (a cancelled
    // CD prompt, an archive error); 0 when nothing could be opened: another
    // kind of entry, no container, a missing file not on CD, no viewer, an
    // invalid extract list, no temporary directory.
    int openItem(DBRecord* entry);
    // The entry selected in the tree; 0 when nothing is selected.
    int openItemCmd(DBRecord* selected) { return selected ? openItem(selected) : 0; }
    // Opens the book of a favorite, loading its bookshelf when needed; 0 when
    // the favorite, its bookshelf or its entry is missing.
    int OpenItem(FavoriteBookRecord* favorite);
    // 1 when the CD labelled `label` (a volume label, "first:second", or one
    // beginning with a CD macro of the identity file) is in its drive and
    // `path` exists on it; asks for the CD until it is or the user cancels.
    int LoadProperCD(const std::string& path, const std::string& label);

private:
    struct Located {
        std::string path;        // macros replaced
        std::string environment; // for the IPF viewer's search path
        std::string archivePath; // the entry's path before an extraction replaced it
    };

    bool locate(DBRecord& entry, const ContainedFile& file, Located& located);
    bool extract(const DBRecord& entry, Located& located);
    Viewer* viewerRule(const DBRecord& entry, const std::string& path) const;
    int showDocument(const Located& located, const std::string& params, Viewer* viewer);
    // The folder an extraction location window starts from: the last one
    // used (kept per user) while it exists, else the user's documents folder.
    std::string locationPreset() const;
    void rememberLocation(const std::string& location);
    void extractSingle(const DBRecord& entry, const Located& located);
    int extractGroup(const Located& located);

    ViewingContext& ctx_;
};

// Tells the user of each viewer that could not show its file (text 10420 or
// 10421, naming the file and the command); true when there was one.
bool reportViewerFailures(const std::vector<ViewerFailure>& failures, UserInterface& ui);

// The action handed to the book list windows.
int OpenFunc(DBRecord* entry, ItemOpener& opener);

} // namespace libraxis
