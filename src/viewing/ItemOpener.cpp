/*
 * Takes a library entry from its record to a running viewer or program. openItem drives the steps
 * and passes a Located value along: locate fills in path and environment, openItem notes the path
 * as archivePath, and extract points path and environment at the temporary copy. Files taken from
 * an archive are started through ThreadedViewer and count as opened at once, while other files go
 * through showDocument, which turns the viewer's result into 1 or 0. Extract entries from an
 * archive also ask for a location, check each destination and then write there. OpenItem resolves
 * a favorite to its entry and joins the same path.
 */
#include "viewing/ItemOpener.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/PathNames.h"
#include "platform/Registry.h"
#include "release/LcpFile.h"
#include "viewing/ExtractList.h"

#include <sys/stat.h>


namespace libraxis {
namespace {

constexpr const char* locationPrompt = "Location unless modified by user";
// Where the user's part of the program's key keeps the last extraction location.
constexpr const char* extractionSubkey = "\\Extraction";
constexpr const char* lastLocationValue = "Last Location";

// Entries of other types make openItem return 0 before a container is looked up.
bool isOpenable(const DBRecord& entry)
{
    switch (entry.recordType) {
    case DBRecord::book:
    case DBRecord::program:
    case DBRecord::extractSingle:
    case DBRecord::extractGroup:
        return true;
    default:
        return false;
    }
}

// Falls back to the given text when the conversion yields nothing, so a message or a file call
// still has a name to work with.
std::string nativeOf(const std::string& path)
{
    const std::string native = platform::toNativePath(path);
    return native.empty() ? path : native;
}

// Each ";"-separated part of an environment text, its macros replaced, as a
// path of this system.
std::string nativeSearchPath(const std::string& text, const InstallationPaths& paths)
{
    std::string result;
    std::size_t pos = 0;
    // The bound is inclusive so that an empty last part is kept: "a;" gives the parts "a" and "",
    // and the result is "a;" again.
    while (pos <= text.size()) {
        std::size_t end = text.find(';', pos);
        if (end == std::string::npos)
            end = text.size();
        // Macros are replaced part by part, after the split, so a ";" inside a replacement does
        // not start a new part.
        const std::string part = paths.replaceMacros(text.substr(pos, end - pos));
        // The test on pos covers an empty first part: for ";b" the result is still empty at the
        // second part, yet the separator has to be written.
        if (!result.empty() || pos > 0)
            result += ';';
        result += part.empty() ? part : nativeOf(part);
        pos = end + 1;
    }
    return result;
}

bool isExecutableFile(const std::string& path)
{
    // stat follows links, so a link to an executable counts as one. Directories usually carry
    // execute bits too, which is why a regular file is required. Any one of the three execute bits
    // is enough.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

// What starts a program entry: an executable file starts itself, whatever
// its extension; a script that may not be executed runs through the
// interpreter its first line names; anything else goes to the viewer of its
// extension (null).
Viewer* programRunner(const std::string& path)
{
    // Both runners are static because the returned pointer is used after this call ends, also by
    // viewers started through ThreadedViewer. They belong to this function, so a caller must not
    // delete them.
    static Launcher launcher("");
    static ScriptLauncher scriptLauncher;
    const std::string native = nativeOf(path);
    if (isExecutableFile(native))
        return &launcher;
    if (ScriptLauncher::interpreterOf(native))
        return &scriptLauncher;
    return nullptr;
}

// True when an existing component on the way from `location` to `destination`
// is a symbolic link, which could lead the write elsewhere.
bool passesThroughLink(const std::string& location, const std::string& destination)
{
    // Only the components of destination are tested; a link within location itself is accepted.
    // Both callers ask isDestinationBelowLocation first, so only names which that check accepted
    // get here.
    std::string path = nativeOf(location);
    // Each component below brings its own "/". The root "/" becomes empty here, and its first
    // component "a" then gives "/a".
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::size_t pos = 0;
    while (pos < destination.size()) {
        // Either separator ends a component. With location "/home/u/" and destination "docs\a.inf"
        // the paths tested are "/home/u/docs" and "/home/u/docs/a.inf".
        std::size_t end = destination.find_first_of("\\/", pos);
        if (end == std::string::npos)
            end = destination.size();
        const std::string component = destination.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == ".")
            continue;
        path += "/" + component;
        // lstat describes the link itself, where stat would describe its target. A link whose
        // target is missing is therefore found as well.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return false; // from here on nothing exists yet
        if (S_ISLNK(info.st_mode))
            return true;
    }
    return false;
}

bool isDirectory(const std::string& nativePath)
{
    // A link to a directory counts as a directory, because stat follows it.
    struct stat info {};
    return !nativePath.empty() && ::stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A location as it is kept: absolute, without a final separator.
std::string keptLocation(const std::string& location)
{
    std::string text = platform::absolutePath(nativeOf(location));
    // "/home/u/out/" becomes "/home/u/out"; the size test keeps the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Callers append a file name directly to the result. The separator follows the style of the
// location: "C:\out" becomes "C:\out\" and "/home/u" becomes "/home/u/". A location that already
// ends in either separator is unchanged.
std::string withSeparator(std::string location)
{
    if (location.empty() || (location.back() != '\\' && location.back() != '/'))
        location += platform::hasDrivePrefix(location) || location.find('\\') != std::string::npos ? '\\' : '/';
    return location;
}

} // namespace

bool reportViewerFailures(const std::vector<ViewerFailure>& failures, UserInterface& ui)
{
    for (const ViewerFailure& failure : failures) {
        // A status of -1 marks a viewer that did not start, so there is no exit status to show;
        // any other value goes into the message as "%s3".
        if (failure.exitStatus == -1)
            showText(ui, TextId::ViewerNotStarted, MessageStyle::error(),
                     {{"%s1", failure.file}, {"%s2", failure.command}});
        else
            showText(ui, TextId::ViewerEnded, MessageStyle::error(),
                     {{"%s1", failure.file}, {"%s2", failure.command}, {"%s3", std::to_string(failure.exitStatus)}});
    }
    return !failures.empty();
}

// A null entry may be passed on: openItem returns 0 for it.
int OpenFunc(DBRecord* entry, ItemOpener& opener)
{
    return opener.openItem(entry);
}

// False means that the container was not found. True says nothing about the file itself, whose
// existence openItem tests afterwards.
bool ItemOpener::locate(DBRecord& entry, const ContainedFile& file, Located& located)
{
    FileContainerRecord* container = ctx_.library.getContainer(entry.bookshelf, file.containerIndex);
    if (!container)
        return false;
    // In a directory the entry is a file of its own, and nothing is put between the two texts, so
    // containerPath has to end in a separator. Any other container is itself the file to find, and
    // extract later takes the member out of it.
    const bool inDirectory = container->recordType == FileContainerRecord::directory;
    const std::string composed = inDirectory ? container->containerPath() + entry.fileName : container->containerPath();
    // The environment keeps its macros for now, because nativeSearchPath replaces them in each
    // part.
    std::string environment = composed;
    located.path = ctx_.paths.replaceMacros(composed);

    if (entry.recordType == DBRecord::book) {
        const auto& book = static_cast<const BookRecord&>(entry);
        // A book linked to another one gets the other's directory as a second part, so
        // "/lib/a.inf" with a linked book in "/books/" gives "/lib/a.inf;/books/". If the linked
        // book is not in a directory, the ";" stays and the last part is empty.
        if (book.isLink && entry.bookshelf) {
            if (const DBRecord* linked = entry.bookshelf->findRecord(book.linkNumber)) {
                environment += ";";
                const ContainedFile* linkedFile = containedFile(linked);
                const FileContainerRecord* linkedContainer =
                    linkedFile ? ctx_.library.getContainer(entry.bookshelf, linkedFile->containerIndex) : nullptr;
                if (linkedContainer && linkedContainer->recordType == FileContainerRecord::directory)
                    environment += linkedContainer->containerPath();
            }
        }
    }
    // The viewer is a program of this system: it gets real paths, never macros.
    located.environment = nativeSearchPath(environment, ctx_.paths);
    return true;
}

int ItemOpener::LoadProperCD(const std::string& path, const std::string& givenLabel)
{
    std::string label = givenLabel;
    // A macro stands for a volume label listed in the identity file, so it has to be resolved
    // before the label can be compared with a drive. Each failure in this block returns 0 without
    // asking for a CD.
    if (containsMacro(label)) {
        const std::string& vidFile = ctx_.vidFileName;
        if (!exists(vidFile)) {
            showText(ctx_.ui, TextId::FileNotFound, MessageStyle::warning(), {{"%s", vidFile}});
            return 0;
        }
        // findDistribution below searches the list that this call loads, so the read has to come
        // first.
        const ErrorCodes read = ctx_.vid.readDList(vidFile);
        if (read == FileNotFound) {
            messageBox(ctx_.ui, replace(ErrorAsString(FileNotFound), "%s", vidFile), MessageStyle::warning());
            return 0;
        }
        if (IsError(read))
            return 0;
        const std::string macro = extractMacro(label);
        const DistributionID* distribution = ctx_.vid.findDistribution(macro);
        if (!distribution) {
            ctx_.ui.showMessage({messageBoxTitle(), ReplaceInternalMacros(libraxis::text(TextId::UnknownCd), REPLACE_PROGRAM_MACRO),
                                 MessageStyle::warning(), TextId::UnknownCd});
            return 0;
        }
        // Only the macro is exchanged; the text around it, such as a ":second" part, stays in the
        // label.
        label = replace(label, macro, distribution->cdLocation);
    }
    // "A:B" is split into "A" and "B", either of which may be the name of the volume. Without a
    // colon, first is the whole label and second is empty.
    const std::size_t colon = label.find(':');
    const std::string first = colon == std::string::npos ? label : label.substr(0, colon);
    const std::string second = colon == std::string::npos ? std::string() : label.substr(colon + 1);
    // The volume name is read anew in each round, so a CD changed while the prompt was open is
    // noticed. The loop ends with a matching volume or with an answer other than Ok.
    for (;;) {
        const std::string volume = GetVolumeName(path);
        // The colon test keeps the empty second of a label without a colon from matching a drive
        // that reports no volume name.
        const bool matches = iequals(label, volume)
                             || (colon != std::string::npos && (iequals(first, volume) || iequals(second, volume)));
        if (matches) {
            // With the right CD in the drive another prompt could not help, so a missing file ends
            // the search with a message.
            if (exists(path))
                return 1;
            showText(ctx_.ui, TextId::FileNotFound, MessageStyle::warning(), {{"%s", nativeOf(path)}});
            return 0;
        }
        const MessageStyle okCancel{MessageIcon::Warning, MessageButtons::OkCancel, MessageResult::Cancel};
        if (showText(ctx_.ui, TextId::InsertCd, okCancel, {{"%s1", first}, {"%s2", ctx_.paths.getCDRomDrive()}})
            != MessageResult::Ok)
            return 0;
    }
}

// On false, located is unchanged. On true, it names the place of the copy in the temporary
// directory, but archive errors are only shown and do not stop the opening, so the copy itself may
// be missing.
bool ItemOpener::extract(const DBRecord& entry, Located& located)
{
    const std::string temp = platform::temporaryDirectory();
    if (temp.empty())
        return false;
    // The copy's name comes from the bookshelf: it may not lead out of the
    // temporary directory, where an older file of that name would be shown.
    if (!isDestinationBelowLocation(entry.fileName)) {
        messageBox(ctx_.ui, LcpCreateError, MessageStyle::warning());
        return false;
    }
    // The name is appended directly, so temporaryDirectory has to return its path with a final
    // separator.
    const std::string copy = nativeOf(temp + entry.fileName);
    // A copy that is already there is used again, so opening an entry a second time does not
    // extract it anew.
    if (!exists(copy)) {
        LXSCompressedFile archive;
        if (const ErrorCodes opened = archive.Open(located.path.c_str(), 1); IsError(opened))
            messageBox(ctx_.ui, opened, MessageStyle::warning());
        // Tried even after a failed open, so the user sees why the member is missing.
        if (const ErrorCodes extracted = archive.ExtractFile(entry.fileName.c_str(), temp.c_str(), 0);
            IsError(extracted))
            messageBox(ctx_.ui, extracted, MessageStyle::warning());
        archive.Close();
    }
    // Path may change only now, because archive.Open above still needed it as the name of the
    // archive. From here on only archivePath holds that name.
    located.environment = temp;
    located.path = copy;
    // Registered for a reused copy too; TemporaryFiles keeps each path once, so repeated openings
    // add nothing.
    ctx_.temporaryFiles.addExtractedCopy(copy);
    return true;
}

// Null leaves the choice to the viewer manager. The order of the tests matters: an entry of
// FileType::win leaves first, so its "hlp" file does not reach the "inf" viewer, while "hlp" files
// of other types do.
Viewer* ItemOpener::viewerRule(const DBRecord& entry, const std::string& path) const
{
    if (fileTypeOf(entry) == FileType::win)
        return nullptr;
    // IPF help files may carry the extension "hlp": the IPF viewer shows them.
    if (ViewerManager::extensionOf(path).substr(0, 3) == "hlp")
        return ctx_.viewers.FindViewer("inf");
    return nullptr;
}

int ItemOpener::showDocument(const Located& located, const std::string& params, Viewer* viewer)
{
    // ViewFile has to run before takeFailures, which collects what went wrong for this path.
    // Failures are looked at before the result, so a viewer that failed produces its own message
    // and not the one for a missing viewer as well.
    const int result = ctx_.viewers.ViewFile(located.environment, located.path, params, 0, 0, viewer);
    if (reportViewerFailures(ctx_.viewers.takeFailures(located.path), ctx_.ui))
        return 0;
    if (result == -1) {
        showText(ctx_.ui, TextId::NoViewer, MessageStyle::warning(), {{"%s", nativeOf(located.path)}});
        return 0;
    }
    return 1;
}

std::string ItemOpener::locationPreset() const
{
    // An empty registryKey turns the memory off: nothing is read here, and rememberLocation writes
    // nothing.
    if (!ctx_.registryKey.empty()) {
        platform::Registry key(ctx_.registryKey + extractionSubkey, platform::RegistryRoot::CurrentUser,
                               platform::kKeyRead, false);
        std::string last;
        // The stored folder may have been removed since, so it is used only if it is still a
        // directory.
        if (key.IsOpen() && key.GetValue(lastLocationValue, last) == platform::kRegistryOk && isDirectory(last))
            return last;
    }
    return platform::documentsDirectory();
}

void ItemOpener::rememberLocation(const std::string& location)
{
    // Stored as an absolute path, so that it means the same folder when a later run starts in
    // another directory.
    const std::string kept = keptLocation(location);
    if (ctx_.registryKey.empty() || !isDirectory(kept))
        return;
    platform::Registry key(ctx_.registryKey + extractionSubkey, platform::RegistryRoot::CurrentUser,
                           platform::kKeySettingsAccess, true);
    // Only a convenience: a registry that cannot be written leaves the preset as it was.
    if (key.IsOpen())
        key.SetValue(lastLocationValue, kept.c_str());
}

void ItemOpener::extractSingle(const DBRecord& entry, const Located& located)
{
    // The cast relies on openItem, which calls this method for DBRecord::extractSingle records
    // only.
    const auto& single = static_cast<const ExtractSingleRecord&>(entry);
    const auto location = ctx_.ui.askLocation({"File Extraction Location", locationPrompt, locationPreset()});
    std::string copied; // where the file went
    if (location) {
        const std::string destination = withSeparator(*location) + single.targetName;
        // The first check is given the name alone, the second looks at what is on disk below the
        // location. Both come before copyFile, since afterwards the file would already be written.
        if (!isDestinationBelowLocation(single.targetName) || passesThroughLink(*location, single.targetName))
            showText(ctx_.ui, TextId::ExtractDestinationOutside, MessageStyle::error(),
                     {{"%s1", single.targetName}, {"%s2", *location}});
        else if (copyFile(located.path, destination) != 0)
            showText(ctx_.ui, TextId::FileNotCopied, MessageStyle::error(), {{"%s1", located.path}, {"%s2", destination}});
        else
            copied = nativeOf(destination);
    }
    // Still empty after a cancelled prompt, a refused destination or a failed copy. A filled text
    // also proves that location holds a value, which the next line relies on. The copy is shown in
    // all these cases.
    if (!copied.empty()) {
        rememberLocation(*location);
        showText(ctx_.ui, TextId::FileExtracted, MessageStyle::information(), {{"%s1", entry.fileName}, {"%s2", copied}});
    }
    // The copy is shown once the user has read where the file went, so that
    // what its viewer may report comes after that message, not over it.
    ThreadedViewer::start(&ctx_.viewers, located.environment, located.path, std::string(), 0,
                          viewerRule(entry, located.path));
}

// Here located.path is the extracted list and located.archivePath the archive with the members it
// names. Returns 0 for an invalid list only; a cancelled prompt counts as handled and gives 1.
int ItemOpener::extractGroup(const Located& located)
{
    const auto answer = ctx_.ui.askLocation({"Group Extraction Location", locationPrompt, locationPreset()});
    if (answer) {
        const std::string location = withSeparator(*answer);
        ExtractList list;
        std::string text;
        // A list file that cannot be read leaves the list empty and ends in the ExtractListEmpty
        // message; only text that was read and does not parse is refused.
        if (platform::readWholeFile(located.path, text, fileSizeLimit::extractList) == 0
            && readExtractList(text, list) != ExtractListStatus::Valid) {
            messageBox(ctx_.ui, "Incorrect Extract List", MessageStyle::error());
            return 0;
        }
        LXSCompressedFile archive;
        const std::string& archivePath = located.archivePath;
        if (const ErrorCodes opened = archive.Open(archivePath.c_str(), 1); IsError(opened))
            messageBox(ctx_.ui, opened, MessageStyle::warning());
        // Refused and failed members enter neither count, as each had its own message. Of five
        // members with one refused, two already present and one failing, the final text reports 1
        // extracted and 2 present.
        std::size_t extractedCount = 0;
        std::size_t presentCount = 0;
        // The two vectors belong together by index: destinations[i] is where members[i] goes.
        for (std::size_t i = 0; i < list.members.size(); ++i) {
            const std::string& destination = list.destinations[i];
            if (!isDestinationBelowLocation(destination) || passesThroughLink(location, destination)) {
                showText(ctx_.ui, TextId::ExtractDestinationOutside, MessageStyle::error(),
                         {{"%s1", destination}, {"%s2", location}});
                continue;
            }
            const std::string target = location + destination;
            // A file that is already at the target is left as it is and only counted.
            if (exists(target)) {
                ++presentCount;
                continue;
            }
            // The last argument is 1 with a complete target file name, whereas extract passes 0
            // with a directory.
            if (const ErrorCodes extracted = archive.ExtractFile(list.members[i].c_str(), target.c_str(), 1);
                IsError(extracted))
                messageBox(ctx_.ui, extracted, MessageStyle::warning());
            else
                ++extractedCount;
        }
        archive.Close();
        // Where the files went, instead of the raw list in a viewer.
        const std::string shownLocation = keptLocation(location).empty() ? location : keptLocation(location);
        if (list.members.empty()) {
            showText(ctx_.ui, TextId::ExtractListEmpty, MessageStyle::information(), {{"%s", shownLocation}});
        } else {
            // Done after the loop, because rememberLocation keeps only folders that exist, and
            // this one may exist only since the extraction.
            rememberLocation(location);
            showText(ctx_.ui, TextId::ExtractListDone, MessageStyle::information(),
                     {{"%s1", shownLocation}, {"%s2", std::to_string(extractedCount)},
                      {"%s3", std::to_string(presentCount)}});
        }
    }
    return 1;
}

int ItemOpener::openItem(DBRecord* entry)
{
    if (!entry || !isOpenable(*entry))
        return 0;
    const ContainedFile* file = containedFile(entry);
    Located located;
    if (!file || !locate(*entry, *file, located))
        return 0;

    // A missing file has two more chances: a program may lie in the program directory, and a file
    // on a CD may appear once the right CD is in. Books and extract entries skip the first.
    if (!exists(located.path)) {
        const std::string inProgramDirectory = ctx_.paths.getBinPath() + entry->fileName;
        if (entry->recordType == DBRecord::program && exists(inProgramDirectory)) {
            located.path = nativeOf(ctx_.paths.replaceMacros(inProgramDirectory));
            located.environment = nativeOf(ctx_.paths.replaceMacros(ctx_.paths.getBinPath()));
        } else if (isCdRomFile(located.path) && !file->cdromLabel.empty()) {
            // After a result of 1 the path is known to exist, so the steps below can go on with
            // it.
            if (!LoadProperCD(located.path, file->cdromLabel))
                return 1;
        } else {
            showText(ctx_.ui, TextId::FileNotFound, MessageStyle::warning(), {{"%s", nativeOf(located.path)}});
            return 0;
        }
    }

    const bool inArchive = file->compressed != 0;
    // Has to stand between the search above, which may still change path, and extract, which
    // replaces it with the copy.
    located.archivePath = located.path;
    if (inArchive && !extract(*entry, located))
        return 0;

    switch (entry->recordType) {
    case DBRecord::book: {
        auto& book = static_cast<BookRecord&>(*entry);
        // Written before either way of showing the book, so the hand-over file is there when the
        // viewer starts.
        WriteTempFileForPlugIn(book, ctx_.mode, ctx_.temporaryFiles, ctx_.ui);
        if (inArchive) {
            ThreadedViewer::start(&ctx_.viewers, located.environment, located.path, std::string(), 0,
                                  viewerRule(*entry, located.path));
            return 1;
        }
        return showDocument(located, std::string(), viewerRule(*entry, located.path));
    }
    case DBRecord::program: {
        const auto& program = static_cast<const ProgramRecord&>(*entry);
        // programRunner is given the extracted copy, so the mode bits and first line of the copy
        // decide how it starts.
        if (inArchive) {
            ThreadedViewer::start(&ctx_.viewers, located.environment, located.path, program.parameters, 0,
                                  programRunner(located.path));
            return 1;
        }
        return showDocument(located, program.parameters, programRunner(located.path));
    }
    case DBRecord::extractSingle:
        // Outside an archive the file is shown where it lies, and no location is asked for.
        if (!inArchive)
            return showDocument(located, std::string(), viewerRule(*entry, located.path));
        extractSingle(*entry, located);
        return 1;
    case DBRecord::extractGroup: {
        if (!inArchive)
            return showDocument(located, std::string(), viewerRule(*entry, located.path));
        return extractGroup(located);
    }
    default:
        return 0;
    }
}

int ItemOpener::OpenItem(FavoriteBookRecord* favorite)
{
    if (!favorite)
        return 0;
    BookshelfRecord* shelf = ctx_.library.findBookshelf(favorite->bookshelfNumber);
    if (!shelf)
        return 0;
    // The entry can be looked up only in a loaded bookshelf, so loading comes before findRecord.
    if (!shelf->loaded && IsError(shelf->load()))
        return 0;
    DBRecord* entry = shelf->findRecord(static_cast<int>(favorite->entryNumber));
    if (!entry)
        return 0;
    // Comes before openItem, which starts the viewer: the page has to be on disk by then. openItem
    // adds the book file itself.
    if (entry->recordType == DBRecord::book)
        WriteTempPageFileForPlugIn(static_cast<const BookRecord&>(*entry), *favorite, ctx_.mode, ctx_.temporaryFiles,
                                   ctx_.ui);
    return openItem(entry);
}

} // namespace libraxis
