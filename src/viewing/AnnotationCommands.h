#pragma once
// The comment and notes commands for the entry selected in the tree.

#include "viewing/Annotations.h"
#include "viewing/ViewingContext.h"

namespace libraxis {

// The comment window: shows the stored title and document number, the
// entry's current revision and file name, the six answers with their remarks
// and the comment; on OK it puts the edited answers, remarks and comment back
// into `comment` and returns true.
class CommentWindow {
public:
    virtual ~CommentWindow() = default;
    virtual bool edit(CommentInfo& comment, const std::string& currentRevision, const std::string& currentFileName) = 0;
};

class AnnotationCommands {
public:
    explicit AnnotationCommands(ViewingContext& context) : ctx_(context) {}

    // Books and programs: edits the entry's comment file (a new one starts with
    // the entry's values and every answer yes). 1 when the window was shown.
    int editComment(DBRecord* selected, CommentWindow& window);
    // Books, programs and groups: shows the entry's notes file in its viewer
    // (message 10269 when there is none). 1 when the entry has notes.
    int viewNotes(DBRecord* selected);

private:
    ViewingContext& ctx_;
};

} // namespace libraxis
