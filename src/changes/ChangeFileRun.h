#pragma once
// Carrying out one change file against the library: per command, decide
// whether it may run (its required change ID), has run already (its own
// change ID is recorded), or must only be finalized (recorded by a
// preliminary run, met again by a final one); hand the commands that run to
// the command processor; record their change IDs in the identity file; count;
// write one update-log line per command.
//
// Checkpoints: the changed bookshelves and the settings file are saved, and
// the identity file with them as one step (platform::FileTransaction), when
// the commands since the last checkpoint reach commandsBetweenCheckpoints()
// of the bytes that checkpoint wrote, and at the end. The identity file on
// disk therefore never records a change the library files do not hold, and a
// run that was interrupted resumes cleanly: the commands after the last
// checkpoint are carried out again.
//
// Why the gap grows with the bytes: a checkpoint rewrites whole files, so at
// a fixed gap its cost per command grows with the bookshelf (a 100,000-entry
// bookshelf is 16 MB). A gap of at least one command per 64 KiB written keeps
// what checkpoints write per command below 64 KiB whatever the size of the
// library; at least 25 commands, so that small libraries keep the short gap.
// The price is more commands to carry out again after an interruption (250
// for a 16 MB bookshelf), each far cheaper than the checkpoint they spare.

#include "changes/ChangeInfoMgr.h"
#include "changes/CommandProcessor.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace libraxis {

class VidFile;

// Incremented by a run, never reset: the caller may add up several runs.
struct ChangeRunCounters {
    int commandCount = 0;  // every command but comments
    int skippedCount = 0;  // already recorded, nothing to finalize
    int rejectedCount = 0; // required change ID condition not met
    int failedCount = 0;   // the command processor failed
    int appliedCount = 0;  // carried out or finalized
};

class ChangeFileRun {
public:
    // The shortest gap between two checkpoints, in commands.
    static constexpr int minimumCheckpointGap = 25;
    // What a checkpoint may write per command of its gap.
    static constexpr std::size_t checkpointBytesPerCommand = 64 * 1024;
    // The commands after a checkpoint that wrote `bytes` until the next one.
    static int commandsBetweenCheckpoints(std::size_t bytes);

    explicit ChangeFileRun(CommandProcessor& processor) : processor_(processor) {}

    // Carries out `changes` (read from `changeFile`). `final` is 1 for a
    // release, 0 for a package. Returns the result of the last command carried
    // out or finalized; 1 when none was; 0 after a stop or a failed checkpoint.
    int processPackage(ChangeInfoMgr& changes, const std::string& changeFile, VidFile& vid,
                       ChangeRunCounters& counters, std::ostream& log, int final);

    // The command positions after which checkpoints were saved (the end of
    // the run counts as the position of its last command).
    const std::vector<int>& checkpoints() const { return checkpoints_; }
    // True when the run stopped because a checkpoint could not be saved: the
    // installation is not over and is carried on by running it again.
    bool stoppedBySaves() const { return stoppedBySaves_; }

private:
    bool requirementMet(const LIFCommands& cmd, const VidFile& vid) const;
    void finalizeBook(LIFCommands& cmd, VidFile& vid);
    bool checkpoint(VidFile& vid, int position, std::string& failure);
    bool checkpointDue(int position) const;
    void writeHeader(std::ostream& log, const VidFile& vid) const;

    CommandProcessor& processor_;
    std::vector<int> checkpoints_;
    std::size_t lastCheckpointBytes_ = 0;
    bool stoppedBySaves_ = false;
    // The identity file as the last checkpoint wrote it (as the run found it before the first).
    std::string checkpointedVid_;
};

// What the details window shows of an update log.
struct UpdateLogRow {
    std::string changeID;
    std::string reason;
    std::string result; // the rest of the line: the result and any message after it
};

struct UpdateLogDetails {
    std::string dateTime;  // first line, at most 127 characters
    std::string releaseID; // up to the first "|" of the third line, at most 31 characters
    std::string status;    // after the installation date, at most 254 characters
    std::vector<UpdateLogRow> rows;
};

// Reads an update log; a log that cannot be opened gives empty details.
UpdateLogDetails readUpdateLog(const std::string& path);
UpdateLogDetails parseUpdateLog(std::string_view text);

// The update log of a change file: data path + the change file's release ID + ".log".
std::string updateLogFileName(const std::string& dataPath, const std::string& releaseID);

} // namespace libraxis
