#include "viewing/AnnotationCommands.h"

#include "common/FileUtil.h"
#include "library/DBRecord.h"

namespace libraxis {

int AnnotationCommands::editComment(DBRecord* selected, CommentWindow& window)
{
    if (!selected || (selected->recordType != DBRecord::book && selected->recordType != DBRecord::program))
        return 0;
    const ContainedFile* file = containedFile(selected);
    const std::string revision = file ? file->revision : std::string();
    const std::string path = commentFileName(*selected, ctx_.notesPath(), ctx_.commentExtension);

    CommentInfo comment;
    comment.title = selected->title;
    comment.documentNumber = file ? file->pubNumber : std::string();
    comment.revision = revision;
    comment.fileName = selected->fileName;
    if (exists(path) && !comment.read(path))
        messageBox(ctx_.ui, "Unable to read file", MessageStyle::error());

    if (!window.edit(comment, revision, selected->fileName))
        return 1;
    comment.version = CommentInfo::currentVersion;
    // The notes directory of a new installation may not exist yet.
    CreateDirectoryPath(ctx_.notesPath());
    if (!comment.write(path))
        messageBox(ctx_.ui, "Unable to write file", MessageStyle::error());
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
    if (ctx_.viewers.ViewFile(environment, path, 0, 0, nullptr) == -1)
        showText(ctx_.ui, 10269, MessageStyle::error(), {{"%s", path}});
    return 1;
}

} // namespace libraxis
