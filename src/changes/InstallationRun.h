#pragma once
// An installation that is running, recorded on disk.
//
// Before its first change an installation (a release, a list of packages, a
// change file applied by lxstool) writes a small record beside the identity
// file; it removes the record when it ends, whatever its result. A record
// found at the next start means the process was stopped in the middle (a
// kill, a power loss, a full disk): the library files are whole at their last
// checkpoint (their saves are one step with the identity file), and the
// installation is carried on by running it again, which skips what the
// identity file records and recognises what the stopped run already did.

#include <optional>
#include <string>

namespace libraxis {

struct InstallationRecord {
    enum class Kind { ChangeFile, Release, Packages };
    Kind kind = Kind::ChangeFile;
    // The change file (native path), the release medium, or the package list file.
    std::string source;
    bool final = true; // a change file applied as a release (true) or a package (false)
    std::string started; // date and time, for people

    // "the change file /x/y.lif", "the release on /media/cd", ...
    std::string describe() const;
};

// The record's file: the data directory's "<program>.run".
std::string installationRecordPath(const std::string& nativeDataDirectory);

// The record a stopped installation left; nothing when there is none (a
// record that cannot be read counts as a stopped change file run of unknown
// source, so that the interruption is still reported).
std::optional<InstallationRecord> readInstallationRecord(const std::string& path);

// Writes the record; ended() removes it. A record that was not ended (the
// run was stopped by a failed save, or by an exception) stays for the next
// start to carry the installation on.
class InstallationInProgress {
public:
    InstallationInProgress(std::string path, InstallationRecord record);
    ~InstallationInProgress() = default;
    void ended();
    InstallationInProgress(const InstallationInProgress&) = delete;
    InstallationInProgress& operator=(const InstallationInProgress&) = delete;

private:
    std::string path_;
    bool recorded_ = false;
};

} // namespace libraxis
