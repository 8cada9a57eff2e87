#pragma once
// How a release stands against the releases an identity file records. One
// rule serves the release installer, which refuses a medium whose release is
// installed or not newer than an installed one, and `lxstool apply`, which
// does not apply a change file of such a release again where the
// installation checks signatures (a signature shows who made a change file,
// not that it is new).

#include "release/VidFile.h"

#include <string>
#include <vector>

namespace libraxis {

// The three version fields cut from a version line or release ID by
// character position (from 1), padded with blanks: C = 1-3 (the release
// type), B = 5-6, A = 8-9. Fields are compared as byte strings.
struct VersionFields {
    std::string c, b, a;
    static VersionFields of(const std::string& text);
};

// The first recorded release of the same type (field C) whose field B is not
// less than that of `version`: the installation is the same as or newer than
// `version`. nullptr when there is none. The releases `leftOut` (installed by
// a stopped run of the same medium) are not held against it.
const DistributionID* sameOrNewerInstalled(const VidFile& vid, const VersionFields& version,
                                           const std::vector<std::string>& leftOut = {});

enum class ReleaseStanding {
    newer,     // nothing recorded stands in the way
    installed, // the identity file records the release itself
    notNewer,  // a recorded release of its type is the same or newer
};

struct ReleaseComparison {
    ReleaseStanding standing = ReleaseStanding::newer;
    std::string installedID; // the recorded release that stands in the way; empty for newer
};

// Where the release `releaseID` stands: installed when the identity file
// records it, else not newer by sameOrNewerInstalled on its own fields, else
// newer. An empty release ID names no release and counts as newer.
ReleaseComparison compareWithInstalled(const VidFile& vid, const std::string& releaseID);

} // namespace libraxis
