/*
 * Adds, deletes, recovers and copies whole bookshelves, with questions, messages and progress
 * going through the user interface in the shared context. The command methods gather input and
 * hand it to addBookshelf, setActive or changeContainers, which do the work. A change of
 * containers first maps the installation containers to counterparts and saves the settings file if
 * it added some. Then it takes one book at a time: bring the file or archive member over, re-point
 * the book, save the bookshelf. That order matters, because a book may only point at a container
 * that is stored and holds its file.
 */
#include "changes/BookshelfMaintenance.h"

#include "common/Constants.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "release/LcpFile.h"
#include "text/CaseInsensitive.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace libraxis {
namespace {


std::string withNumber(TextId textId, long number)
{
    return replace(libraxis::text(textId), "%d", std::to_string(number));
}

std::string withText(TextId textId, const std::string& text)
{
    return replace(libraxis::text(textId), "%s", text);
}

bool endsWithSeparator(std::string_view path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

} // namespace

void BookshelfMaintenance::tell(const std::string& text, MessageStyle style)
{
    messageBox(ctx_.ui, text, style);
}

// Each caller passes its own place number (6 and 7 in mapContainers, 8 in changeContainers, 9 in
// moveMember, 10 in chooseBookshelf), so the number in a message leads back to one spot. A new
// call needs a number that is not in use.
void BookshelfMaintenance::internalError(int place)
{
    tell(replace(ReplaceInternalMacros(libraxis::text(TextId::InternalError), REPLACE_VENDOR_MACRO), "%d", std::to_string(place)));
}

bool BookshelfMaintenance::saveSettingsFile()
{
    // Without a save function in the context there is nothing to do, and that counts as saved.
    // Otherwise a code other than NoError is shown to the user and reported as false.
    const ErrorCodes saved = ctx_.saveSettingsFile ? ctx_.saveSettingsFile() : NoError;
    if (saved == NoError)
        return true;
    messageBox(ctx_.ui, saved, MessageStyle::error());
    return false;
}

// ---- adding ---------------------------------------------------------------

std::string BookshelfMaintenance::dataFileNameFor(std::string_view entered) const
{
    std::string name(entered);
    // The part after the last dot decides, so "shelf.dat" is kept and becomes "shelf.dat.lbs".
    const std::size_t dot = name.rfind('.');
    const std::size_t separator = name.find_last_of("\\/");
    // A dot before the last separator belongs to a directory: in "my.dir\shelf" the dot is at 2
    // and the separator at 6, so the name has no extension and becomes "my.dir\shelf.lbs".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator) ||
        !iequals(std::string_view(name).substr(dot + 1), "lbs"))
        name += ".lbs";
    if (separator == std::string::npos)
        return "$+HOME.\\data\\" + name;
    // A file of the installation stays found when the installation moves.
    std::string base = ctx_.paths.getAppBasePath();
    // The closing separator keeps a neighbour with a longer name from matching: with the base
    // "/opt/app/", the path "/opt/app2/x.lbs" is not taken for a file of the installation.
    if (!base.empty() && !endsWithSeparator(base))
        base += '/';
    // The name must be longer than the base, so something is left to store. With the base
    // "/opt/app/", "/opt/app/data/x.lbs" is stored as "$+HOME.\data\x.lbs". A path that does not
    // begin with exactly the base is returned as entered, apart from the added extension.
    if (!base.empty() && name.size() > base.size() && name.compare(0, base.size(), base) == 0) {
        std::string rest = name.substr(base.size());
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return "$+HOME.\\" + rest;
    }
    return name;
}

// The checks run from the cheapest to the one that searches the library, and the first that fails
// supplies the message. The failures carry NoError as their code, so the text alone tells the
// reason.
Outcome<> BookshelfMaintenance::acceptsName(std::string_view name) const
{
    if (name.empty())
        return Failure{NoError, libraxis::text(TextId::BookshelfNameEmpty)};
    // The settings file holds the name as "[name:description]" on one line.
    if (name.find_first_of(":[]\r\n") != std::string_view::npos)
        return Failure{NoError, libraxis::text(TextId::BookshelfNameInvalid)};
    if (ctx_.library.findBookshelf(name))
        return Failure{NoError, withText(TextId::BookshelfNameTaken, std::string(name))};
    return {};
}

BookshelfRecord* BookshelfMaintenance::addBookshelfCmd()
{
    // A refused entry comes back in the window, so the user corrects it instead of typing it again.
    NewBookshelf entered;
    // The loop ends when a bookshelf was added or the user cancels. addBookshelf has already told
    // the user why it refused, so nothing more is said here before the window opens again.
    while (const std::optional<NewBookshelf> request = ctx_.ui.askNewBookshelf(entered)) {
        if (BookshelfRecord* shelf = addBookshelf(*request))
            return shelf;
        entered = *request;
    }
    return nullptr;
}

BookshelfRecord* BookshelfMaintenance::addBookshelf(const NewBookshelf& request)
{
    // The checks that need no change to the library come first, so a refusal up to this point of
    // the method leaves nothing to undo.
    if (ctx_.library.getTotalBookshelfCount() >= maxBookshelves) {
        tell(withNumber(TextId::BookshelfBarFull, maxBookshelves));
        return nullptr;
    }
    if (const Outcome<> accepted = acceptsName(request.name); !accepted) {
        tell(accepted.message(), MessageStyle::warning());
        return nullptr;
    }
    if (request.dataFile.empty()) {
        tell(libraxis::text(TextId::BookshelfDataFileEmpty), MessageStyle::warning());
        return nullptr;
    }
    auto newShelf = std::make_unique<BookshelfRecord>();
    // The library takes ownership below, so the plain pointer is fetched while newShelf still
    // holds the record.
    BookshelfRecord* shelf = newShelf.get();
    shelf->setSystemName(request.name);
    shelf->setDataFileName(dataFileNameFor(request.dataFile));
    shelf->active = 1;
    shelf->bookshelfNumber = ctx_.library.getNextBookshelfNumber();
    shelf->highestInternalIndex = INVALID_DIR_INDEX;
    shelf->highestUserIndex = USER_INDEX_OFFSET;
    // The button after the last one the library numbered.
    unsigned long commandId = BASE_TOOL_BAR_CMD_ID;
    // The new bookshelf is not in the library yet, so only the others count. With command ids
    // BASE_TOOL_BAR_CMD_ID and BASE_TOOL_BAR_CMD_ID + 4 in use, the new one gets
    // BASE_TOOL_BAR_CMD_ID + 5; a gap is not filled. In an empty library the base itself is used.
    for (const BookshelfRecord& other : ctx_.library.shelves())
        commandId = std::max(commandId, other.cmdId + 1);
    shelf->setCmdId(commandId);
    shelf->setChanged();
    ctx_.library.addBookshelf(std::move(newShelf));

    // A data file that exists already is the bookshelf's: it is left as it is.
    const std::string path = shelf->dataFilePath();
    if (!exists(path)) {
        std::string directory, file;
        SplitPathName(path, directory, file, 0);
        if (!directory.empty())
            CreateDirectoryPath(directory);
        // The empty file is created through a record of its own, not the one in the library. The
        // stored name can begin with "$+HOME.", so the record is given the macro paths before
        // create sees that name.
        BookshelfRecord scratch;
        scratch.setMacroPaths(&ctx_.paths.macroPaths());
        if (IsError(scratch.create(shelf->dataFileName))) {
            // The bookshelf is taken out again before the notification and the save below, so
            // neither of them sees one that has no data file. The pointer must not be used after
            // this.
            ctx_.library.deleteBookshelf(shelf);
            tell(libraxis::text(TextId::BookshelfDataFileNotSaved) + "\n" + path);
            return nullptr;
        }
    }
    ctx_.notifier.bookshelvesChanged();
    saveSettingsFile();
    return shelf;
}

// ---- deleting and recovering ------------------------------------------------

BookshelfRecord* BookshelfMaintenance::chooseBookshelf(TextId promptId, bool active)
{
    std::vector<BookshelfRecord*> rows;
    // A bookshelf without a name is not offered, as it would be an empty row in the list.
    for (BookshelfRecord& shelf : ctx_.library.shelves())
        if ((shelf.active != 0) == active && !shelf.systemName.empty())
            rows.push_back(&shelf);
    // An empty list opens no window. Only the search for deleted bookshelves explains itself; for
    // active ones the result is simply null.
    if (rows.empty()) {
        if (!active)
            tell(libraxis::text(TextId::BookshelfNoneDeleted), MessageStyle::information());
        return nullptr;
    }
    ListRequest request{libraxis::text(TextId::BookshelvesListTitle), {}, {}, {}, libraxis::text(promptId)};
    for (const BookshelfRecord* shelf : rows)
        request.rows.push_back(shelf->displayName());
    const std::optional<ListAnswer> answer = ctx_.ui.chooseFromList(request);
    if (!answer || answer->selected.empty())
        return nullptr;
    // The answer holds row numbers, and rows has the same order as the list shown, so the number
    // picks the record directly. It is checked first because an index past the end of the vector
    // would be undefined behaviour.
    if (answer->selected.front() >= rows.size()) {
        internalError(10);
        return nullptr;
    }
    return rows[answer->selected.front()];
}

BookshelfRecord* BookshelfMaintenance::deleteBookshelfCmd()
{
    // At least one bookshelf must stay active. The rule is kept here and not in setActive, so
    // another caller of setActive has to check the count itself.
    if (ctx_.library.getActiveBookshelfCount() < 2)
        return nullptr;
    BookshelfRecord* shelf = chooseBookshelf(TextId::ChooseBookshelfToDelete, true);
    return shelf && setActive(*shelf, false) ? shelf : nullptr;
}

BookshelfRecord* BookshelfMaintenance::recoverBookshelfCmd()
{
    BookshelfRecord* shelf = chooseBookshelf(TextId::ChooseBookshelfToRecover, false);
    return shelf && setActive(*shelf, true) ? shelf : nullptr;
}

bool BookshelfMaintenance::setActive(BookshelfRecord& shelf, bool active)
{
    // The bookshelf on show must not vanish under the window, so the refusal comes before the flag
    // is touched. Recovering has no such limit.
    if (!active && ctx_.shownBookshelf() == &shelf) {
        tell(libraxis::text(TextId::ShownBookshelfCannotBeDeleted), MessageStyle::warning());
        return false;
    }
    shelf.active = active ? 1 : 0;
    shelf.setChanged();
    ctx_.notifier.bookshelvesChanged();
    saveSettingsFile();
    return true;
}

// ---- changing containers ------------------------------------------------------

BookshelfRecord* BookshelfMaintenance::copyBookshelfCmd()
{
    BookshelfRecord* shelf = chooseBookshelf(TextId::ChooseBookshelfToCopy, true);
    if (!shelf)
        return nullptr;
    // Asked here as well as in changeContainers, so the user is not made to choose a directory for
    // a change that would then be refused.
    if (refuseSecondChange(*shelf))
        return nullptr;
    // The local data directory, as the user's file system names it.
    std::string preset = platform::toNativePath(ctx_.paths.getLocalBasePath() + "\\data\\");
    std::optional<std::string> target;
    while (true) {
        target = ctx_.ui.askLocation({libraxis::text(TextId::BookshelfChangeContainerTitle), libraxis::text(TextId::BookshelfCopyTargetPrompt), preset});
        if (!target)
            return nullptr;
        if (!target->empty())
            break;
        tell(libraxis::text(TextId::BookshelfPleaseEnterDirectory), MessageStyle::warning());
    }
    std::unique_ptr<ProgressWindow> progress = ctx_.ui.openProgress(libraxis::text(TextId::BookshelfCopyStatusTitle));
    // changeContainers gives no value only when it could not start. A cancelled run therefore
    // still returns the bookshelf, since books may have moved before the user cancelled.
    return changeContainers(*shelf, *target, *progress) ? shelf : nullptr;
}

bool BookshelfMaintenance::refuseSecondChange(const BookshelfRecord& shelf)
{
    for (const FileContainerRecord& container : shelf.containers())
        if (container.index >= COPY_INDEX_OFFSET) {
            tell(libraxis::text(TextId::BookshelfAlreadyCopied), MessageStyle::information());
            return true;
        }
    return false;
}

std::optional<BookshelfMaintenance::ContainerMapping>
BookshelfMaintenance::mapContainers(BookshelfRecord& shelf, const std::string& target)
{
    // Every installation container is checked before one is added, so a
    // refusal leaves the library as it was.
    std::vector<const FileContainerRecord*> installed;
    for (const FileContainerRecord& container : shelf.containers()) {
        // Only installation containers, from 0 up to but not including USER_INDEX_OFFSET, get a
        // counterpart; the user's own containers are passed over.
        if (container.index >= USER_INDEX_OFFSET || container.index < 0)
            continue;
        // The new path is built from what follows the first backslash, so a path without one
        // cannot be mapped. Likewise only directories and archives have a counterpart type to
        // create below.
        if ((container.recordType != FileContainerRecord::directory &&
             container.recordType != FileContainerRecord::archive) ||
            container.containerPath().find('\\') == std::string::npos) {
            internalError(6);
            return std::nullopt;
        }
        installed.push_back(&container);
    }
    ContainerMapping mapping;
    bool added = false;
    for (const FileContainerRecord* container : installed) {
        const std::string& oldPath = container->containerPath();
        // The part up to the first backslash is replaced by the target, which must already end
        // with a separator. With the target "D:\Copy\", the path "E:\books\a" becomes
        // "D:\Copy\books\a".
        const std::string newPath = target + oldPath.substr(oldPath.find('\\') + 1);
        const bool isDirectory = container->recordType == FileContainerRecord::directory;
        int index = isDirectory ? ctx_.library.findDirectoryId(&shelf, newPath)
                                : ctx_.library.findArchiveId(&shelf, newPath);
        // A container that is already known under the new path is used again. Otherwise the new
        // index is the old one plus COPY_INDEX_OFFSET, so 3 becomes 503 with an offset of 500; if
        // that is taken, the library supplies the next free copy index.
        if (index < 0) {
            index = container->index + COPY_INDEX_OFFSET;
            if (shelf.isIdInUse(static_cast<unsigned>(index)))
                index = ctx_.library.getNextCopyDirIndex(&shelf);
            if (index < 0 || index == BookshelfManager::noBookshelfIndex) {
                internalError(7);
                return std::nullopt;
            }
            if (isDirectory) {
                shelf.addContainer(std::make_unique<DirectoryRecord>(index, newPath));
            } else {
                auto archive = std::make_unique<ArchiveRecord>(index, newPath);
                // The counterpart must be an archive of the same kind. The cast holds because a
                // record that is not a directory was checked above to be an archive.
                archive->archiveKind = static_cast<const ArchiveRecord*>(container)->archiveKind;
                shelf.addContainer(std::move(archive));
            }
            // The highest copy index only rises, so a reused or lower index never pulls it back.
            if (index > shelf.highestCopyIndex)
                shelf.setHighestCopyIndex(static_cast<unsigned>(index));
            shelf.setChanged();
            added = true;
        }
        mapping.emplace_back(container->index, index);
    }
    // The settings file holds the new containers before a book points at one.
    if (added && !saveSettingsFile())
        return std::nullopt;
    return mapping;
}

std::optional<BookshelfMaintenance::ContainerChange>
BookshelfMaintenance::changeContainers(BookshelfRecord& shelf, std::string targetDirectory, ProgressWindow& progress)
{
    // Repeated from copyBookshelfCmd because this method is public and can be called without it.
    if (refuseSecondChange(shelf))
        return std::nullopt;
    if (targetDirectory.empty()) {
        tell(libraxis::text(TextId::BookshelfPleaseEnterDirectory), MessageStyle::warning());
        return std::nullopt;
    }
    // mapContainers joins the target and the rest of the path without adding a separator, so the
    // target has to end with one.
    if (!endsWithSeparator(targetDirectory))
        targetDirectory += '\\';
    // A bookshelf loaded for the change alone is let go again at its end.
    const bool wasLoaded = shelf.loaded != 0;
    if (const ErrorCodes loaded = shelf.load(); IsError(loaded)) {
        tell(shelf.errorText(loaded));
        return std::nullopt;
    }
    if (shelf.isDamaged()) {
        tell(shelf.errorText(LbsTagError));
        return std::nullopt;
    }
    const std::optional<ContainerMapping> mapping = mapContainers(shelf, targetDirectory);
    if (!mapping)
        return std::nullopt;

    progress.setStatusLine(withText(TextId::BookshelfCopyStatusBookshelf, shelf.systemName));
    // The books are listed before the first one changes, so the loop works through a fixed list
    // while it saves the bookshelf and lets window events run.
    std::vector<DBRecord*> entries;
    entries.reserve(shelf.entryCount());
    for (DBRecord& entry : shelf.allRecords())
        entries.push_back(&entry);
    // The range is an unsigned short, so the count is capped before the cast: 70000 entries give
    // 65535, where a bare cast would wrap to 4464.
    progress.setRange(0, static_cast<unsigned short>(std::min<std::size_t>(entries.size(), 0xffff)));
    progress.setStep(1);
    ContainerChange result;
    result.completed = true;
    for (DBRecord* entry : entries) {
        // Events are handled first so that a click on Cancel is seen here, between two books. A
        // book that was begun is always finished or put back before the loop stops.
        progress.processEvents();
        if (progress.cancelled()) {
            result.completed = false;
            break;
        }
        progress.setStatusLine(withText(TextId::BookshelfCopyStatusBook, entry->fileName));
        progress.step();
        // The step is counted above for entries that are not books too, because the range was set
        // from all entries. Past this check the cast to BookRecord is valid.
        if (entry->recordType != DBRecord::book)
            continue;
        auto& book = static_cast<BookRecord&>(*entry);
        if (book.containerIndex < 0 || book.containerIndex >= USER_INDEX_OFFSET)
            continue;
        const auto pair = std::find_if(mapping->begin(), mapping->end(),
                                       [&book](const auto& item) { return item.first == book.containerIndex; });
        // A book whose container has no counterpart keeps it and is counted neither as moved nor
        // as failed. For a compressed book that is reported as an internal error; a plain file is
        // passed over silently.
        if (pair == mapping->end()) {
            if (book.compressed)
                internalError(8);
            continue;
        }
        const BookMove move = book.compressed ? moveMember(shelf, book, pair->second)
                                              : moveFile(shelf, book, pair->second, progress);
        if (move == BookMove::moved)
            ++result.moved;
        else if (move == BookMove::failed)
            ++result.failed;
    }
    tell(libraxis::text(result.completed ? TextId::BookshelfCopyFinished : TextId::BookshelfCopyNotCompleted), MessageStyle::information());
    // Window events ran during the loop, so the bookshelf may be on show by now; then it has to
    // stay loaded. Unloading loses no move, because each was saved in its own step.
    if (!wasLoaded && ctx_.shownBookshelf() != &shelf) {
        shelf.unload();
        shelf.changed = 0;
    }
    return result;
}

// The caller sets the new container index before the call and must put the old one back on false.
// The window hears of the book only after the save, so it is never told of a move that was not
// stored.
bool BookshelfMaintenance::saveAfterMove(BookshelfRecord& shelf, BookRecord& book)
{
    shelf.markEntriesChanged();
    if (const ErrorCodes saved = shelf.save(); IsError(saved)) {
        tell(shelf.errorText(saved));
        return false;
    }
    ctx_.notifier.entryChanged(shelf, book);
    return true;
}

BookshelfMaintenance::BookMove BookshelfMaintenance::moveFile(BookshelfRecord& shelf, BookRecord& book, int newIndex,
                                                              ProgressWindow&)
{
    const std::string oldDirectory = shelf.getDirectory(static_cast<unsigned>(book.containerIndex));
    const std::string newDirectory = shelf.getDirectory(static_cast<unsigned>(newIndex));
    const std::string source = ctx_.paths.nativePath(oldDirectory + book.fileName);
    const std::string target = ctx_.paths.nativePath(newDirectory + book.fileName);
    bool copied = false;
    // A file already at the target is taken as the book's copy and not overwritten. copied then
    // stays false, which also keeps the source from being deleted further down.
    if (!exists(target)) {
        if (const int error = copyFile(source, target); error != 0) {
            std::string text = replace(replace(libraxis::text(TextId::FileNotCopied), "%s1", source), "%s2", target);
            tell(text + " " + libraxis::text(TextId::BookshelfReasonLabel) + " " + std::to_string(error));
            return BookMove::failed;
        }
        copied = true;
    }
    // The old index is needed twice: to put the book back if the save fails, and to find other
    // books that still use the old file.
    const std::int32_t oldIndex = book.containerIndex;
    book.containerIndex = newIndex;
    if (!saveAfterMove(shelf, book)) {
        // The file saved still names the old container, whose file stays.
        book.containerIndex = oldIndex;
        return BookMove::failed;
    }
    // A file of the release medium is never deleted, even when the medium is a local directory;
    // nor is a file that another book of the bookshelf still finds there.
    const auto stillUsed = std::ranges::any_of(shelf.allRecords(), [&](const DBRecord& other) {
        return &other != &book && other.recordType == DBRecord::book &&
               static_cast<const BookRecord&>(other).containerIndex == oldIndex && iequals(other.fileName, book.fileName);
    });
    if (copied && !stillUsed && !isCdRomFile(oldDirectory) && isLocalFile(source)) {
        // A file that came from a read-only medium can still carry that attribute, and on Windows
        // std::remove fails on such a file. The result of the removal is not checked: the book is
        // already saved at its new place and counts as moved.
        platform::fileSystem().setReadOnly(source, false);
        std::remove(source.c_str());
    }
    return BookMove::moved;
}

// Unlike moveFile, this leaves the source as it is: the member is extracted and added to the new
// archive, but not removed from the old one.
BookshelfMaintenance::BookMove BookshelfMaintenance::moveMember(BookshelfRecord& shelf, BookRecord& book, int newIndex)
{
    const std::string source = ctx_.paths.nativePath(shelf.getArchive(static_cast<unsigned>(book.containerIndex)));
    const std::string target = ctx_.paths.nativePath(shelf.getArchive(static_cast<unsigned>(newIndex)));
    LXSCompressedFile targetArchive;
    int found = 0;
    if (!exists(target)) {
        std::string directory, file;
        SplitPathName(target, directory, file, 0);
        // A directory that is there already is fine, so EEXIST is not an error here.
        if (const int error = CreateDirectoryPath(directory); error != 0 && error != EEXIST) {
            internalError(9);
            return BookMove::failed;
        }
        if (const ErrorCodes created = targetArchive.Create(target.c_str()); IsError(created)) {
            messageBox(ctx_.ui, created, MessageStyle::error());
            return BookMove::failed;
        }
    } else {
        if (const ErrorCodes opened = targetArchive.Open(target.c_str(), 0); IsError(opened)) {
            messageBox(ctx_.ui, opened, MessageStyle::error());
            return BookMove::failed;
        }
        // found tells whether the member is in the target already. If so, the copying below is
        // skipped and the book is only re-pointed. For an archive just created it stays 0.
        if (const ErrorCodes searched = targetArchive.FindFile(book.fileName.c_str(), found); IsError(searched)) {
            messageBox(ctx_.ui, searched, MessageStyle::error());
            return BookMove::failed;
        }
    }
    if (!found) {
        // The member travels through a directory of its own, so no other file is read or replaced.
        QTemporaryDir scratch;
        if (!scratch.isValid()) {
            tell(libraxis::text(TextId::BookshelfTemporaryFileFailed));
            return BookMove::failed;
        }
        const std::string directory = scratch.path().toStdString() + "/";
        LXSCompressedFile sourceArchive;
        // result carries the first error through the steps below: each runs only while there is
        // none, and a single check at the end reports it. The source is closed either way.
        ErrorCodes result = sourceArchive.Open(source.c_str(), 1);
        if (!IsError(result))
            result = sourceArchive.ExtractFile(book.fileName.c_str(), directory.c_str(), 0);
        sourceArchive.Close();
        std::string extracted, memberName;
        // Only the last part of the name is used to look in the scratch directory: for "sub\a.txt"
        // the extracted file is expected as "a.txt". The directory part lands in memberName and is
        // not used further.
        SplitPathName(book.fileName, memberName, extracted, 0);
        extracted = directory + extracted;
        // An extraction that reports success but leaves no file at the expected place is turned
        // into an error here, before AddFile is given that path.
        if (!IsError(result) && !exists(extracted))
            result = LcpNotFoundError;
        if (!IsError(result))
            result = targetArchive.AddFile(extracted.c_str(), 0);
        if (IsError(result)) {
            messageBox(ctx_.ui, result, MessageStyle::error());
            return BookMove::failed;
        }
        // Closing can fail as well, and the book must not be re-pointed to an archive that was not
        // finished, so this result is checked like the others.
        if (const ErrorCodes closed = targetArchive.Close(); IsError(closed)) {
            messageBox(ctx_.ui, closed, MessageStyle::error());
            return BookMove::failed;
        }
    }
    // When the member was found in the target, the archive is still open at this point.
    targetArchive.Close();
    const std::int32_t oldIndex = book.containerIndex;
    book.containerIndex = newIndex;
    if (!saveAfterMove(shelf, book)) {
        book.containerIndex = oldIndex;
        return BookMove::failed;
    }
    return BookMove::moved;
}

} // namespace libraxis
