#pragma once
// Installing a new release from a release medium: the checks of the medium
// against the installation, the confirmation, the chain of releases applied
// one change file after the other, the records of every installed release,
// and the summary. Also the small operations that tell what is installed.

#include "common/TextId.h"
#include "port/UserInterface.h"
#include "changes/ChangeFileRun.h"
#include "installation/InstallationContext.h"
#include "release/ReleaseFile.h"
#include "release/ReleaseOrder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

class CommandProcessor;
class SignatureCheck;
struct SignatureVerdict;

// What the installation data file ("install.dat") says.
struct InstallationData {
    std::string versionLine;
    std::string modeWord;
    std::string scrambledPassword; // empty: none required
    bool found = false;
};
InstallationData readInstallationData(const std::string& nativePath);
InstallationData parseInstallationData(std::string_view text);

class ReleaseInstaller {
public:
    ReleaseInstaller(InstallationContext context, CommandProcessor& processor);

    // The new-release command. Returns true when every release the medium
    // asked for was installed. `quitRequested()` tells whether the program
    // ends now: always in the modes without a window, after the summary in
    // the others.
    bool newReleaseCmd();
    bool quitRequested() const { return quitRequested_; }
    const ChangeRunCounters& counters() const { return counters_; }

    std::string getVersionInfo();
    std::string getReleaseInfo();
    // The release notes of the medium and the last update log, in their viewers.
    void viewReleaseNotes();
    void viewUpdateLog();
    // The rows of the installed-releases window; a read error is shown
    // (201 or 301) and leaves the list empty.
    std::vector<InstalledReleaseRow> installedReleases();

    // Installed release description: data path + "release.chg".
    std::string getReleaseFileName() const;

private:
    struct Stop {}; // the command ends after the error was shown
    struct Finished {}; // a stopped installation was carried on to its end
    [[noreturn]] void fail(const std::string& text);
    [[noreturn]] void fail(TextId textId);
    [[noreturn]] void fail(ErrorCodes code);

    // Checks the medium's signature by the installation's policy; a refused
    // medium ends the command (the refusal was shown).
    SignatureVerdict checkMedium(const SignatureCheck& signatures, const std::string& medium);
    void provideIdentityFile();
    std::optional<std::string> releaseDescriptionPath();
    bool waitForLabel(const std::string& nativePath);
    void applyInstallationData(const std::string& nativeDescription);
    void readFiles(ReleaseFile& medium, const std::string& nativeDescription);
    // `ownReleases` are the medium's releases that a stopped run of it installed already.
    void checkVersions(const VersionFields& version, const std::vector<std::string>& ownReleases);
    // How many of the chain's first releases were installed (up to the
    // identity file's current release),
    // when a stopped installation of a release is carried on (0 otherwise);
    // those missing from the installed release description are added to it.
    std::size_t installedBefore(const std::vector<const ReleaseFile::ReleaseInfoRecord*>& chain,
                                const ReleaseFile& medium);
    // The releases of the medium in the order they are installed: the first
    // record, then each one whose prerequisite is the one before; empty when
    // the prerequisites form a cycle.
    static std::vector<const ReleaseFile::ReleaseInfoRecord*> chainOf(const ReleaseFile& medium);
    bool installChain(const std::vector<const ReleaseFile::ReleaseInfoRecord*>& chain, ReleaseFile& medium,
                      const std::string& releaseDirectory, bool upgrade, std::vector<std::string>& logPaths);
    bool installOne(const ReleaseFile::ReleaseInfoRecord& record, const ReleaseFile& medium, const std::string& releaseDirectory,
                    bool upgrade, std::string& logPath);
    void finish(bool interactive, const std::vector<std::string>& logPaths);
    void viewDocument(const std::string& path);
    bool interactive() const;
    std::string nativePath(const std::string& storedPath) const;

    InstallationContext context_;
    CommandProcessor& processor_;
    ChangeRunCounters counters_;
    ReleaseFile installed_;
    std::string versionLine_;
    std::string signatureWarning_; // for the update logs, when the medium is installed in spite of its signature
    bool quitRequested_ = false;
    bool stoppedBySaves_ = false; // a release's changes could not be saved: the installation is carried on later
};

} // namespace libraxis
