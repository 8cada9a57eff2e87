/*
 * Carries out the comment and notes commands for one selected entry. The entry gives the path of
 * its annotation file, CommentInfo loads and stores the text, and a CommentWindow or the
 * user-interface port does the asking. Paths are worked out anew on each call from the notes
 * directory and extension in the shared context, so nothing is remembered between commands.
 */
#include "viewing/AnnotationCommands.h"

#include "common/FileUtil.h"
#include "common/ResourceTexts.h"
#include "library/DBRecord.h"

namespace libraxis {

int AnnotationCommands::editComment(DBRecord* selected, CommentWindow& window)
{
    if (!selected || (selected->recordType != DBRecord::book && selected->recordType != DBRecord::program))
        return 0;
    const ContainedFile* file = containedFile(selected);
    const std::string revision = file ? file->revision : std::string();
    const std::string path = commentFileName(*selected, ctx_.notesPath(), ctx_.commentExtension);

    // The entry's values go in first because a successful read replaces the whole object while a
    // failed one leaves it alone. A missing or unreadable file therefore still opens the window
    // with sensible values.
    CommentInfo comment;
    comment.title = selected->title;
    comment.documentNumber = file ? file->pubNumber : std::string();
    comment.revision = revision;
    comment.fileName = selected->fileName;
    if (exists(path) && !comment.read(path))
        messageBox(ctx_.ui, "Unable to read file", MessageStyle::error());

    // Cancelling also returns 1, because the result tells that the window was shown, not that
    // anything was saved.
    if (!window.edit(comment, revision, selected->fileName))
        return 1;
    comment.version = CommentInfo::currentVersion;
    // The notes directory of a new installation may not exist yet.
    CreateDirectoryPath(ctx_.notesPath());
    if (!comment.write(path))
        messageBox(ctx_.ui, "Unable to write file", MessageStyle::error());
    return 1;
}

bool PortCommentWindow::edit(CommentInfo& comment, const std::string& currentRevision,
                             const std::string& currentFileName)
{
    CommentFields fields;
    fields.title = comment.title;
    fields.documentNumber = comment.documentNumber;
    // Revision and file name come from the entry as it is now. The stored ones in `comment` are
    // not changed here, so a later write keeps them.
    fields.revision = currentRevision;
    fields.fileName = currentFileName;
    for (std::size_t i = 0; i < CommentFields::answerCount; ++i) {
        fields.answers[i] = comment.answers[i];
        fields.remarks[i] = comment.remarks[i];
    }
    fields.comment = comment.comment;
    const std::optional<CommentFields> edited = ui_.editComment(fields);
    if (!edited)
        return false;
    for (std::size_t i = 0; i < CommentFields::answerCount; ++i) {
        comment.answers[i] = edited->answers[i];
        comment.remarks[i] = edited->remarks[i];
    }
    comment.comment = edited->comment;
    return true;
}

bool AnnotationCommands::hasComment(const DBRecord* entry) const
{
    if (!entry)
        return false;
    const std::string path = commentFileName(*entry, ctx_.notesPath(), ctx_.commentExtension);
    // The path is empty for anything but a book or program, so this is false for groups without a
    // look at the disk.
    return !path.empty() && exists(path);
}

int AnnotationCommands::fileExport(DBRecord* selected)
{
    if (!selected)
        return 0;
    if (selected->recordType != DBRecord::book && selected->recordType != DBRecord::program) {
        messageBox(ctx_.ui, TextId::CommentsNotExported, MessageStyle::warning());
        return 0;
    }
    const std::string path = commentFileName(*selected, ctx_.notesPath(), ctx_.commentExtension);
    // An entry without a comment file ends the command silently; hasComment lets a caller find
    // that out beforehand.
    if (!exists(path))
        return 0;
    CommentInfo comment;
    // What cannot be read is not exported as if it were the comment.
    if (!comment.read(path)) {
        messageBox(ctx_.ui, TextId::CommentsNotExported, MessageStyle::warning());
        return 0;
    }
    const std::optional<std::string> target = ctx_.ui.askSaveFileName(
        {text(TextId::CommentExportTitle), ctx_.notesPath() + std::string(commentExportFileName), text(TextId::CommentExportFileFilter)});
    if (!target || target->empty())
        return 0;
    // The export is written from the parsed fields, not copied byte for byte, so it has the
    // current version number and layout even when the stored file is older.
    if (!comment.write(*target)) {
        showText(ctx_.ui, TextId::CommentsNotWritten, MessageStyle::error(), {{"%s", *target}});
        return 0;
    }
    showText(ctx_.ui, TextId::CommentsExported, MessageStyle::information(), {{"%s", *target}});
    return 1;
}

int AnnotationCommands::viewNotes(DBRecord* selected)
{
    if (!selected)
        return 0;
    const std::string path = notesFileName(*selected, ctx_.notesPath(), ctx_.notesExtension);
    if (path.empty())
        return 0;
    const std::string environment = ctx_.paths.nativePath(ctx_.paths.getAppBasePath());
    // Only -1 brings the message. The result is 1 either way, since it depends just on the entry
    // having a notes file name.
    if (ctx_.viewers.ViewFile(environment, path, 0, 0, nullptr) == -1)
        showText(ctx_.ui, TextId::NoViewer, MessageStyle::error(), {{"%s", path}});
    return 1;
}

} // namespace libraxis
