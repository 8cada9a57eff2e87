/*
 * Decides whether a release is already covered by those a VidFile records. compareWithInstalled
 * looks up the ID itself first and compares fields only when that finds nothing, so a recorded
 * release reports installed rather than notNewer.
 */
#include "release/ReleaseOrder.h"

#include "text/CaseInsensitive.h"

#include <algorithm>

namespace libraxis {

namespace {

std::string field(const std::string& text, std::size_t first, std::size_t count)
{
    std::string out(count, ' ');
    for (std::size_t i = 0; i < count && first + i < text.size(); ++i)
        out[i] = text[first + i];
    return out;
}

} // namespace

VersionFields VersionFields::of(const std::string& text)
{
    // Offsets count from 0 and skip characters 3 and 6: "ABC 02 05" gives "ABC", "02" and "05".
    return {field(text, 0, 3), field(text, 4, 2), field(text, 7, 2)};
}

const DistributionID* sameOrNewerInstalled(const VidFile& vid, const VersionFields& version,
                                           const std::vector<std::string>& leftOut)
{
    for (const DistributionID& installedRelease : vid.distributions()) {
        const DistributionID* entry = &installedRelease;
        if (std::any_of(leftOut.begin(), leftOut.end(),
                        [&](const std::string& release) { return iequals(release, entry->releaseID); }))
            continue;
        const VersionFields installed = VersionFields::of(entry->releaseID);
        // Equal widths make byte order match numeric order for digits, "09" before "10". Field a
        // is not compared, so an installed "ABC 02 01" also covers "ABC 02 05".
        if (installed.c == version.c && !(installed.b < version.b))
            return entry;
    }
    return nullptr;
}

ReleaseComparison compareWithInstalled(const VidFile& vid, const std::string& releaseID)
{
    if (releaseID.empty())
        return {};
    if (const DistributionID* recorded = vid.findReleaseID(releaseID))
        return {ReleaseStanding::installed, recorded->releaseID};
    if (const DistributionID* newer = sameOrNewerInstalled(vid, VersionFields::of(releaseID)))
        return {ReleaseStanding::notNewer, newer->releaseID};
    return {};
}

} // namespace libraxis
