/*
 * Checks how stored paths, with their backslashes, drive letters and loose use of case, are turned
 * into paths as they are spelled on disk. The fixture writes a small tree; the tests then ask for
 * its files under other spellings and compare the answer with the real names. The exists function
 * has to accept the same spellings. Drive letters are translated by a table in the registry, which
 * is why the tests set up a ScopedRegistry too.
 */
#include <gtest/gtest.h>

#include "common/FileUtil.h"
#include "platform/NativePath.h"
#include "support/TestSupport.h"

namespace libraxis::platform {
namespace {

using test::writeFile;

// A tree named as a Windows-made CD names it, read through stored paths
// that spell the names differently.
class NativePathTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(tmp / "Library/BOOKS/Guide.INF", "guide");
        writeFile(tmp / "Library/BOOKS/readme.txt", "readme");
        writeFile(tmp / "Library/data/Shelf1.lbs", "shelf");
    }
    test::TempDir tmp;
    test::ScopedRegistry registry;
};

TEST_F(NativePathTree, ComponentsAreMatchedWithoutRegardToCase)
{
    // A ".." is not folded away: it stays in the result, and the name after it is looked up in the
    // parent, so that DATA behind books\\.. becomes BOOKS/../data.
    const struct {
        std::string stored;
        std::string native;
    } cases[] = {
        {tmp.path() + "\\library\\books\\guide.inf", tmp / "Library/BOOKS/Guide.INF"},
        {tmp.path() + "\\LIBRARY\\Books\\README.TXT", tmp / "Library/BOOKS/readme.txt"},
        {tmp.path() + "/Library/BOOKS/Guide.INF", tmp / "Library/BOOKS/Guide.INF"},
        {tmp.path() + "\\Library\\DATA\\", tmp / "Library/data/"},
        // From the first name that matches nothing, the rest stays as written.
        {tmp.path() + "\\library\\New\\Sub\\file.TXT", tmp / "Library/New/Sub/file.TXT"},
        {tmp.path() + "\\library\\books\\..\\DATA\\shelf1.LBS", tmp / "Library/BOOKS/../data/Shelf1.lbs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(toNativePath(c.stored), c.native);
        EXPECT_EQ(exists(c.stored), exists(c.native));
    }
    EXPECT_TRUE(exists(tmp.path() + "\\LIBRARY\\books\\GUIDE.inf"));
}

TEST_F(NativePathTree, ExactNameWinsAndAmbiguousNamesPickTheSmallest)
{
    // The directory now holds two names that differ only in case. Asked for guide.INF, which
    // neither matches exactly, the function picks GUIDE.inf over Guide.INF, because "U" sorts
    // before "u".
    writeFile(tmp / "Library/BOOKS/GUIDE.inf", "exact other");
    EXPECT_EQ(toNativePath(tmp.path() + "\\Library\\BOOKS\\GUIDE.inf"), tmp / "Library/BOOKS/GUIDE.inf");
    EXPECT_EQ(toNativePath(tmp.path() + "\\Library\\BOOKS\\guide.INF"), tmp / "Library/BOOKS/GUIDE.inf");
}

TEST_F(NativePathTree, DrivePrefixesMapThroughTheDriveTable)
{
    // The entry is written as "D:", yet "d:" finds it too. "D:books" without a separator is
    // resolved from the mapped directory just like "D:\\books".
    ASSERT_TRUE(registry.store().setString(RegistryRoot::LocalMachine, std::string(driveTableKey), "D:",
                                           tmp / "Library"));
    EXPECT_EQ(toNativePath("d:\\books\\guide.inf"), tmp / "Library/BOOKS/Guide.INF");
    EXPECT_EQ(toNativePath("D:books\\guide.inf"), tmp / "Library/BOOKS/Guide.INF");
    EXPECT_EQ(toNativePath("D:"), tmp / "Library");
    EXPECT_EQ(toNativePath("e:\\books\\guide.inf"), "") << "an unmapped drive names nothing";
    EXPECT_FALSE(exists("e:\\books\\guide.inf"));
}

TEST(NativePath, DegenerateInputsHaveDefinedResults)
{
    test::ScopedRegistry registry;
    EXPECT_EQ(toNativePath(""), "");
    EXPECT_EQ(toNativePath("\\"), "/");
    EXPECT_EQ(toNativePath("\\\\\\"), "///");
    EXPECT_EQ(toNativePath("relative\\name"), "relative/name");
    // A single name of 5000 characters is longer than usual file systems allow, so looking it up
    // fails. The translation must still return all 5003 characters instead of cutting them off.
    const std::string longPath = "\\" + std::string(5000, 'a') + "\\b";
    EXPECT_EQ(toNativePath(longPath).size(), longPath.size());
    EXPECT_FALSE(exists(longPath));
    EXPECT_FALSE(exists(""));
    EXPECT_EQ(toNativeSeparators("a\\b/c"), "a/b/c");
    EXPECT_TRUE(hasDrivePrefix("c:"));
    EXPECT_FALSE(hasDrivePrefix("1:"));
    EXPECT_FALSE(hasDrivePrefix("c"));
}

} // namespace
} // namespace libraxis::platform
