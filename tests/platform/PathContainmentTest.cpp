#include "platform/PathContainment.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <unistd.h>

namespace libraxis::platform {
namespace {

// An installation with a link to a directory beside it, a link to a file
// beside it, a link that stays inside, a loop of links and a dangling link.
class PathContainmentTest : public ::testing::Test {
protected:
    PathContainmentTest()
    {
        test::makeDirectories(dir / "inst/books");
        test::makeDirectories(dir / "outside");
        test::writeFile(dir / "outside/victim.txt", "x");
        test::writeFile(dir / "inst/books/a.txt", "a");
        std::filesystem::create_directory_symlink(dir / "outside", dir / "inst/books/out");
        std::filesystem::create_symlink(dir / "outside/victim.txt", dir / "inst/books/victim.lnk");
        std::filesystem::create_directory_symlink(dir / "inst/books", dir / "inst/books-link");
        std::filesystem::create_symlink(dir / "inst/loop2", dir / "inst/loop1");
        std::filesystem::create_symlink(dir / "inst/loop1", dir / "inst/loop2");
        std::filesystem::create_symlink(dir / "outside/none", dir / "inst/dangling");
        containment.addRoot(dir / "inst");
    }
    test::TempDir dir;
    PathContainment containment;
};

TEST_F(PathContainmentTest, OnlyPathsThatStayBelowARootAreContained)
{
    const std::string inst = dir / "inst";
    struct Case {
        std::string path;
        bool contained;
    } cases[] = {
        {inst + "/books/a.txt", true},
        {inst + "/books/new/deeper/file.txt", true}, // not there yet: created later
        {inst + "/books/../books/a.txt", true},
        {inst + "/books-link/a.txt", true}, // a link that stays inside
        {inst, true},
        {inst + "/../outside/victim.txt", false},
        {inst + "/books/../../outside/victim.txt", false},
        {dir / "outside/victim.txt", false},
        {inst + "/books/out/victim.txt", false}, // through a directory link
        {inst + "/books/out/new.txt", false},
        {inst + "/books/victim.lnk", false}, // a link to a file outside
        {inst + "/new/../../outside/victim.txt", false}, // ".." after a missing component
        {inst + "/new/./x", false},
        {inst + "/loop1", false},
        {inst + "/dangling", false},
        {dir / "inst-sibling/file", false}, // shares the root's text, not its directory
        {"", false},
        {"/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!containment.contain(c.path).empty(), c.contained) << c.path;
}

TEST_F(PathContainmentTest, RelativePathsStartAtTheWorkingDirectory)
{
    const std::string before = std::filesystem::current_path();
    ASSERT_EQ(::chdir((dir / "inst/books").c_str()), 0);
    EXPECT_FALSE(containment.contain("a.txt").empty());
    EXPECT_TRUE(containment.contain("../../outside/victim.txt").empty());
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST_F(PathContainmentTest, TheFileSystemRootIsNeverARoot)
{
    PathContainment everything;
    everything.addRoot("/");
    everything.addRoot(dir / "missing");
    EXPECT_TRUE(everything.roots().empty());
    EXPECT_TRUE(everything.contain(dir / "outside/victim.txt").empty());
}

} // namespace
} // namespace libraxis::platform
