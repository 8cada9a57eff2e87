#pragma once
// The installation identity file (".vid"): what has been installed into this
// library. One entry per installed release type (DistributionID), one per
// installed package (PackageID), every change identifier applied from change
// files (ChangeID), the status text of the last installation and the current
// release. The layout is described in docs/files/identity-and-release-files.md.
//
// Paths handed to read, readDList and write are stored paths: they may use `\`
// and names in another case, and are mapped with platform::toNativePath.
// Identifiers, macros and paths are compared without regard to case.

#include "common/ErrorCodes.h"
#include "common/FileSizeLimits.h"
#include "common/OwnedList.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace libraxis {

class TextScanner;

// One installed release type.
struct DistributionID {
    std::string releaseID;     // its first three characters are the release type
    std::string installDate;   // the locale's date ("%x") at installation
    std::string cdMacro;       // "$+" + release type + "."
    std::string cdLocation;    // what replaces cdMacro when the release's files are needed
    std::string cdUniqueLabel; // label of the medium; filled at the start-up after installation
    std::string siteID;        // file server site identifier
};

// One installed package.
struct PackageID {
    std::string packageID;
    std::string installDate;
    std::string releaseID; // the release the package belongs to
};

// One applied change identifier. A change applied by a preliminary run (a
// package) is not finalized until a final run (a release) meets it again.
class ChangeID {
public:
    ChangeID() = default;
    ChangeID(std::string id, int finalized) : id_(std::move(id)), finalized_(finalized ? 1 : 0) {}

    // Fixed for the object's life: a VidFile finds its change ids through an
    // index keyed by this text.
    const std::string& id() const { return id_; }
    int finalized() const { return finalized_; }
    void setFinalized(int finalized) { finalized_ = finalized ? 1 : 0; }

private:
    std::string id_;
    int finalized_ = 1;
};

class VidFile {
public:
    // The version this program writes, and the newest it reads.
    static constexpr unsigned formatVersion = 5;
    // A longer file is refused as unreadable (201).
    static constexpr std::size_t maxFileBytes = fileSizeLimit::identityFile;

    enum class ReadScope {
        Whole,            // what read() reads
        DistributionList, // what readDList() reads: the header lines and the "[DLS]" section
    };

    VidFile();
    VidFile(const VidFile&) = delete;
    VidFile& operator=(const VidFile&) = delete;

    // Reads the whole file. Once a read succeeded, reading the same path again
    // (without regard to case) returns 0 at once, so the object keeps the
    // changes made since. Each read replaces the entries held. Errors:
    // 10003 no file, 200 signature, 201 a section missing or damaged content,
    // 203 a version newer than 5. After an error the object keeps what it read.
    ErrorCodes read(const std::string& path);
    // Reads the header lines and the distribution entries only, for the CD
    // look-up; returns 0 at once when a read() has succeeded, whatever the
    // path. The CD unique label set with setCDUniqueLabel is not applied.
    ErrorCodes readDList(const std::string& path);
    // Writes the version 5 layout atomically; 202 when that fails, with the
    // previous file left whole.
    ErrorCodes write(const std::string& path);
    // write() to the path last read or written.
    ErrorCodes save();

    // Reads the text of a file as read() or readDList() does after loading it,
    // without the caching rule and without touching fileName() or isLoaded().
    ErrorCodes readText(std::string_view text, ReadScope scope = ReadScope::Whole);
    // The bytes write() writes.
    std::string toText() const;

    std::string getCurrentStatus() const { return status_; }
    void setStatus(const std::string& status) { status_ = status; }
    std::string getCurrentReleaseID() const { return currentReleaseID_; }
    DistributionID* getCurrentRelease() const { return findReleaseID(currentReleaseID_); }

    // Makes the next read() of a version 5 file stamp `label` on every
    // distribution entry, whatever the file says (used once at start-up).
    void setCDUniqueLabel(const std::string& label);

    // Records a release: replaces the entry of the release type it upgrades
    // (that of `prerequisiteID`, or else that of `releaseID`), or appends one;
    // the release becomes current and `status` the status text. Returns 1.
    int addDistribution(const std::string& releaseID, const std::string& prerequisiteID,
                        const std::string& installDate, const std::string& cdMacro,
                        const std::string& cdLocation, const std::string& cdUniqueLabel,
                        const std::string& siteID, const std::string& status);
    // Records a package not yet recorded and dates its release's entry with
    // `installDate`; a recorded package changes nothing. Returns 1.
    int addPackage(const std::string& packageID, const std::string& installDate, const std::string& releaseID);

    // 0 for an empty identifier, else 1; adds only an identifier not yet recorded.
    int addChangeID(const std::string& id, int finalized);
    // 0 for an empty identifier, else 1; adds without looking for a duplicate.
    int addChangeIDNoCheck(const std::string& id, int finalized);
    // The first recorded entry of the identifier; set its finalized flag
    // through the pointer.
    ChangeID* findChangeID(std::string_view id) const;
    bool isChangeIDInList(std::string_view id) const { return findChangeID(id) != nullptr; }
    // Removes the first recorded entry of the identifier: 1, or 0 when none.
    int removeChangeID(std::string_view id);

    PackageID* findPackageID(std::string_view packageID) const;
    DistributionID* findReleaseID(std::string_view releaseID) const;
    // The first entry whose cdMacro equals `cdMacro`.
    DistributionID* findDistribution(std::string_view cdMacro) const;
    // The first entry whose releaseID agrees with `id` in the first three characters.
    DistributionID* findReleaseType(std::string_view id) const;

    // In file order. Change the entries through the find functions and the
    // add and remove operations, never through the lists.
    auto distributions() const { return refsOf(distributions_); }
    auto packages() const { return refsOf(packages_); }
    auto changeIDs() const { return refsOf(changeIDs_); }

    const std::string& fileName() const { return fileName_; }
    bool isLoaded() const { return loaded_; }

private:
    struct CaseInsensitiveHash {
        std::size_t operator()(std::string_view text) const;
    };
    struct CaseInsensitiveEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    bool readVersion1Release(TextScanner& in);
    ErrorCodes readSections(TextScanner& in, unsigned version, ReadScope scope);
    void readChangeIDs(TextScanner& in, unsigned version);
    void appendChangeID(std::string id, int finalized);
    void deleteAllChangeIDs();

    OwnedList<DistributionID> distributions_;
    OwnedList<ChangeID> changeIDs_;
    OwnedList<PackageID> packages_;
    // The first entry of each identifier, so that applying a change file to a
    // library with many thousands of recorded changes stays linear. Keys view
    // the ids of the entries, which live as long as the entries do.
    std::unordered_map<std::string_view, ChangeID*, CaseInsensitiveHash, CaseInsensitiveEqual> changeIDIndex_;
    std::string status_;
    std::string fileName_;
    std::string currentReleaseID_;
    std::string cdUniqueLabel_;
    bool cdUniqueLabelSet_ = false;
    bool loaded_ = false;
};

} // namespace libraxis
