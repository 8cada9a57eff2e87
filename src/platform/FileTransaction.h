#pragma once
// Several whole-file saves made as one step.
//
// While a FileTransaction is the process's file system (ScopedFileSystem),
// whole-file saves are held in memory; other operations go through at once.
// commit() then
//   1. writes a journal that lists the files to come ("prepared"),
//   2. writes each file's new content beside it under a staging name,
//   3. rewrites the journal as "committed" (the moment the step takes place),
//   4. renames the staged files over their targets and removes the journal.
// A process killed before 3 leaves the old files (the next recovery removes
// the staged ones); killed after 3, the next recovery finishes the renames.
// Either way the files never mix old and new contents.

#include "platform/FileSystem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace libraxis::platform {

class FileTransaction final : public FileSystem {
public:
    FileTransaction(std::string journalPath, FileSystem& inner);
    ~FileTransaction() override;
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    int copyFile(const std::string& source, const std::string& destination) override
    {
        return inner_.copyFile(source, destination);
    }
    int makeDirectory(const std::string& path) override { return inner_.makeDirectory(path); }
    int setReadOnly(const std::string& path, bool readOnly) override { return inner_.setReadOnly(path, readOnly); }
    // Held until commit(); a later save of the same path replaces an earlier
    // one. A symbolic link stands for its target; a path that is neither a
    // regular file nor missing (a device, a FIFO) is written at once, as the
    // inner file system writes it: it cannot take part in the step.
    int writeFileAtomically(const std::string& path, std::string_view bytes) override;
    int writeFileWithPermissions(const std::string& path, std::string_view bytes, unsigned permissions) override
    {
        return inner_.writeFileWithPermissions(path, bytes, permissions);
    }
    FileStatus status(const std::string& path) override { return inner_.status(path); }
    FileStatus linkStatus(const std::string& path) override { return inner_.linkStatus(path); }
    int rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
    int removeFile(const std::string& path) override { return inner_.removeFile(path); }
    int removeTree(const std::string& path) override { return inner_.removeTree(path); }
    int makeDirectories(const std::string& path) override { return inner_.makeDirectories(path); }
    int listDirectory(const std::string& path, std::vector<std::string>& names) override
    {
        return inner_.listDirectory(path, names);
    }

    // Makes every held save, all or none: 0, or the error number of the step
    // that failed (nothing was changed unless the journal was committed; a
    // committed journal is finished by recoverFileTransaction).
    int commit();
    // Gives the held saves up.
    void discard() { files_.clear(); }
    // The bytes of the saves held so far (what commit() is to write).
    std::size_t heldBytes() const;

private:
    struct HeldFile {
        std::string target;
        std::string staged;
        std::string bytes;
    };
    void removeStaged(std::size_t count);

    std::string journalPath_;
    FileSystem& inner_;
    std::vector<HeldFile> files_;
};

enum class TransactionRecovery {
    None,       // no journal
    Completed,  // a committed step was finished
    RolledBack, // a step that was not committed was removed
    Failed,     // the journal could not be read or a rename failed; it is kept
    InUse,      // a running process is making the step: left to it
};

// Finishes or removes what a killed commit left (see FileTransaction).
TransactionRecovery recoverFileTransaction(const std::string& journalPath);

// Makes `fs` the process's file system for one scope.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& fs) : previous_(&fileSystem()) { setFileSystem(&fs); }
    ~ScopedFileSystem() { setFileSystem(previous_); }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

} // namespace libraxis::platform
