#pragma once
// Package updates: archives holding one change file and the documents its
// commands install, applied as preliminary changes that the next release
// finalizes. Interactively (the user confirms the directories and picks the
// change files) or from a package update list without asking.

#include "installation/SignatureCheck.h"
#include "changes/ChangeFileRun.h"
#include "installation/InstallationContext.h"
#include "release/ReleaseFile.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

class ChangeInfoMgr;
class CommandProcessor;

// One line of a package update list: "release ID|archive file name".
struct PackageListLine {
    std::string releaseID;
    std::string archive;
};
std::vector<PackageListLine> readPackageList(const std::string& nativePath);
std::vector<PackageListLine> parsePackageList(std::string_view text);

class PackageInstaller {
public:
    PackageInstaller(InstallationContext context, CommandProcessor& processor);

    // The interactive command: locations, unpacking, the choice, a summary per package.
    void newPackageCmd();
    // Applies the packages of the list file without asking which. True when
    // every package of the list was applied. In the modes without a window the
    // program ends afterwards however the command ended (quitRequested()).
    bool packageUpdateCmd(const std::string& listFile);
    // Starts the update program and ends this one; false (and a message)
    // when it cannot be started.
    bool getUpdatesCmd();

    bool quitRequested() const { return quitRequested_; }
    const ChangeRunCounters& counters() const { return counters_; }

    // Whether the package's minimum release is installed, directly or as an
    // ancestor (through the prerequisites) of an installed release.
    bool isApplicable(const std::string& minVIDLevel) const;

private:
    bool commonChecks(bool& previousOK);
    // True when the package directory exists; otherwise says which directory
    // or medium is needed.
    bool packageDirectoryPresent();
    bool onTheMedium(const std::string& directory) const;
    bool applyPackage(const std::string& changeFileName, const std::string& releaseID, std::string& logPath);
    bool readHeader(const std::string& changeFile, ChangeInfoMgr& header);
    // Whether the archive (or a change file without one) may be used by the
    // signature policy; checked once per file and command, a refusal or
    // warning shown then.
    bool signatureAccepted(const std::string& nativePath, bool isArchive);
    std::string signatureWarning(const std::string& nativePath) const;
    // The signature column of the package choice.
    std::string signerOfPackage(const SignatureCheck& signatures, const std::string& changeFileName) const;
    void unpackChangeFile(const std::string& archive, const std::string& member, std::vector<std::string>* unpacked);
    void saveEverything();
    bool interactive() const;

    InstallationContext context_;
    CommandProcessor& processor_;
    ReleaseFile installed_;
    ChangeRunCounters counters_;
    std::string packageDirectory_; // native, ends with "/"
    std::string workDirectory_;
    std::map<std::string, SignatureVerdict> signatureVerdicts_; // by native path, for one command
    bool quitRequested_ = false;
};

} // namespace libraxis
