/*
 * Checks how half-written files are named and how those of dead writers are cleared away. The
 * first tests pass made-up names to isStalePartialFile and a full-length target to
 * partialFileName; the last one puts such files on disk, runs a single atomic write and looks at
 * what remains. The process id inside a name decides: an ended process makes the file stale, this
 * running one keeps it.
 */
#include "platform/FileSystem.h"
#include "platform/PartialFiles.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace libraxis::platform {
namespace {

using test::endedProcessId;
using test::partialNameOf;

TEST(PartialFilesTest, NamesAreRecognisedOnlyWhenTheirWriterHasEnded)
{
    const long ended = endedProcessId();
    struct Case {
        std::string name;
        bool stale;
    } cases[] = {
        {partialNameOf("shelf.lbs", ended), true},
        {partialNameOf("name.with.dots", ended), true},
        {partialNameOf("shelf.lbs", ::getpid()), false}, // still being written
        {partialFileName("shelf.lbs", "XYZ"), false},    // this process's own
        {"shelf.lbs", false},
        {".hidden", false},
        {".shelf.lbs.12x.lxpart-A", false},
        {".shelf.lbs..lxpart-A", false},
        {"shelf.lbs." + std::to_string(ended) + ".lxpart-A", false}, // no leading dot
    };
    for (const Case& c : cases)
        EXPECT_EQ(isStalePartialFile(c.name), c.stale) << c.name;
}

TEST(PartialFilesTest, LongTargetNamesStillGiveAValidFileName)
{
    // The target alone already fills 255 bytes, the usual limit for one file name, so the added
    // parts fit only if the target's part is shortened.
    const std::string name = partialFileName(std::string(255, 'n'), "XXXXXX");
    EXPECT_LE(name.size(), 255u);
}

TEST(PartialFilesTest, ASaveRemovesWhatAKilledWriterLeftAndKeepsEverythingElse)
{
    test::TempDir dir;
    const long ended = endedProcessId();
    const std::string stale = dir / partialNameOf("shelf.lbs", ended);
    // Made for another target: saving shelf.lbs clears the whole directory, not just its own
    // leftovers.
    const std::string otherStale = dir / partialNameOf("other.lbs", ended);
    const std::string live = dir / partialNameOf("shelf.lbs", ::getpid());
    const std::string userFile = dir / ".shelf.lbs.notes";
    for (const std::string& path : {stale, otherStale, live, userFile})
        test::writeFile(path, "x");

    ASSERT_EQ(fileSystem().writeFileAtomically(dir / "shelf.lbs", "new"), 0);

    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(otherStale));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(userFile));
    EXPECT_EQ(test::readFile(dir / "shelf.lbs"), "new");
    // Four files were made above, two go and the save adds shelf.lbs: 4 - 2 + 1 = 3.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 3u); // nothing of the save itself stays behind
}

} // namespace
} // namespace libraxis::platform
