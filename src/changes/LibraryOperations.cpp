// The command processor's operations on the library as a whole: bookshelves,
// their headers and containers, categories, search indexes, the identity and
// release description files, and files named by the change file.

#include "changes/CommandProcessor.h"
#include "changes/ProcessorSupport.h"
#include "text/CaseInsensitive.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "release/ReleaseFile.h"

#include <cerrno>

namespace libraxis {
namespace {

// Whether two files hold the same bytes (false when either cannot be read,
// or is too large to be compared in memory: the copy is then made again).
bool sameContents(const std::string& first, const std::string& second)
{
    // Both files are held in memory at once, so a comparison can take up to twice this limit.
    constexpr std::size_t largestCompared = 256 * 1024 * 1024;
    const std::string a = platform::toNativePath(first), b = platform::toNativePath(second);
    std::string left, right;
    return !a.empty() && !b.empty() && platform::readWholeFile(a, left, largestCompared) == 0 &&
           platform::readWholeFile(b, right, largestCompared) == 0 && left == right;
}

} // namespace

// The record joins the library before its data file is created, and a return of 1 means that both
// were done.
int CommandProcessor::processAddBookshelfCmd(LIFCommands* cmd, std::string& message)
{
    auto* add = commandAs<AddBookshelfCmd>(cmd, message);
    if (!add)
        return 0;
    // The check is made on the path with its macros replaced, but the record keeps the name as the
    // command gave it, so the macros stay in the settings.
    if (containedPath(context_.paths.replaceMacros(add->dataFileName), message).empty())
        return 0;
    auto* shelf = new BookshelfRecord;
    // The system name ends at the first colon: "Law:Statutes" gives "Law". Without a colon find
    // returns npos and the whole name is taken.
    shelf->setSystemName(std::string_view(cmd->bookshelf).substr(0, cmd->bookshelf.find(':')));
    shelf->setDataFileName(add->dataFileName);
    shelf->setBitmapName(add->bitmapFileName);
    shelf->setDescription(add->description);
    shelf->bookshelfNumber = static_cast<std::uint32_t>(add->bookshelfNumber);
    shelf->active = 1;
    shelf->setCmdId();
    // A negative number means that no position was asked for; it must not reach the cast to
    // unsigned, which would make a huge position of it.
    const int before = add->getAddBeforeEntryNumber();
    if (before >= 0)
        context_.library.addBookshelf(shelf, static_cast<unsigned>(before));
    else
        context_.library.addBookshelf(shelf);
    context_.notifier.bookshelvesChanged();
    settingsChanged();
    if (IsError(shelf->create(add->dataFileName))) {
        message = LoadStringA(10242);
        return 0;
    }
    shelf->loaded = 1; // the new data file holds what memory holds: nothing
    message = cmd->display();
    return 1;
}

// Without forever the record stays in the list, only marked inactive; with forever it is taken out
// of the list as well. A bookshelf that is being shown is refused in both cases.
int CommandProcessor::processDeleteBookshelfCmd(LIFCommands* cmd, std::string& message, bool forever)
{
    BookshelfRecord* shelf = context_.library.findBookshelf(cmd->bookshelf);
    if (shelf && isShown(shelf)) {
        message = LoadStringA(10267);
        return 0;
    }
    if (!shelf) {
        message = formatMessage(10266, cmd->bookshelf);
        return 0;
    }
    // Marked even when the record is about to be deleted, so anything that still looks at it
    // during the steps below finds it inactive.
    shelf->active = 0;
    shelf->setChanged();
    if (!forever) {
        settingsChanged();
    } else {
        // The active pointer and whatever forgetShelf() clears must be dealt with before
        // deleteItem(), since the record may not exist after it.
        if (context_.library.activeBookshelf == shelf)
            context_.library.activeBookshelf = nullptr;
        forgetShelf(shelf);
        context_.library.shelves.deleteItem(shelf);
        if (deferSaves_)
            settingsPending_ = true; // a run's checkpoint must hold what its identity file records
    }
    // Told once the bookshelf is out of the list: it may be destroyed already.
    context_.notifier.bookshelvesChanged();
    message = cmd->display();
    return 1;
}

int CommandProcessor::processDeleteFileCmd(LIFCommands* cmd, std::string& message)
{
    auto* del = commandAs<DeleteFileCmd>(cmd, message);
    if (!del)
        return 0;
    // The separator is added only where it is missing: "C:\data" and "C:\data\" with "a.txt" both
    // give "C:\data\a.txt".
    std::string path = context_.paths.replaceMacros(del->directory);
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += del->fileName;
    const std::string location = containedPath(path, message);
    if (location.empty())
        return 0;
    // A run that was stopped may have deleted the file before the command was recorded as done.
    // When resuming, a missing file therefore counts as success; in a first run the deletion is
    // still attempted and its failure reported.
    const bool alreadyGone = resuming() && !exists(location);
    if (!alreadyGone && !deleteFileIfLocal(path)) {
        message = formatMessage(10316, path);
        return 0;
    }
    message = cmd->display();
    return 1;
}

// Changes one field of a bookshelf, chosen by the start of the field name. An empty value is
// refused for every field, so a title or bitmap cannot be cleared this way.
int CommandProcessor::processEditIniHeaderCmd(LIFCommands* cmd, std::string& message)
{
    auto* edit = commandAs<EditIniHeaderCmd>(cmd, message);
    if (!edit)
        return 0;
    BookshelfRecord* shelf = context_.library.findBookshelf(cmd->bookshelf);
    if (!shelf)
        return 0;
    const std::string& value = edit->newValue;
    if (value.empty()) {
        message = LoadStringA(10318);
        return 0;
    }
    // Only the keyword's length of the field name counts: "TitleX" is "Title".
    if (istartsWith(edit->fieldName, "File")) {
        // Only the data file name is checked as a path. The value is stored with its macros
        // unreplaced, as it is when a bookshelf is added.
        if (containedPath(context_.paths.replaceMacros(value), message).empty())
            return 0;
        shelf->setDataFileName(value);
    } else if (istartsWith(edit->fieldName, "Bitmap")) {
        shelf->setBitmapName(value);
    } else if (istartsWith(edit->fieldName, "Title")) {
        // "Law:Statutes: 1990" gives the system name "Law" and the description "Statutes: 1990",
        // as only the first colon divides. A value without a colon becomes the system name and
        // empties the description.
        const std::size_t colon = value.find(':');
        shelf->setSystemName(std::string_view(value).substr(0, colon));
        shelf->setDescription(colon == std::string::npos ? std::string_view() : std::string_view(value).substr(colon + 1));
    } else {
        return 0;
    }
    context_.notifier.bookshelvesChanged();
    settingsChanged();
    message = cmd->display();
    return 1;
}

// Gives a container of the bookshelf, an archive or a directory, a new path. The new path is
// stored as given, with no macro replacement or check here.
int CommandProcessor::processEditIniIndexCmd(LIFCommands* cmd, std::string& message)
{
    auto* edit = commandAs<EditIniIndexCmd>(cmd, message);
    if (!edit)
        return 0;
    BookshelfRecord* shelf = context_.library.findBookshelf(cmd->bookshelf);
    if (!shelf) {
        message = formatMessage(10266, cmd->bookshelf);
        return 0;
    }
    if (edit->newPath.empty()) {
        message = LoadStringA(10318);
        return 0;
    }
    const int index = cmd->getEntryNumber();
    // The sign is tested first because the cast would turn -1 into the largest unsigned number.
    if (index < 0 || !shelf->isIdInUse(static_cast<unsigned>(index))) {
        message = formatMessage(10368, cmd->bookshelf);
        return 0;
    }
    FileContainerRecord* record = shelf->getContainerRecord(static_cast<unsigned>(index));
    const auto wanted = edit->archive ? FileContainerRecord::archive : FileContainerRecord::directory;
    // The casts below are unchecked, so the record's type has to agree with the command's before
    // either is used. A command for an archive thus cannot change a directory with the same
    // number.
    if (!record || record->recordType != wanted) {
        message = LoadStringA(10320);
        return 0;
    }
    if (wanted == FileContainerRecord::archive)
        static_cast<ArchiveRecord*>(record)->path = edit->newPath;
    else
        static_cast<DirectoryRecord*>(record)->path = edit->newPath;
    // Saved with the settings file, whenever that is saved next.
    shelf->containers.setChanged(true);
    message = cmd->display();
    return 1;
}

// Serves three command classes, told apart by dynamic_cast. Each failing branch returns at once,
// so the notification and the save at the end happen only after a real change.
int CommandProcessor::processCategoryCmd(LIFCommands* cmd, std::string& message)
{
    PtrList<CategoryRecord>& categories = context_.library.categories;
    if (auto* add = dynamic_cast<AddCategoryCmd*>(cmd)) {
        // Duplicates are judged by number alone: two categories may share a name, although the
        // message shows the name.
        if (context_.library.findCategory(static_cast<unsigned>(add->categoryID))) {
            message = quotedMessage("Category ", add->categoryName, " already exists");
            return 0;
        }
        auto* category = new CategoryRecord;
        category->id = static_cast<std::uint32_t>(add->categoryID);
        category->name = add->categoryName;
        category->securityLevel = add->securityLevel;
        category->description = add->description;
        category->red = static_cast<std::uint32_t>(add->red);
        category->green = static_cast<std::uint32_t>(add->green);
        category->blue = static_cast<std::uint32_t>(add->blue);
        const int before = add->getAddBeforeEntryNumber();
        // A null position is passed both when the command names none and when the category it
        // names does not exist, so an unknown position does not make the command fail.
        categories.addBefore(category,
                             before >= 0 ? context_.library.findCategory(static_cast<unsigned>(before)) : nullptr);
    } else if (auto* change = dynamic_cast<ReplaceCategoryCmd*>(cmd)) {
        // The category is found by its number, which stays as it is; the name and the other fields
        // are all overwritten, so the command must carry the values that are to be kept too.
        CategoryRecord* category = context_.library.findCategory(static_cast<unsigned>(change->categoryID));
        if (!category) {
            message = quotedMessage("Category ", change->categoryName, " not found");
            return 0;
        }
        category->name = change->categoryName;
        category->securityLevel = change->securityLevel;
        category->description = change->description;
        category->red = static_cast<std::uint32_t>(change->red);
        category->green = static_cast<std::uint32_t>(change->green);
        category->blue = static_cast<std::uint32_t>(change->blue);
        // The fields were changed through the pointer, which the list cannot notice, so it has to
        // be marked by hand for the next save.
        categories.setChanged(true);
    } else if (auto* del = dynamic_cast<DeleteCategoryCmd*>(cmd)) {
        CategoryRecord* category = context_.library.findCategory(static_cast<unsigned>(del->categoryID));
        if (!category) {
            message = "Category not found";
            return 0;
        }
        categories.deleteItem(category);
    } else {
        message = "Unknown command";
        return 0;
    }
    context_.notifier.categoriesChanged();
    settingsChanged();
    message = cmd->display();
    return 1;
}

int CommandProcessor::processSearchIndexCmd(LIFCommands* cmd, std::string& message)
{
    PtrList<SearchIndexFileRecord>& indexes = context_.searchIndexes;
    // Paths are compared without regard to case, so "C:\IDX\A" and "c:\idx\a" are one index, both
    // when looking for a duplicate and when deleting.
    auto findIndex = [&indexes](const std::string& path) -> SearchIndexFileRecord* {
        for (SearchIndexFileRecord* index : indexes)
            if (iequals(index->path, path))
                return index;
        return nullptr;
    };
    if (auto* add = dynamic_cast<AddSearchIndexCmd*>(cmd)) {
        if (findIndex(add->indexPath)) {
            message = quotedMessage("SearchIndex ", add->indexPath, " already exists");
            return 0;
        }
        // The new record is filled in completely before it joins the list, so the list never holds
        // an index without its path.
        auto* index = new SearchIndexFileRecord;
        index->path = add->indexPath;
        index->name = add->indexName;
        index->enabled = add->enabled;
        index->second = 1;
        indexes.add(index);
        settingsChanged();
    } else if (auto* del = dynamic_cast<DeleteSearchIndexCmd*>(cmd)) {
        SearchIndexFileRecord* index = findIndex(del->indexPath);
        if (!index) {
            message = quotedMessage("SearchIndex ", del->indexPath, " not found");
            return 0;
        }
        indexes.deleteItem(index);
        if (deferSaves_)
            settingsPending_ = true; // a run's checkpoint must hold what its identity file records
    } else {
        message = "Unknown command";
        return 0;
    }
    message = cmd->display();
    return 1;
}

int CommandProcessor::processDeleteChangeIDCmd(LIFCommands* cmd, std::string& message)
{
    auto* del = commandAs<DeleteChangeIDCmd>(cmd, message);
    if (!del)
        return 0;
    if (!context_.vid.removeChangeID(del->changeIDToRemove)) {
        message = "ChangeID not found";
        return 0;
    }
    // Done only after the change ID was really removed, so a command naming an unknown ID leaves
    // the search changes as they were.
    forgetAppliedSearchChange(del->changeIDToRemove);
    message = cmd->display();
    return 1;
}

// The command names a target directory, not a target file: the copy keeps the source's file name.
// "C:\in\a.dat" copied to "D:\lib" becomes "D:\lib\a.dat".
int CommandProcessor::processFileCopyCmd(LIFCommands* cmd, std::string& message)
{
    auto* copy = commandAs<FileCopyCmd>(cmd, message);
    if (!copy)
        return 0;
    const std::string source = context_.paths.replaceMacros(copy->sourcePath);
    std::string directory, fileName;
    SplitPathName(source, directory, fileName, 0);
    const std::string target = context_.paths.replaceMacros(copy->targetDirectory) + "\\" + fileName;
    // Both ends are checked before any file is opened or compared, so a refused path leaves the
    // disk untouched.
    if (containedPath(source, message).empty() || containedPath(target, message).empty())
        return 0;
    // The contents are read only when resuming, which spares a normal run from loading both files.
    // A false result here just means that the copy is made again, if overwriting permits.
    const bool alreadyCopied = resuming() && sameContents(source, target);
    // With overwrite at 0 an existing target stops the command, except when it is the identical
    // copy that the stopped run left behind.
    const bool refused = copy->overwrite == 0 && exists(target) && !alreadyCopied;
    // The order matters: copyFile() stands last, so it runs only when the target may be written,
    // the name is not empty and the source exists.
    if (refused || fileName.empty() || !exists(source) || (!alreadyCopied && copyFile(source, target) != 0)) {
        message = formatMessage(10281, source, target);
        return 0;
    }
    message = cmd->display();
    return 1;
}

int CommandProcessor::processFileRenameCmd(LIFCommands* cmd, std::string& message)
{
    auto* rename = commandAs<FileRenameCmd>(cmd, message);
    if (!rename)
        return 0;
    const std::string oldPath = context_.paths.replaceMacros(rename->oldPath);
    const std::string newPath = context_.paths.replaceMacros(rename->newPath);
    const std::string oldNative = containedPath(oldPath, message);
    // The new path is looked at only if the old one passed, so the message about the first failure
    // is not replaced by a second one.
    const std::string newNative = oldNative.empty() ? std::string() : containedPath(newPath, message);
    if (oldNative.empty() || newNative.empty())
        return 0;
    platform::FileSystem& files = platform::fileSystem();
    // When resuming, the old file gone and a regular file at the new path are taken as the rename
    // already done. Both are needed: with the new file missing too, the command fails.
    bool renamed = resuming() && !files.status(oldNative).exists() && files.status(newNative).isRegularFile();
    // Only a regular file is renamed; a directory or a missing file falls through to the error
    // message.
    if (!renamed && files.status(oldNative).isRegularFile()) {
        const int error = files.rename(oldNative, newNative);
        renamed = error == 0;
        if (error == EXDEV) {
            // Another file system: copy, then remove the old file.
            renamed = copyFile(oldPath, newPath) == 0 && files.removeFile(oldNative) == 0;
        }
    }
    if (!renamed) {
        message = formatMessage(10321, oldPath, newPath);
        return 0;
    }
    message = cmd->display();
    return 1;
}

// Sets the site ID of one release in two places, release.chg and the identity file. They are
// handled independently: trouble with the first does not stop the second, and one successful write
// is enough for a return of 1.
int CommandProcessor::processSetSiteIDCmd(LIFCommands* cmd, std::string& message)
{
    auto* site = commandAs<SetFileServerSiteIDCmd>(cmd, message);
    if (!site)
        return 0;
    int updated = 0;
    const std::string releasePath = context_.paths.getDataPath() + "release.chg";
    if (!exists(releasePath)) {
        message = formatMessage(11040, releasePath);
    } else {
        // The file is read into a local object, changed and written back whole, so a failed read
        // ends this part before anything is written.
        ReleaseFile releases;
        if (const ErrorCodes result = releases.read(releasePath); IsError(result)) {
            message = ErrorAsString(result);
        } else if (ReleaseFile::ReleaseInfoRecord* record = releases.findReleaseId(site->releaseID)) {
            record->siteID = site->siteID;
            if (const ErrorCodes written = releases.write(releasePath); IsError(written))
                message = ErrorAsString(written);
            else
                updated = 1;
        }
    }
    const std::string vidPath = context_.identityFilePath();
    if (!exists(vidPath)) {
        message = formatMessage(11040, vidPath);
    } else if (const ErrorCodes result = context_.vid.read(vidPath); IsError(result)) {
        message = ErrorAsString(result);
    } else if (DistributionID* release = context_.vid.findReleaseID(site->releaseID)) {
        release->siteID = site->siteID;
        if (const ErrorCodes saved = identityFileChanged(); IsError(saved))
            message = ErrorAsString(saved);
        else
            updated = 1;
    }
    // Replaces any error text left by the other part: with release.chg missing but the identity
    // file saved, the caller gets 1 and the command's description, not message 11040.
    if (updated)
        message = cmd->display();
    return updated;
}

} // namespace libraxis
