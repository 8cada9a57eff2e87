// The commands on files the change file names: each one's line, description
// and effect. Every path is kept within the change-file roots
// (CommandProcessor::containedPath). A run that carries on a stopped
// installation counts a change it finds already made as made.

#include "changes/commands/File.h"

#include "common/TextId.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "common/FileUtil.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <cerrno>

namespace libraxis {
namespace {

// Whether two files hold the same bytes (false when either cannot be read,
// or is too large to be compared in memory: the copy is then made again).
bool sameContents(const std::string& first, const std::string& second)
{
    // This is 268,435,456 bytes for each file. Both files are held in memory together, so one
    // comparison can take up to twice that.
    constexpr std::size_t largestCompared = 256 * 1024 * 1024;
    const std::string a = platform::toNativePath(first), b = platform::toNativePath(second);
    std::string left, right;
    // A path without a native form, or a failed read, ends the chain before the strings are
    // compared. Two unreadable files therefore do not count as equal just because both strings are
    // empty.
    return !a.empty() && !b.empty() && platform::readWholeFile(a, left, largestCompared) == 0 &&
           platform::readWholeFile(b, right, largestCompared) == 0 && left == right;
}

} // namespace

// The order of the calls is the order of the fields on the line, so moving one changes the line
// format.
template <typename Visitor, typename Self>
void DeleteFileCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete File ");
    levelAndChange(v, self);
    v.text(self.directory);
    v.text(self.fileName);
    v.text(self.reason);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteFileCmd)
std::string DeleteFileCmd::display() const { return "Delete File \"" + directory + fileName + " " + reason; }

LIBRAXIS_LIF_EFFECT(DeleteFileCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteFileCmd& cmd)
{
    std::string message;
    std::string path = context_.paths.replaceMacros(cmd.directory);
    // "C:\BOOKS" with "A.BOO" becomes "C:\BOOKS\A.BOO". A directory that already ends in a
    // backslash gets no second one.
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += cmd.fileName;
    // An empty result means the path was refused and `message` holds the reason, so this comes
    // before the file is looked for or deleted.
    const std::string location = containedPath(path, message);
    if (location.empty())
        return failed(message);
    // Only a resumed run takes a missing file as already deleted; in a first run deleteFileIfLocal
    // decides.
    const bool alreadyGone = resuming() && !exists(location);
    if (!alreadyGone && !deleteFileIfLocal(path))
        return failed(formatMessage(TextId::FileNotDeleted, path));
    return succeeded(cmd.display());
}

template <typename Visitor, typename Self>
void FileCopyCmd::fields(Visitor& v, Self& self)
{
    v.keyword("File Copy ");
    changeAndRequired(v, self);
    v.text(self.sourcePath);
    v.text(self.targetDirectory);
    v.text(self.reason);
    v.bareNumber(self.overwrite, LIF_CATEGORY_VERSION);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(FileCopyCmd)
std::string FileCopyCmd::display() const { return "File copy From " + sourcePath + " To " + targetDirectory; }

LIBRAXIS_LIF_EFFECT(FileCopyCmd)
template <>
CommandResult CommandProcessor::apply(const FileCopyCmd& cmd)
{
    std::string message;
    const std::string source = context_.paths.replaceMacros(cmd.sourcePath);
    std::string directory, fileName;
    SplitPathName(source, directory, fileName, 0);
    // The copy keeps the source's file name: "C:\IN\A.BOO" copied to "D:\OUT" becomes
    // "D:\OUT\A.BOO".
    const std::string target = context_.paths.replaceMacros(cmd.targetDirectory) + "\\" + fileName;
    // The target is checked only once the source has passed, so `message` tells of the first path
    // refused.
    if (containedPath(source, message).empty() || containedPath(target, message).empty())
        return failed(message);
    const bool alreadyCopied = resuming() && sameContents(source, target);
    // With overwrite 0 an existing target blocks the copy, unless a resumed run finds the same
    // bytes there: then alreadyCopied is true, refused is false and copyFile is skipped.
    const bool refused = cmd.overwrite == 0 && exists(target) && !alreadyCopied;
    // copyFile stands last in the chain so that nothing is written until the other conditions have
    // passed.
    if (refused || fileName.empty() || !exists(source) || (!alreadyCopied && copyFile(source, target) != 0))
        return failed(formatMessage(TextId::FileNotCopied, source, target));
    return succeeded(cmd.display());
}

template <typename Visitor, typename Self>
void FileRenameCmd::fields(Visitor& v, Self& self)
{
    v.keyword("File Rename ");
    changeAndRequired(v, self);
    v.text(self.oldPath);
    v.text(self.newPath);
    v.text(self.reason);
    v.endOfLineLeftToReader();
}
LIBRAXIS_LIF_FIELD_IO(FileRenameCmd)
std::string FileRenameCmd::display() const { return "File Rename From " + oldPath + " To " + newPath; }

LIBRAXIS_LIF_EFFECT(FileRenameCmd)
template <>
CommandResult CommandProcessor::apply(const FileRenameCmd& cmd)
{
    std::string message;
    const std::string oldPath = context_.paths.replaceMacros(cmd.oldPath);
    const std::string newPath = context_.paths.replaceMacros(cmd.newPath);
    const std::string oldNative = containedPath(oldPath, message);
    // The new path is not checked after the old one is refused, which keeps the first reason in
    // `message`.
    const std::string newNative = oldNative.empty() ? std::string() : containedPath(newPath, message);
    if (oldNative.empty() || newNative.empty())
        return failed(message);
    platform::FileSystem& files = platform::fileSystem();
    // Both halves are needed: a missing old file proves a finished rename only when the new one is
    // there.
    bool renamed = resuming() && !files.status(oldNative).exists() && files.status(newNative).isRegularFile();
    if (!renamed && files.status(oldNative).isRegularFile()) {
        const int error = files.rename(oldNative, newNative);
        renamed = error == 0;
        // A rename cannot cross file systems. The old file is removed only after copyFile has
        // returned 0, so a failed copy leaves it in place.
        if (error == EXDEV) {
            // Another file system: copy, then remove the old file.
            renamed = copyFile(oldPath, newPath) == 0 && files.removeFile(oldNative) == 0;
        }
    }
    if (!renamed)
        return failed(formatMessage(TextId::FileNotRenamed, oldPath, newPath));
    return succeeded(cmd.display());
}

} // namespace libraxis
