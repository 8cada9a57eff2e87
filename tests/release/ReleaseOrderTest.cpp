// Where a release stands against the releases an identity file records: the
// rule the release installer refuses a medium by and `lxstool apply` refuses
// a signed change file of an installed or older release by.

#include "release/ReleaseOrder.h"

#include <gtest/gtest.h>

namespace libraxis {
namespace {

TEST(VersionFields, CutByCharacterPositionAndPadded)
{
    const VersionFields full = VersionFields::of("ABC 01 02 rest");
    EXPECT_EQ(full.c, "ABC");
    EXPECT_EQ(full.b, "01");
    EXPECT_EQ(full.a, "02");
    const VersionFields shortText = VersionFields::of("AB");
    EXPECT_EQ(shortText.c, "AB ");
    EXPECT_EQ(shortText.b, "  ");
    EXPECT_EQ(shortText.a, "  ");
}

TEST(ReleaseOrder, ARecordedReleaseOrOneOfItsTypeNotOlderStandsInTheWay)
{
    // Release 2 of type ABC and release 5 of type XYZ are installed.
    VidFile vid;
    ASSERT_EQ(vid.readText("lxsviewvidfile\t5\nOK\nABC0200\n[DLS]\nABC0200|d|$+ABC.||||\nXYZ0500|d|$+XYZ.||||\n\n"
                           "[Packages]\n\n[CHANGE_IDS]\n"),
              NoError);
    const struct {
        const char* releaseID;
        ReleaseStanding standing;
        const char* installedID;
    } cases[] = {
        {"ABC0300", ReleaseStanding::newer, ""},
        {"ABC0200", ReleaseStanding::installed, "ABC0200"},
        {"abc0200", ReleaseStanding::installed, "ABC0200"}, // identifiers compare without case
        {"ABC0100", ReleaseStanding::notNewer, "ABC0200"},
        {"ABC0201", ReleaseStanding::notNewer, "ABC0200"}, // field B alone orders a type's releases
        {"XYZ0400", ReleaseStanding::notNewer, "XYZ0500"},
        {"QRS0100", ReleaseStanding::newer, ""},           // a type the installation does not have
        {"", ReleaseStanding::newer, ""},                  // no release named
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releaseID);
        const ReleaseComparison comparison = compareWithInstalled(vid, c.releaseID);
        EXPECT_EQ(comparison.standing, c.standing);
        EXPECT_EQ(comparison.installedID, c.installedID);
    }
    EXPECT_EQ(sameOrNewerInstalled(vid, VersionFields::of("ABC 20 00")), vid.findReleaseID("ABC0200"))
        << "the version line of a medium is compared by the same fields";
    EXPECT_EQ(sameOrNewerInstalled(vid, VersionFields::of("ABC 21 00")), nullptr);
}

} // namespace
} // namespace libraxis
