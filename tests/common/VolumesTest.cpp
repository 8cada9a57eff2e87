/*
 * Checks how a path is matched to a mounted volume, and what drive type, label and CD-ROM state
 * follow from it. A fake mount table stands in for the system's, so each test sets the list of
 * mounts and then asks about paths. Two environment variables can name a directory and a label
 * that take the place of a real drive.
 */
#include <gtest/gtest.h>

#include "common/FileUtil.h"
#include "platform/Volumes.h"
#include "support/TestSupport.h"

namespace libraxis::platform {
namespace {

class VolumesTest : public ::testing::Test {
protected:
    test::ScopedRegistry registry;
    test::FakeMountTable mounts;
    // Both variables start without a value, so the machine's own environment cannot decide a test.
    test::ScopedEnv cdrom{"LIBRAXIS_CDROM", std::nullopt};
    test::ScopedEnv label{"LIBRAXIS_CDROM_LABEL", std::nullopt};
};

TEST_F(VolumesTest, FileSystemTypesGiveDriveTypes)
{
    // A type that is not recognised, the empty one included, counts as a fixed disk.
    const struct {
        const char* type;
        DriveType drive;
    } cases[] = {
        {"iso9660", DriveType::CdRom}, {"udf", DriveType::CdRom},
        {"nfs", DriveType::Remote}, {"nfs4", DriveType::Remote}, {"cifs", DriveType::Remote},
        {"smb3", DriveType::Remote}, {"sshfs", DriveType::Remote}, {"fuse.sshfs", DriveType::Remote},
        {"tmpfs", DriveType::RamDisk}, {"ramfs", DriveType::RamDisk},
        {"ext4", DriveType::Fixed}, {"btrfs", DriveType::Fixed}, {"", DriveType::Fixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(driveTypeOfFileSystem(c.type), c.drive);
    }
}

TEST_F(VolumesTest, ThePathBelongsToTheLongestMountPoint)
{
    // "/media/cd/books/a.inf" lies under both "/" and "/media/cd"; the longer one decides, so it
    // is on the CD and not on the ext4 root.
    mounts.list = {{"/", "ext4", "root"}, {"/media/cd", "iso9660", "DOCS_V5"},
                   {"/mnt/share", "cifs", ""}, {"/media/cdrom", "ext4", "usb"}};
    EXPECT_EQ(driveTypeOf("/media/cd/books/a.inf"), DriveType::CdRom);
    EXPECT_EQ(driveTypeOf("/media/cdrom/a.inf"), DriveType::Fixed) << "/media/cd is not a prefix of /media/cdrom";
    EXPECT_EQ(driveTypeOf("/mnt/share"), DriveType::Remote);
    EXPECT_EQ(volumeLabel("/media/cd/x"), "DOCS_V5");
    EXPECT_EQ(volumeLabel("/home/u"), "root");

    // Without even a "/" entry no mount point matches, which gives Unknown and not the Fixed of an
    // empty type.
    mounts.list.clear();
    EXPECT_EQ(driveTypeOf("/home/u"), DriveType::Unknown);
    EXPECT_EQ(volumeLabel("/home/u"), "");
}

TEST_F(VolumesTest, CdRomDriveFollowsTheMountTableBetweenCalls)
{
    mounts.list = {{"/", "ext4", ""}};
    EXPECT_EQ(GetCDRomDrive(), "");
    mounts.list.push_back({"/media/user/DISC1", "udf", "DISC1"});
    mounts.list.push_back({"/media/user/DISC2", "iso9660", "DISC2"});
    // Of two discs the one earlier in the table is the drive.
    EXPECT_EQ(GetCDRomDrive(), "/media/user/DISC1");
    EXPECT_EQ(GetVolumeName("/media/user/DISC2/README.TXT"), "DISC2");
    // The disc is changed: the next look-up sees the new label.
    mounts.list[1].label = "DISC1B";
    // A backslash ends the mount point's name just as a slash does.
    EXPECT_EQ(GetVolumeName("/media/user/DISC1\\books"), "DISC1B");
    // A table kept from an earlier call would still give the old label.
    EXPECT_GE(mounts.calls, 3);
}

TEST_F(VolumesTest, CdRomDirectoryFromTheEnvironmentStandsForTheDrive)
{
    test::TempDir cd;
    mounts.list = {{"/", "ext4", "root"}, {"/media/other", "iso9660", "OTHER"}};
    // The trailing slash is dropped from the answers below.
    test::ScopedEnv dir("LIBRAXIS_CDROM", cd.path() + "/");
    test::ScopedEnv name("LIBRAXIS_CDROM_LABEL", std::string("REL_5_1"));
    EXPECT_EQ(GetCDRomDrive(), cd.path());
    EXPECT_EQ(cdRomDriveOverride(), cd.path());
    EXPECT_EQ(systemCdRomDrive(), "/media/other") << "the mount table's drive, for what the registry keeps";
    EXPECT_EQ(GetVolumeName(cd.path() + "\\release.chg"), "REL_5_1");
    EXPECT_TRUE(isCdRomFile(cd.path() + "\\books\\a.inf"));
    EXPECT_FALSE(isLocalFile(cd.path() + "\\books\\a.inf"));
    // The label from the environment holds for paths under the named directory; others keep their
    // volume's.
    EXPECT_EQ(GetVolumeName("/home/x"), "root");
}

TEST_F(VolumesTest, CdAndLocalFilesByMacroAndDriveType)
{
    mounts.list = {{"/", "ext4", ""}, {"/media/cd", "iso9660", "CD"}, {"/net", "nfs", ""},
                   {"/run/ram", "tmpfs", ""}};
    // The two answers are not opposites: a path that starts with the CD macro, in either case, is
    // both, and one on a network mount is neither.
    const struct {
        const char* path;
        bool cd;
        bool local;
    } cases[] = {
        {"$+CD.\\books\\a.inf", true, true},
        {"$+cd.\\books\\a.inf", true, true},
        {"x$+CD.\\a.inf", false, true},
        {"/media/cd/books/a.inf", true, false},
        {"/net/docs/a.inf", false, false},
        {"/run/ram/a.inf", false, true},
        {"/home/u/a.inf", false, true},
        {"q:\\unmapped\\a.inf", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isCdRomFile(c.path), c.cd);
        EXPECT_EQ(isLocalFile(c.path), c.local);
    }
}

} // namespace
} // namespace libraxis::platform
