#pragma once
// A release description file ("release.chg"): one record per release, with
// the release it upgrades (its prerequisite), the change files that install
// it, its display name and where its files are found. A medium carries one
// for the release it delivers and the releases that one is built on; the
// data directory keeps one with every release installed, newest first. The
// layout is described in docs/files/identity-and-release-files.md.
//
// Paths handed to read and write are stored paths, mapped with
// platform::toNativePath.

#include "common/ErrorCodes.h"
#include "common/FileSizeLimits.h"
#include "common/OwnedList.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace libraxis {

class ReleaseFile {
public:
    // The version this program writes, and the newest it reads.
    static constexpr int formatVersion = 9;
    // A longer file is refused as unreadable (301).
    static constexpr std::size_t maxFileBytes = fileSizeLimit::releaseDescription;

    struct ReleaseInfoRecord {
        std::string releaseID;         // its first three characters are the release type
        std::string releaseDate;       // shown beside the name
        std::string prerequisiteID;    // the release this one upgrades; empty for a base release
        std::string fullChangeFile;    // base name of the change file when the prerequisite is not installed
        std::string upgradeChangeFile; // base name of the change file over the installed prerequisite
        std::string name;              // display name
        std::string volumeLabel;       // label of the CD that holds the change file
        std::string cdLocation;        // what later replaces the release's CD macro
        std::string siteID;            // file server site identifier
    };

    ReleaseFile() = default;
    ReleaseFile(const ReleaseFile&) = delete;
    ReleaseFile& operator=(const ReleaseFile&) = delete;

    // Reads the file afresh, replacing every record. Errors: 10003 no file,
    // 300 signature, 301 damaged content, 303 a version newer than 9; after
    // an error the records read so far stay.
    ErrorCodes read(const std::string& path);
    // Reads the text of a file as read() does after loading it.
    ErrorCodes readText(std::string_view text);
    // Writes the version 9 layout atomically; 302 when that fails, with the
    // previous file left whole.
    ErrorCodes write(const std::string& path) const;
    // The bytes write() writes.
    std::string toText() const;

    // The first record whose releaseID matches `id` by StringsMatch: without
    // regard to case, or as a wildcard pattern when `id` holds a "?".
    ReleaseInfoRecord* findReleaseId(std::string_view id) const;
    // The same for prerequisiteID: the record of the release that upgrades `id`.
    ReleaseInfoRecord* findPreReqId(std::string_view id) const;

    // Puts a copy of `record` first and returns 1; returns 0 and changes
    // nothing when `record` is null or its release is already listed.
    // `other` is the description the record came from (the medium's): the
    // releases `record` is built on that this file lacks are copied from it
    // too, right after the new record in prerequisite order, so that the
    // installed description keeps the whole chain a full installation
    // brought in. The walk stops at an empty prerequisite, at one already
    // listed here, or at one `other` does not list.
    int addRelease(const ReleaseInfoRecord* record, const ReleaseFile& other);

    // In file order.
    auto records() const { return refsOf(records_); }

private:
    OwnedList<ReleaseInfoRecord> records_;
};

} // namespace libraxis
