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

// The comment window of the user-interface port (UserInterface::editComment).
class PortCommentWindow final : public CommentWindow {
public:
    explicit PortCommentWindow(UserInterface& ui) : ui_(ui) {}
    bool edit(CommentInfo& comment, const std::string& currentRevision, const std::string& currentFileName) override;

private:
    UserInterface& ui_;
};

// The name of the export file in the notes directory.
inline constexpr std::string_view commentExportFileName = "COMMENTS.TXT";

class AnnotationCommands {
public:
    explicit AnnotationCommands(ViewingContext& context) : ctx_(context) {}

    // Books and programs: edits the entry's comment file (a new one starts with
    // the entry's values and every answer yes). 1 when the window was shown.
    int editComment(DBRecord* selected, CommentWindow& window);
    // Books, programs and groups: shows the entry's notes file in its viewer
    // (message 10269 when there is none). 1 when the entry has notes.
    int viewNotes(DBRecord* selected);
    // Books and programs with a comment file: writes the comment to a file the
    // user chooses, proposed as COMMENTS.TXT in the notes directory (message
    // 10100 when written; 10101 for another kind of entry or an unreadable
    // comment, which is not exported). 1 when the comment was exported.
    int fileExport(DBRecord* selected);
    // Whether the entry has a comment file (the rule of Export Comments).
    bool hasComment(const DBRecord* entry) const;

private:
    ViewingContext& ctx_;
};

} // namespace libraxis
