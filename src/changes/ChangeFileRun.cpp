#include "changes/ChangeFileRun.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "text/LineReader.h"
#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"
#include "platform/FileSystem.h"
#include "platform/FileTransaction.h"
#include "platform/StopRequest.h"
#include "release/VidFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

namespace libraxis {
namespace {

// Today's date and the time of day in the locale's representation.
std::string localDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%x %X", &local);
    return std::string(buffer, length);
}

std::string rejection(const std::string& required)
{
    if (!required.empty() && required.front() == '!')
        return "Rejected: Change id " + required.substr(1) + " found in VID file";
    return "Rejected: Required change id " + required + " not found in VID file";
}

bool finalizesBook(const LIFCommands& cmd)
{
    return cmd.kind == LIF_ADD_BOOK || cmd.kind == LIF_REPLACE_BOOK;
}

// Saves of a run wait for its checkpoints while the run lasts.
class DeferredSaves {
public:
    explicit DeferredSaves(CommandProcessor& processor) : processor_(processor), before_(processor.defersSaves())
    {
        processor_.setDeferSaves(true);
    }
    ~DeferredSaves() { processor_.setDeferSaves(before_); }
    DeferredSaves(const DeferredSaves&) = delete;
    DeferredSaves& operator=(const DeferredSaves&) = delete;

private:
    CommandProcessor& processor_;
    bool before_;
};

} // namespace

std::string updateLogFileName(const std::string& dataPath, const std::string& releaseID)
{
    // The release ID comes from the change file: it names a file in the data
    // directory and nothing else, so separators, drive colons and control
    // characters become "_" (a release ID such as "..\..\x" stays a name).
    std::string name = releaseID;
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (name == "." || name == "..")
        name = "_";
    return dataPath + name + ".log";
}

bool ChangeFileRun::requirementMet(const LIFCommands& cmd, const VidFile& vid) const
{
    const std::string& required = cmd.requiredChangeID;
    if (required.empty() || iequals(required, "none"))
        return true;
    if (required.front() == '!')
        return !vid.isChangeIDInList(std::string_view(required).substr(1));
    return vid.isChangeIDInList(required);
}

void ChangeFileRun::writeHeader(std::ostream& log, const VidFile& vid) const
{
    log << localDateTime() << '\n';
    log << processor_.context().modeText() << '\n';
    if (const DistributionID* release = vid.getCurrentRelease())
        log << release->releaseID << '|' << release->installDate << '|' << vid.getCurrentStatus() << '|';
    log << '\n';
}

int ChangeFileRun::commandsBetweenCheckpoints(std::size_t bytes)
{
    const std::size_t gap = bytes / checkpointBytesPerCommand;
    if (gap <= static_cast<std::size_t>(minimumCheckpointGap))
        return minimumCheckpointGap;
    return static_cast<int>(std::min<std::size_t>(gap, std::numeric_limits<int>::max()));
}

bool ChangeFileRun::checkpointDue(int position) const
{
    const int last = checkpoints_.empty() ? 0 : checkpoints_.back();
    return position - last >= commandsBetweenCheckpoints(lastCheckpointBytes_);
}

bool ChangeFileRun::checkpoint(VidFile& vid, int position, std::string& failure)
{
    ChangeContext& context = processor_.context();
    // The bookshelves, the settings file and the identity file reach the disk
    // as one step: an identity file that records a change whose bookshelf
    // lacks it (or the reverse) would make a re-run repeat or miss commands.
    platform::FileTransaction saves(context.checkpointJournalPath(), platform::fileSystem());
    const CommandProcessor::UnsavedChanges unsaved = processor_.unsavedChanges();
    bool held = false;
    ErrorCodes vidResult = NoError;
    {
        platform::ScopedFileSystem holding(saves);
        held = processor_.saveLibraryChanges(failure);
        if (held)
            vidResult = vid.save();
    }
    if (held && IsError(vidResult)) {
        held = false;
        failure = ErrorAsString(vidResult);
    }
    const std::size_t bytes = saves.heldBytes();
    if (held) {
        if (const int error = saves.commit(); error != 0) {
            held = false;
            failure = formatMessage(TextId::ChangesNotSaved, std::strerror(error));
        }
    }
    if (!held) {
        saves.discard();
        stoppedBySaves_ = true;
        // Nothing of the step reached the disk: the changes it held are still
        // to be saved, and the identity file in memory goes back to what the
        // disk records, so that no later save (the end of an installation,
        // the next start) can record a change whose effect was not saved.
        processor_.keepUnsaved(unsaved);
        (void)vid.readText(checkpointedVid_);
        messageBox(context.ui, failure, MessageStyle::error());
        return false;
    }
    processor_.identityFileSaved();
    checkpointedVid_ = vid.toText();
    checkpoints_.push_back(position);
    lastCheckpointBytes_ = bytes;
    return true;
}

void ChangeFileRun::finalizeBook(LIFCommands& cmd, VidFile& vid)
{
    ChangeContext& context = processor_.context();
    int shown = 0;
    std::string message;
    BookshelfRecord* shelf = processor_.findAndLoadBookshelf(cmd.bookshelf, shown, message);
    if (!shelf)
        return;
    DBRecord* entry = shelf->findRecord(cmd.getEntryNumber());
    if (!entry || entry->recordType != DBRecord::book)
        return;
    auto* book = static_cast<BookRecord*>(entry);
    const std::string dataDirectory = context.paths.replaceMacros("$+HOME.\\data\\");
    processor_.deleteFileIfLocal(dataDirectory + book->fileName);
    const FileContainerRecord* container = context.library.getContainer(shelf, book->containerIndex);
    const std::string location = container && container->recordType == FileContainerRecord::directory
        ? context.paths.replaceMacros(container->containerPath())
        : dataDirectory + book->fileName;
    if (location != dataDirectory || book->lastChangeID != cmd.changeID)
        return;
    const auto* line = dynamic_cast<const EntryLineFields*>(&cmd);
    if (!line)
        return;
    int index = context.library.findDirectoryId(shelf, line->directory);
    if (index == -1) {
        std::unique_ptr<FileContainerRecord> record;
        if (cmd.compressed)
            record = std::make_unique<ArchiveRecord>(-1, line->directory);
        else
            record = std::make_unique<DirectoryRecord>(-1, line->directory);
        index = context.library.addContainerRecord(shelf, std::move(record), context.internalProcessing() ? 1 : 0);
    }
    book->containerIndex = index;
    if (const DistributionID* release = vid.getCurrentRelease())
        book->cdromLabel = release->cdMacro;
    context.notifier.entryChanged(*shelf, *book);
    if (!processor_.saveShelf(shelf, message))
        messageBox(context.ui, message, MessageStyle::error());
}

int ChangeFileRun::processPackage(ChangeInfoMgr& changes, const std::string& changeFile, VidFile& vid,
                                  ChangeRunCounters& counters, std::ostream& log, int final)
{
    ChangeContext& context = processor_.context();
    DeferredSaves deferred(processor_);
    checkpoints_.clear();
    lastCheckpointBytes_ = 0;
    stoppedBySaves_ = false;
    checkpointedVid_ = vid.toText();
    writeHeader(log, vid);

    const auto count = static_cast<unsigned>(changes.commands().size());
    std::unique_ptr<ProgressWindow> progress = context.ui.openProgress(formatMessage(TextId::ApplyingChangeFile, changeFile));
    progress->setRange(0, static_cast<unsigned short>(std::min(count, 65535u)));
    progress->setStep(1);

    int result = 1;
    bool stopped = false;
    std::string status = "OK";
    int position = 0;
    // A stop asked by the user (the progress window's Stop) or of the process
    // (the end of the session, a service manager) ends the run after the
    // command carried out, at a checkpoint.
    const auto stopAsked = [&progress] { return progress->cancelled() || platform::stopRequested(); };
    for (LIFCommands& command : changes.commands()) {
        LIFCommands* cmd = &command;
        if (stopAsked()) {
            stopped = true;
            break;
        }
        ++position;
        const bool comment = cmd->kind == LIF_COMMENT;
        if (!comment)
            ++counters.commandCount;
        progress->step();
        log << cmd->changeID << '\t' << cmd->reason << '\t';

        if (!requirementMet(*cmd, vid)) {
            ++counters.rejectedCount;
            log << rejection(cmd->requiredChangeID) << '\n';
        } else {
            ChangeID* recorded = vid.findChangeID(cmd->changeID);
            bool onlyFinalize = false;
            if (recorded && !recorded->finalized() && final) {
                recorded->setFinalized(1);
                onlyFinalize = true;
            }
            if (recorded && !onlyFinalize) {
                status = "OK";
                ++counters.skippedCount;
                log << "skipped\n";
            } else {
                std::string message;
                const int done = onlyFinalize ? 1 : processor_.processCommand(cmd, message);
                result = done;
                if (done) {
                    status = "OK";
                    if (!onlyFinalize)
                        vid.addChangeIDNoCheck(cmd->changeID, final);
                    else if (finalizesBook(*cmd))
                        finalizeBook(*cmd, vid);
                    if (onlyFinalize) {
                        ++counters.appliedCount;
                        log << "Finalized\n";
                    } else if (comment) {
                        log << message << '\n';
                    } else {
                        ++counters.appliedCount;
                        log << "applied\n";
                    }
                } else {
                    status = "Failed: " + message;
                    ++counters.failedCount;
                    log << "failed\t" << message << "\t\n";
                }
            }
        }
        vid.setStatus(status);
        if (checkpointDue(position)) {
            std::string failure;
            if (!checkpoint(vid, position, failure)) {
                // Nothing more is applied: what follows could not be recorded.
                log << "\t\tStopped: " << failure << '\n';
                stopped = true;
                break;
            }
        }
        progress->processEvents();
    }
    if (!stopped && stopAsked())
        stopped = position < static_cast<int>(count);
    if (stopped) {
        result = 0;
        vid.setStatus("Aborted");
    }
    // After a checkpoint that could not be saved nothing more is written: a
    // second try could save the small identity file without the bookshelf
    // that did not fit.
    if (!stoppedBySaves_ && (stopped || position == 0 || checkpoints_.empty() || checkpoints_.back() != position)) {
        std::string failure;
        if (!checkpoint(vid, position, failure))
            result = 0;
    }
    progress.reset();
    context.notifier.libraryChanged();
    return result;
}

UpdateLogDetails parseUpdateLog(std::string_view text)
{
    UpdateLogDetails details;
    LineReader lines(text);
    auto nextLine = [&lines](std::string_view& line) { return lines.next(line); };
    // The text up to `separator` (the whole rest when there is none); `rest` keeps what follows it.
    auto field = [](std::string_view& rest, char separator) {
        const std::size_t at = rest.find(separator);
        const std::string_view value = rest.substr(0, at);
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
        return value;
    };
    std::string_view line;
    if (!nextLine(line))
        return details;
    details.dateTime = std::string(line.substr(0, 127));
    if (!nextLine(line) || !nextLine(line))
        return details;
    std::string_view rest = line;
    details.releaseID = std::string(field(rest, '|').substr(0, 31));
    field(rest, '|');
    details.status = std::string(field(rest, '|').substr(0, 254));
    while (nextLine(line)) {
        UpdateLogRow row;
        rest = line;
        row.changeID = std::string(field(rest, '\t'));
        row.reason = std::string(field(rest, '\t'));
        row.result = std::string(rest);
        details.rows.push_back(std::move(row));
    }
    return details;
}

UpdateLogDetails readUpdateLog(const std::string& path)
{
    std::string text;
    if (path.empty() || platform::readWholeFile(path, text, fileSizeLimit::updateLog) != 0)
        return {};
    return parseUpdateLog(text);
}

} // namespace libraxis
