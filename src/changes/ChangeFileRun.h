#pragma once
// Carrying out one change file against the library: per command, decide
// whether it may run (its required change ID), has run already (its own
// change ID is recorded), or must only be finalized (recorded by a
// preliminary run, met again by a final one); hand the commands that run to
// the command processor; record their change IDs in the identity file; count;
// write one update-log line per command.
//
// Checkpoints: after every 25th command and at the end, the changed
// bookshelves and the settings file are saved, and the identity file right
// after them. The identity file on disk therefore never records a change the
// library files do not hold, and a run that was interrupted resumes cleanly.

#include "changes/ChangeInfoMgr.h"
#include "changes/CommandProcessor.h"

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
    static constexpr int checkpointInterval = 25;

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
    void writeHeader(std::ostream& log, const VidFile& vid) const;

    CommandProcessor& processor_;
    std::vector<int> checkpoints_;
    bool stoppedBySaves_ = false;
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
