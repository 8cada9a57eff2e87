#pragma once
// One writer at a time on an installation, on one machine and across
// machines over a network file system.
//
// A process that changes an installation holds an exclusive record lock on
// one lock file in the installation's data directory for the length of its
// change. The lock is an open-file-description lock (F_OFD_SETLK): it is not
// lost when the same process opens and closes the file elsewhere, as a
// classic POSIX record lock would be, and the NFS client carries it to the
// server's lock manager, so writers on other machines see it too. Where a
// file system refuses OFD locks, a classic POSIX record lock is taken.
//
// The holder writes who it is into the lock file (program, command, process
// id, host, since when) so that a second writer can say whom it waits for.
// The file itself is never replaced (a rename would give the next writer a
// different file to lock): only its content is rewritten, in place.
//
// Within one process the lock is counted: a writer that already holds it (an
// installation carried on inside another) takes it again at once.
//
// Readers take no lock and never wait.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace libraxis::platform {

// Who holds (or wants) the lock.
struct LockHolder {
    std::string program; // "lxstool", "libraxis"
    std::string command; // what it does: "apply /x/y.lif", "install a release", "edit"
    long processId = 0;
    std::string host;
    std::string since; // local date and time, for people

    // This process, doing `command`: its id, host name and the time now.
    static LockHolder thisProcess(std::string program, std::string command);
    // The record written into the lock file, and read back (nothing when it is
    // empty or not a record of a holder).
    std::string toText() const;
    static std::optional<LockHolder> fromText(std::string_view text);
};

class InstallationLock {
public:
    enum class Outcome {
        Acquired,
        TimedOut,  // another writer held it for the whole time
        Cancelled, // the waiting callback gave up
        Failed,    // the lock file could not be opened or locked (error())
    };
    // Told about every quarter of a second while the lock is held by another
    // writer (`holder` is empty when its record cannot be read yet), with the
    // time waited so far; returns false to give up.
    using Waiting = std::function<bool(const std::optional<LockHolder>& holder, std::chrono::milliseconds waited)>;

    // The lock file "<program>.lock" of a data directory (a native path).
    static std::string lockFilePath(const std::string& nativeDataDirectory, const std::string& program);

    explicit InstallationLock(std::string lockFile);
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    // Takes the lock, waiting at most `timeout` for another writer to let it go.
    Outcome acquire(const LockHolder& me, std::chrono::milliseconds timeout, const Waiting& waiting = {});
    // Takes the lock only when nobody holds it.
    bool tryAcquire(const LockHolder& me);
    void release();
    bool held() const { return held_; }
    // The error number of a failed acquire().
    int error() const { return error_; }
    const std::string& path() const { return path_; }

    // Who holds the lock of `lockFile` now, as its record says; nothing when
    // it is free or the record cannot be read. Readers may ask without waiting.
    static std::optional<LockHolder> currentHolder(const std::string& lockFile);

private:
    enum class Attempt { Taken, Busy, Failed };
    Attempt attempt(const LockHolder& me);

    std::string path_;
    bool held_ = false;
    int error_ = 0;
};

} // namespace libraxis::platform
