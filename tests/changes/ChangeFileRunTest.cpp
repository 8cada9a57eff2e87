/*
 * Runs change files against a library in a temporary installation and checks what is left:
 * bookshelf data, identity file, log, counters, events and checkpoints. A test fills a
 * ChangeInfoMgr, hands it to RunFixture::run and reads the files back into fresh objects, so that
 * state in memory cannot hide a missing save. The interruption tests stop a run through a replaced
 * file system or an observer that throws, then carry out the same commands again on the same
 * directory and compare the outcome with an uninterrupted run. The log text is also parsed back
 * into its details.
 */
#include <gtest/gtest.h>

#include "changes/ChangeFileRun.h"
#include "changes/LibraryFixture.h"
#include "common/FileUtil.h"
#include "common/ResourceTexts.h"
#include "platform/StopRequest.h"
#include "release/VidFile.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace libraxis {
namespace {

using test::LibraryFixture;
using test::readFile;

// One number supplies the entry number, file name, title and reason: 10 gives entry 10 with
// b10.inf, "Book 10" and "add 10". Different numbers therefore give different file names, which
// matters because a book whose file name is already taken in the same place fails.
std::unique_ptr<AddBookCmd> addBook(int number, const std::string& change, const std::string& directory = "$+HOME.\\books\\")
{
    auto cmd = std::make_unique<AddBookCmd>();
    cmd->bookshelf = "Manuals";
    cmd->changeID = change;
    cmd->reason = "add " + std::to_string(number);
    cmd->fileName = "b" + std::to_string(number) + ".inf";
    cmd->title = "Book " + std::to_string(number);
    cmd->directory = directory;
    cmd->entryNumber = std::to_string(number);
    return cmd;
}

// The same number is the entry replaced and the entry created, so a replacement leaves the entry
// count as it was. For 104 the file name becomes b104-2.inf and the title "Book 104 (2)". Without
// an entry of that number the command fails.
std::unique_ptr<ReplaceBookCmd> replaceBook(int number, const std::string& change)
{
    auto cmd = std::make_unique<ReplaceBookCmd>();
    cmd->bookshelf = "Manuals";
    cmd->changeID = change;
    cmd->reason = "replace " + std::to_string(number);
    cmd->entryToReplace = std::to_string(number);
    cmd->entryNumber = std::to_string(number);
    cmd->fileName = "b" + std::to_string(number) + "-2.inf";
    cmd->title = "Book " + std::to_string(number) + " (2)";
    cmd->directory = "$+HOME.\\books\\";
    return cmd;
}

std::unique_ptr<CommentCmd> comment(const std::string& text)
{
    auto cmd = std::make_unique<CommentCmd>();
    cmd->comment = text;
    return cmd;
}

// The fixture with an identity file on disk.
struct RunFixture : LibraryFixture {
    // The identity file has to be on disk before a run because tests compare it or read it back
    // afterwards. The release ID given here is the one that appears in the header of a run's log.
    // EXPECT is used because the ASSERT macros return from the function in a way a constructor
    // does not allow.
    RunFixture()
    {
        app.vid().addDistribution("ABC0100", "", "01/02/26", "$+ABC.", "", "", "", "OK");
        EXPECT_EQ(app.vid().write(app.getVidFileName()), NoError);
    }

    // A `final` of 0 leaves the change IDs of the run unfinalized, and 1 finalizes them. When
    // processPackage throws, the assignments after it are passed over, so log and checkpoints keep
    // the values of the run before.
    int run(ChangeInfoMgr& changes, int final)
    {
        std::ostringstream out;
        ChangeFileRun runner(processor);
        const int result = runner.processPackage(changes, "test.lif", app.vid(), counters, out, final);
        log = out.str();
        checkpoints = runner.checkpoints();
        return result;
    }
    // The lines of the last log after its three header lines.
    std::vector<std::string> commandLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(log);
        std::string line;
        for (int i = 0; std::getline(in, line); ++i)
            if (i >= 3)
                lines.push_back(line);
        return lines;
    }

    // Not reset by run(), so the counts add up within a test: six commands applied and then
    // skipped in a second run leave six of each.
    ChangeRunCounters counters;
    std::string log;
    std::vector<int> checkpoints;
};

// A change file of `n` commands: books added, and every fifth one replaced.
void fillChanges(ChangeInfoMgr& changes, int n)
{
    // Command i adds book 100 + i, and a multiple of five replaces the book added just before it:
    // command 5 replaces 104, and 105 stays unused. So 60 commands leave 48 new books and 25
    // commands leave 20, on top of the six entries the fixture starts with.
    for (int i = 1; i <= n; ++i) {
        if (i % 5 == 0)
            changes.addCommand(replaceBook(100 + i - 1, "R" + std::to_string(i)));
        else
            changes.addCommand(addBook(100 + i, "A" + std::to_string(i)));
    }
}

TEST(ChangeFileRun, RequirementsDecideWhetherACommandRuns)
{
    RunFixture f;
    f.app.vid().addChangeID("C7", 1);
    ChangeInfoMgr changes;
    // NONE asks for nothing, a leading exclamation mark asks that the ID be absent, and a plain ID
    // asks that it be present. With C7 recorded and C8 not, the first and fourth commands run.
    auto none = addBook(10, "N1");
    none->requiredChangeID = "NONE";
    auto notC7 = addBook(11, "N2");
    notC7->requiredChangeID = "!C7";
    auto needsC8 = addBook(12, "N3");
    needsC8->requiredChangeID = "C8";
    auto needsC7 = addBook(13, "N4");
    needsC7->requiredChangeID = "C7";
    changes.addCommand(std::move(none));
    changes.addCommand(std::move(notC7));
    changes.addCommand(std::move(needsC8));
    changes.addCommand(std::move(needsC7));

    // The result is 1 in spite of two rejections, because the last command was applied.
    EXPECT_EQ(f.run(changes, 1), 1);
    EXPECT_EQ(f.commandLines(), (std::vector<std::string>{
                                    "N1\tadd 10\tapplied",
                                    "N2\tadd 11\tRejected: Change id C7 found in VID file",
                                    "N3\tadd 12\tRejected: Required change id C8 not found in VID file",
                                    "N4\tadd 13\tapplied",
                                }));
    // A rejected command still counts as a command, so 2 rejected and 2 applied make up the 4.
    EXPECT_EQ(f.counters.commandCount, 4);
    EXPECT_EQ(f.counters.rejectedCount, 2);
    EXPECT_EQ(f.counters.appliedCount, 2);
    auto shelf = f.onDisk("manuals.lbs");
    EXPECT_NE(shelf->findRecord(10), nullptr);
    EXPECT_EQ(shelf->findRecord(11), nullptr);
}

TEST(ChangeFileRun, ASecondFinalRunSkipsEverything)
{
    RunFixture f;
    ChangeInfoMgr changes;
    fillChanges(changes, 6);
    changes.addCommand(comment("done"));
    EXPECT_EQ(f.run(changes, 1), 1);
    EXPECT_EQ(f.counters.commandCount, 6) << "comments are not counted";
    EXPECT_EQ(f.commandLines().back(), "\t\tComment: done");
    EXPECT_EQ(f.counters.appliedCount, 6);

    // The change IDs the first run recorded as final make this run skip their commands. The
    // applied count has to stay at 6: commands carried out a second time would raise it to 12.
    EXPECT_EQ(f.run(changes, 1), 1);
    EXPECT_EQ(f.counters.skippedCount, 6);
    EXPECT_EQ(f.counters.appliedCount, 6);
    EXPECT_EQ(f.commandLines()[0], "A1\tadd 101\tskipped");
    VidFile saved;
    ASSERT_EQ(saved.read(f.app.getVidFileName()), NoError);
    EXPECT_EQ(saved.getCurrentStatus(), "OK");
}

TEST(ChangeFileRun, TheResultIsThatOfTheLastCommandCarriedOut)
{
    RunFixture f;
    ChangeInfoMgr lastFails;
    lastFails.addCommand(addBook(10, "X1"));
    // There is no book 99, so this command fails, and being the last one it decides the result
    // although X1 before it was applied.
    lastFails.addCommand(replaceBook(99, "X2"));
    EXPECT_EQ(f.run(lastFails, 1), 0);
    EXPECT_EQ(f.commandLines()[1], "X2\treplace 99\tfailed\t" + formatMessage(TextId::BookNotFound, "99", "Manuals") + "\t");
    EXPECT_EQ(f.app.vid().getCurrentStatus(), "Failed: " + formatMessage(TextId::BookNotFound, "99", "Manuals"));
    EXPECT_EQ(f.counters.failedCount, 1);

    // With the order turned round, the later success decides both the return value and the status,
    // and the failed replacement before it no longer shows in either.
    ChangeInfoMgr lastSucceeds;
    lastSucceeds.addCommand(replaceBook(98, "Y1"));
    lastSucceeds.addCommand(addBook(11, "Y2"));
    EXPECT_EQ(f.run(lastSucceeds, 1), 1);
    EXPECT_EQ(f.app.vid().getCurrentStatus(), "OK");
}

TEST(ChangeFileRun, APackageRunIsFinalizedByTheReleaseRun)
{
    RunFixture f;
    ChangeInfoMgr package;
    package.addCommand(addBook(10, "P1", "$+HOME.\\data\\"));
    // The finalizing run has to delete this file. If it were not created here, the check that it
    // is gone would prove nothing.
    test::writeFile(f.path("data/b10.inf"), "preliminary copy");
    EXPECT_EQ(f.run(package, 0), 1);
    ASSERT_NE(f.app.vid().findChangeID("P1"), nullptr);
    EXPECT_EQ(f.app.vid().findChangeID("P1")->finalized(), 0);

    ChangeInfoMgr release;
    // The change ID and entry number are those of the package, but the directory differs. P1 is
    // recorded and not yet final, so the run finalizes it instead of skipping it or adding a
    // second book.
    release.addCommand(addBook(10, "P1", "$+ABC.\\books\\"));
    EXPECT_EQ(f.run(release, 1), 1);
    EXPECT_EQ(f.commandLines()[0], "P1\tadd 10\tFinalized");
    // One from each of the two runs, as finalizing counts as applied.
    EXPECT_EQ(f.counters.appliedCount, 2);
    EXPECT_FALSE(exists(f.path("data/b10.inf"))) << "the preliminary copy is gone";
    VidFile saved;
    ASSERT_EQ(saved.read(f.app.getVidFileName()), NoError);
    EXPECT_EQ(saved.findChangeID("P1")->finalized(), 1);
    auto shelf = f.onDisk("manuals.lbs");
    auto* book = static_cast<BookRecord*>(shelf->findRecord(10));
    // Six entries from the fixture and the one the package run added.
    EXPECT_EQ(shelf->entryCount(), 7u) << "not added twice";
    // The book holds its container as an index, so the path has to be looked up through the
    // bookshelf it belongs to.
    EXPECT_EQ(f.app.library().getContainer(f.shelf("Manuals"), book->containerIndex)->containerPath(), "$+ABC.\\books\\");
    EXPECT_EQ(book->cdromLabel, "$+ABC.");
}

TEST(ChangeFileRun, TheNotifierHearsEachChangeAndThenTheEndOfTheRun)
{
    RunFixture f;
    ChangeInfoMgr package;
    package.addCommand(addBook(10, "P1", "$+HOME.\\data\\"));
    EXPECT_EQ(f.run(package, 0), 1);
    EXPECT_EQ(f.observer.events, (std::vector<std::string>{"added Manuals 10", "library"}));

    // Finalizing moves the book to its container on the medium.
    f.observer.events.clear();
    ChangeInfoMgr release;
    release.addCommand(addBook(10, "P1", "$+ABC.\\books\\"));
    EXPECT_EQ(f.run(release, 1), 1);
    // The entry already exists, so finalizing it must be heard as a change and not as a second
    // addition.
    EXPECT_EQ(f.observer.events, (std::vector<std::string>{"changed Manuals 10", "library"}));

    // A stopped run has changed the library as far as it came.
    RunFixture g;
    ChangeInfoMgr stopped;
    fillChanges(stopped, 10);
    // Three steps end the run before command 5, the first replacement, so the events are additions
    // followed by the closing "library".
    g.ui.cancelProgressAfterSteps = 3;
    EXPECT_EQ(g.run(stopped, 1), 0);
    EXPECT_EQ(g.observer.events,
              (std::vector<std::string>{"added Manuals 101", "added Manuals 102", "added Manuals 103", "library"}));
}

// Counts the saves of bookshelf data files, and can stop the program (by an
// exception) at the second one, as if the machine stopped there.
class WatchingFileSystem final : public platform::SystemFileSystem {
public:
    // The object installs itself for the whole process and takes itself out again in the
    // destructor. Tests create it after the fixture, so that the files written while setting up
    // are not counted.
    WatchingFileSystem() { platform::setFileSystem(this); }
    ~WatchingFileSystem() override { platform::setFileSystem(nullptr); }
    int copyFile(const std::string& s, const std::string& d) override { return real_.copyFile(s, d); }
    int makeDirectory(const std::string& p) override { return real_.makeDirectory(p); }
    int setReadOnly(const std::string& p, bool r) override { return real_.setReadOnly(p, r); }
    // Paths containing ".lbs" are counted and can be stopped, while other files, such as the
    // identity file, go straight through. The count rises before the real write, so it counts
    // attempts that were let through, whether or not they succeed.
    int writeFileAtomically(const std::string& path, std::string_view bytes) override
    {
        // A checkpoint writes each bookshelf under a staging name first.
        const bool shelf = path.find(".lbs") != std::string::npos;
        // At a count of 0 the first save passes. At 1 the exception comes before the real write,
        // so the second checkpoint gets no bookshelf data onto the disk.
        if (crashAfterFirstCheckpoint && shelf && shelfSaves > 0)
            throw std::runtime_error("stopped");
        // A disk that fills up: the bookshelf no longer fits, the small identity file still does.
        if (fullAfterFirstCheckpoint && shelf && shelfSaves > 0)
            return ENOSPC;
        shelfSaves += shelf ? 1 : 0;
        return real_.writeFileAtomically(path, bytes);
    }
    int writeFileWithPermissions(const std::string& p, std::string_view b, unsigned permissions) override
    {
        return real_.writeFileWithPermissions(p, b, permissions);
    }
    // A test sets one of these flags before the run. With both false the class only counts.
    bool crashAfterFirstCheckpoint = false;
    bool fullAfterFirstCheckpoint = false;
    int shelfSaves = 0;

private:
    platform::SystemFileSystem real_;
};

TEST(ChangeFileRun, SixtyCommandsCheckpointAfter25And50AndAtTheEnd)
{
    RunFixture f;
    ChangeInfoMgr changes;
    fillChanges(changes, 60);
    WatchingFileSystem fs;
    EXPECT_EQ(f.run(changes, 1), 1);
    // The library is small, so the gap stays at 25, and the end of the run adds a last checkpoint
    // after ten more commands.
    EXPECT_EQ(f.checkpoints, (std::vector<int>{25, 50, 60}));
    // One bookshelf changes, so three checkpoints make three saves. A higher number would mean
    // that it is also saved in between.
    EXPECT_EQ(fs.shelfSaves, 3);
    EXPECT_EQ(f.onDisk("manuals.lbs")->entryCount(), 6u + 48u);
}

// Starts the program again on the installation an interrupted run left in
// `broken`, runs `changes` once more, and checks that it ends with the library
// of the uninterrupted run in `whole`. Returns the counters of the new run.
ChangeRunCounters resumeToTheSameLibrary(RunFixture& broken, RunFixture& whole, ChangeInfoMgr& changes)
{
    ScriptedUserInterface ui;
    // A new Application has to read its state from disk, as a restarted program does. The one in
    // `broken` may still hold changes in memory that were not saved, and using it would hide their
    // loss.
    Application app(ui);
    // The base paths come first because loadIniFile and getVidFileName are given no path of their
    // own.
    app.paths().setAppBasePath(broken.dir.path());
    app.paths().setLocalBasePath(broken.dir.path());
    Mode mode = Mode::user;
    EXPECT_EQ(app.loadIniFile(mode), NoError);
    EXPECT_EQ(app.vid().read(app.getVidFileName()), NoError);
    CommandProcessor processor(app.changeContext());
    ChangeRunCounters counters;
    std::ostringstream log;
    // Commands recorded in the identity file are skipped, and the rest are carried out on the
    // bookshelf as the last checkpoint left it.
    EXPECT_EQ(ChangeFileRun(processor).processPackage(changes, "test.lif", app.vid(), counters, log, 1), 1);
    EXPECT_EQ(counters.failedCount, 0);

    // Bookshelf and ini file are compared byte for byte, so an extra entry or a different order
    // would be noticed. The identity files are compared by the number of their change IDs.
    EXPECT_EQ(readFile(broken.path("data/manuals.lbs")), readFile(whole.path("data/manuals.lbs")));
    EXPECT_EQ(readFile(broken.path("bin/libraxis.ini")), readFile(whole.path("bin/libraxis.ini")));
    VidFile resumed, uninterrupted;
    EXPECT_EQ(resumed.read(broken.app.getVidFileName()), NoError);
    EXPECT_EQ(uninterrupted.read(whole.app.getVidFileName()), NoError);
    EXPECT_EQ(resumed.changeIDs().size(), uninterrupted.changeIDs().size());
    EXPECT_FALSE(exists(broken.app.checkpointJournalPath()));
    return counters;
}

// A checkpoint replaces the files it saves: each keeps its permissions (a
// bookshelf only its owner may read stays so).
TEST(ChangeFileRun, ACheckpointKeepsThePermissionsOfTheFilesItReplaces)
{
    RunFixture f;
    // The two modes differ, so a checkpoint that gave both files one fixed mode would fail the
    // test.
    ASSERT_EQ(::chmod(f.path("data/manuals.lbs").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(f.app.getVidFileName().c_str(), 0640), 0);
    ChangeInfoMgr changes;
    // Thirty commands make two checkpoints, so the permissions have to survive two replacements of
    // the files.
    fillChanges(changes, 30);
    EXPECT_EQ(f.run(changes, 1), 1);
    ASSERT_EQ(f.checkpoints, (std::vector<int>{25, 30}));
    struct stat info;
    ASSERT_EQ(::stat(f.path("data/manuals.lbs").c_str(), &info), 0);
    // The mask drops the file type, which st_mode also holds, and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(f.app.getVidFileName().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(ChangeFileRun, AnInterruptedRunResumesToTheSameLibrary)
{
    ChangeInfoMgr changes;
    fillChanges(changes, 60);

    RunFixture whole;
    // The same command list serves the uninterrupted, the interrupted and the resumed run, so a
    // run has to leave it usable.
    EXPECT_EQ(whole.run(changes, 1), 1);

    RunFixture broken;
    {
        // The block ends before the run is resumed. With this file system still installed, the
        // next bookshelf save would throw again.
        WatchingFileSystem fs;
        fs.crashAfterFirstCheckpoint = true;
        EXPECT_THROW(broken.run(changes, 1), std::runtime_error);
    }
    VidFile afterCrash;
    ASSERT_EQ(afterCrash.read(broken.app.getVidFileName()), NoError);
    EXPECT_EQ(afterCrash.changeIDs().size(), 25u);
    // Of the first 25 commands 20 add a book and 5 replace one. More entries here would mean books
    // on disk whose change IDs are not recorded, and the resumed run would try to add them again.
    EXPECT_EQ(broken.onDisk("manuals.lbs")->entryCount(), 6u + 20u) << "what the identity file records";

    EXPECT_EQ(resumeToTheSameLibrary(broken, whole, changes).skippedCount, 25);
}

// The disk fills up between two checkpoints: the second one cannot write the
// bookshelf. Nothing of it may reach the disk, the identity file least of all
// (it fits where the bookshelf does not), neither at the end of the run nor
// through the identity file kept in memory; the run again with space ends
// with the library of a run that was never stopped.
TEST(ChangeFileRun, ADiskThatFillsUpRecordsNoChangeWhoseBookshelfWasNotSaved)
{
    ChangeInfoMgr changes;
    fillChanges(changes, 60);
    RunFixture whole;
    EXPECT_EQ(whole.run(changes, 1), 1);

    RunFixture broken;
    {
        WatchingFileSystem fs;
        // The run gets an error code here instead of an exception, so it goes on to its normal end
        // and could still write the identity file. That write must not record commands 26 to 50.
        fs.fullAfterFirstCheckpoint = true;
        EXPECT_EQ(broken.run(changes, 1), 0);
    }
    // The checkpoint tried at command 50 failed, so it is not listed.
    EXPECT_EQ(broken.checkpoints, (std::vector<int>{25}));
    VidFile afterFull;
    ASSERT_EQ(afterFull.read(broken.app.getVidFileName()), NoError);
    EXPECT_EQ(afterFull.changeIDs().size(), 25u);
    EXPECT_EQ(broken.onDisk("manuals.lbs")->entryCount(), 6u + 20u) << "what the identity file records";
    EXPECT_EQ(broken.app.vid().changeIDs().size(), 25u) << "the identity file in memory is the one on disk";
    EXPECT_TRUE(broken.shelf("Manuals")->isChanged()) << "the changes the checkpoint held are still to be saved";
    EXPECT_FALSE(exists(broken.app.checkpointJournalPath()));

    EXPECT_EQ(resumeToTheSameLibrary(broken, whole, changes).skippedCount, 25);
}

TEST(ChangeFileRun, TheGapBetweenCheckpointsGrowsWithTheBytesTheLastOneWrote)
{
    constexpr std::size_t perCommand = ChangeFileRun::checkpointBytesPerCommand;
    // The gap is the bytes written divided by the bytes per command, rounded down, but at least 25
    // and at most the largest int. So 16,000,000 / 65,536 = 244.1 gives 244, 200 KiB would give 3
    // and is raised to 25, and the last case is capped instead of overflowing.
    const struct {
        std::size_t bytes;
        int gap;
    } cases[] = {
        {0, 25},                                                // before the first checkpoint
        {200 * 1024, 25},                                       // a small library
        {26 * perCommand - 1, 25},                              //
        {26 * perCommand, 26},                                  // from here on one command per 64 KiB
        {16'000'000, 244},                                      // a bookshelf of 100,000 entries
        {std::numeric_limits<std::size_t>::max(), std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeFileRun::commandsBetweenCheckpoints(c.bytes), c.gap) << c.bytes << " bytes";
}

// Adds `count` books with long descriptions (numbers from 10000 on) to the
// fixture's Manuals bookshelf on disk; returns the size of its data file.
std::size_t growManuals(RunFixture& f, int count)
{
    BookshelfRecord* shelf = f.shelf("Manuals");
    EXPECT_EQ(shelf->load(), NoError);
    for (int i = 0; i < count; ++i) {
        auto* book = new BookRecord(shelf);
        // Numbers from 10000 on keep clear of those fillChanges uses, which run from 101 to 299
        // for 200 commands.
        book->entryNumber = 10000 + i;
        book->fileName = "big" + std::to_string(i) + ".inf";
        book->title = "A book of a large bookshelf, number " + std::to_string(i);
        // For 12,000 books the descriptions alone come to 2,400,000 characters, worth about 36
        // commands. The titles and other fields take the gap past 40.
        book->description = std::string(200, 'd');
        book->containerIndex = 1;
        // The bookshelf takes over ownership here, so `book` must not be deleted by this function.
        shelf->addRecord(std::unique_ptr<DBRecord>(book));
    }
    shelf->highestEntryNumber = 10000 + count;
    EXPECT_EQ(shelf->save(), NoError);
    // The save has to come before this, because the run is meant to start from the bookshelf on
    // disk.
    shelf->unload();
    return readFile(f.path("data/manuals.lbs")).size();
}

TEST(ChangeFileRun, ALargeBookshelfIsCheckpointedLessOftenAndKeepsEveryChange)
{
    RunFixture f;
    // The bookshelf is grown before the watching file system is installed, so this save is not
    // counted with those of the checkpoints.
    const std::size_t before = growManuals(f, 12000);
    const int shortestGap = ChangeFileRun::commandsBetweenCheckpoints(before);
    ASSERT_GT(shortestGap, 40) << "the bookshelf is large enough to stretch the gap";
    ChangeInfoMgr changes;
    fillChanges(changes, 200);
    WatchingFileSystem fs;
    EXPECT_EQ(f.run(changes, 1), 1);

    ASSERT_GE(f.checkpoints.size(), 3u);
    EXPECT_EQ(f.checkpoints.front(), 25) << "the first gap is the shortest one";
    EXPECT_EQ(f.checkpoints.back(), 200);
    const std::size_t after = readFile(f.path("data/manuals.lbs")).size();
    // The loop leaves out the first gap, which is fixed at 25, and the last, which the end of the
    // run cuts short. The file grows during the run, so its size before gives the lower bound and
    // its size afterwards the upper one. The extra 64 KiB raise the upper bound by one command, as
    // room for what a checkpoint writes besides the bookshelf.
    for (std::size_t i = 1; i + 1 < f.checkpoints.size(); ++i) {
        const int gap = f.checkpoints[i] - f.checkpoints[i - 1];
        EXPECT_GE(gap, shortestGap);
        EXPECT_LE(gap, ChangeFileRun::commandsBetweenCheckpoints(after + 64 * 1024));
    }
    // A fixed gap of 25 would make 8 checkpoints for 200 commands, so there must be fewer.
    EXPECT_LT(f.checkpoints.size(), 200u / 25u);
    EXPECT_EQ(fs.shelfSaves, static_cast<int>(f.checkpoints.size()));
    // Forty of the 200 commands are replacements, which leaves 160 new books.
    EXPECT_EQ(f.onDisk("manuals.lbs")->entryCount(), 6u + 12000u + 160u);
    VidFile saved;
    ASSERT_EQ(saved.read(f.app.getVidFileName()), NoError);
    EXPECT_EQ(saved.changeIDs().size(), 200u);
}

// Stops the program (by an exception) when an entry with a given number is
// added, as if the machine stopped between two checkpoints.
class StoppingObserver final : public LibraryObserver {
public:
    explicit StoppingObserver(int entryNumber) : entryNumber_(entryNumber) {}
    void entryAdded(BookshelfRecord&, DBRecord& entry) override
    {
        // The exception passes out through the run once the entry is in the bookshelf in memory,
        // but before a checkpoint has saved it.
        if (entry.entryNumber == entryNumber_)
            throw std::runtime_error("stopped");
    }

private:
    int entryNumber_;
};

TEST(ChangeFileRun, AnInterruptedRunOnALargeBookshelfResumesToTheSameLibrary)
{
    ChangeInfoMgr changes;
    fillChanges(changes, 200);
    RunFixture whole;
    growManuals(whole, 12000);
    EXPECT_EQ(whole.run(changes, 1), 1);
    ASSERT_GE(whole.checkpoints.size(), 3u);
    ASSERT_GT(whole.checkpoints[1], 41) << "command 41 comes between the first two checkpoints";

    enum class Stop { betweenCheckpoints, inTheSecondCheckpoint };
    for (const Stop stop : {Stop::betweenCheckpoints, Stop::inTheSecondCheckpoint}) {
        SCOPED_TRACE(stop == Stop::betweenCheckpoints ? "between checkpoints" : "in the second checkpoint");
        RunFixture broken;
        growManuals(broken, 12000);
        {
            // Command 41 adds book 141 (see fillChanges): after the first
            // checkpoint, before the second.
            StoppingObserver stopper(141);
            WatchingFileSystem fs;
            // One round stops through the observer, the other through the file system, and the
            // means not chosen stays idle.
            if (stop == Stop::betweenCheckpoints)
                broken.app.notifier().subscribe(stopper);
            else
                fs.crashAfterFirstCheckpoint = true;
            EXPECT_THROW(broken.run(changes, 1), std::runtime_error);
            // The application outlives the observer, so the observer has to be unsubscribed before
            // this block ends.
            broken.app.notifier().unsubscribe(stopper);
        }
        // Both ways of stopping must leave the same state on disk: commands 1 to 25 and nothing of
        // those carried out after them.
        VidFile afterCrash;
        ASSERT_EQ(afterCrash.read(broken.app.getVidFileName()), NoError);
        EXPECT_EQ(afterCrash.changeIDs().size(), 25u) << "what the first checkpoint recorded";
        EXPECT_EQ(broken.onDisk("manuals.lbs")->entryCount(), 6u + 12000u + 20u) << "what the identity file records";

        const ChangeRunCounters counters = resumeToTheSameLibrary(broken, whole, changes);
        EXPECT_EQ(counters.skippedCount, 25);
        EXPECT_EQ(counters.appliedCount, 175) << "the commands after the first checkpoint, carried out again";
    }
}

TEST(ChangeFileRun, ACheckpointThatCannotSaveTheLibraryFailsTheRunAndKeepsTheIdentityFile)
{
    RunFixture f;
    // Read before the run, so that the identity file can be compared byte for byte afterwards.
    const std::string before = readFile(f.app.getVidFileName());
    ChangeInfoMgr changes;
    changes.addCommand(addBook(10, "Z1"));
    test::FaultyFileSystem fs;
    // The same number goes to strerror below, so the message shown has to carry the text of the
    // error the write returned.
    fs.writeError = 28;
    EXPECT_EQ(f.run(changes, 1), 0);
    EXPECT_EQ(readFile(f.app.getVidFileName()), before);
    EXPECT_EQ(f.ui.messages.back().text, formatMessage(TextId::ChangesNotSaved, std::strerror(28)));
    EXPECT_FALSE(exists(f.app.checkpointJournalPath()));
}

TEST(ChangeFileRun, StoppingEndsTheRunAsAborted)
{
    RunFixture f;
    ChangeInfoMgr changes;
    fillChanges(changes, 10);
    f.ui.cancelProgressAfterSteps = 3;
    // A stopped run returns 0 as a failed one does, and the status "Aborted" in the identity file
    // tells the two apart.
    EXPECT_EQ(f.run(changes, 1), 0);
    EXPECT_EQ(f.commandLines().size(), 3u);
    VidFile saved;
    ASSERT_EQ(saved.read(f.app.getVidFileName()), NoError);
    EXPECT_EQ(saved.getCurrentStatus(), "Aborted");
    // The three finished commands are recorded in spite of the stop.
    EXPECT_EQ(saved.changeIDs().size(), 3u);
}

// A stop request of the process (SIGTERM, the end of the session) arrives
// while command 3 is carried out: the run ends after it, at a checkpoint, as
// the progress window's Stop does.
class StopRequestingObserver final : public LibraryObserver {
public:
    void entryAdded(BookshelfRecord&, DBRecord& entry) override
    {
        // Book 103 belongs to command 3. The observer returns normally after the request, so that
        // command is still completed.
        if (entry.entryNumber == 103)
            platform::requestStop();
    }
};

TEST(ChangeFileRun, AStopRequestOfTheProcessEndsTheRunAtACheckpoint)
{
    RunFixture f;
    ChangeInfoMgr changes;
    fillChanges(changes, 10);
    StopRequestingObserver stopper;
    f.app.notifier().subscribe(stopper);
    EXPECT_EQ(f.run(changes, 1), 0);
    f.app.notifier().unsubscribe(stopper);
    // The request holds for the whole process. Left in place, it would also stop the runs of later
    // tests.
    platform::clearStopRequest();
    EXPECT_EQ(f.commandLines().size(), 3u);
    VidFile saved;
    ASSERT_EQ(saved.read(f.app.getVidFileName()), NoError);
    EXPECT_EQ(saved.getCurrentStatus(), "Aborted");
    EXPECT_EQ(saved.changeIDs().size(), 3u);
    EXPECT_EQ(f.onDisk("manuals.lbs")->entryCount(), 6u + 3u);
}

TEST(UpdateLog, TheDetailsComeFromTheLogLines)
{
    // The first line is the date, the second the mode, the third holds release ID, date and status
    // between bars, and the rows follow. Here the first line is just a line end, whose carriage
    // return must not turn up in dateTime.
    const UpdateLogDetails details = parseUpdateLog("\r\nuser mode\nABC0100|01/02/26|Failed: x|\n"
                                                    "C1\tfirst\tapplied\n"
                                                    "C2\tsecond\tfailed\tThe book b was not found.\t\n");
    EXPECT_EQ(details.dateTime, "");
    EXPECT_EQ(details.releaseID, "ABC0100");
    EXPECT_EQ(details.status, "Failed: x");
    ASSERT_EQ(details.rows.size(), 2u);
    EXPECT_EQ(details.rows[0].changeID, "C1");
    EXPECT_EQ(details.rows[0].reason, "first");
    EXPECT_EQ(details.rows[0].result, "applied");
    // Only the first two tabs divide a row, so the result keeps the message together with its
    // closing tab.
    EXPECT_EQ(details.rows[1].result, "failed\tThe book b was not found.\t");

    // A log that cannot be opened gives empty details instead of an exception.
    const UpdateLogDetails none = readUpdateLog("/nonexistent/dir/x.log");
    EXPECT_TRUE(none.dateTime.empty() && none.releaseID.empty() && none.rows.empty());

    // Over-long values are cut, not refused: 300 characters of date become 127, 40 of release ID
    // become 31, and 300 of status become 254.
    const UpdateLogDetails longLines = parseUpdateLog(std::string(300, 'd') + "\nm\n" + std::string(40, 'r') + "|d|" +
                                                      std::string(300, 's') + "|\n");
    EXPECT_EQ(longLines.dateTime.size(), 127u);
    EXPECT_EQ(longLines.releaseID.size(), 31u);
    EXPECT_EQ(longLines.status.size(), 254u);
}

TEST(UpdateLog, ARunsLogReadsBackIntoItsDetails)
{
    RunFixture f;
    ChangeInfoMgr changes;
    changes.addCommand(addBook(10, "D1"));
    EXPECT_EQ(f.run(changes, 1), 1);
    // The log goes in as the run wrote it, header included, so the run and the parser have to
    // agree on the layout.
    const UpdateLogDetails details = parseUpdateLog(f.log);
    EXPECT_EQ(details.releaseID, "ABC0100");
    EXPECT_EQ(details.status, "OK");
    ASSERT_EQ(details.rows.size(), 1u);
    EXPECT_EQ(details.rows[0].result, "applied");
}

} // namespace
} // namespace libraxis

namespace libraxis {
namespace {

TEST(ChangeFileRun, DuplicatesAreFoundAfterRenamesMovesAndRemovalsOfTheSameRun)
{
    RunFixture f;
    ChangeInfoMgr changes;
    // The commands made ahead run in the order in which they are added below, not in the order in
    // which they are made.
    auto rename = replaceBook(10, "S3"); // b10.inf becomes b10-2.inf
    auto moveToGuides = std::make_unique<EditLBSEntryCmd>();
    moveToGuides->bookshelf = "Manuals";
    moveToGuides->changeID = "S6";
    moveToGuides->entryNumber = "12";
    moveToGuides->fieldName = "Parent Group Name";
    moveToGuides->newValue = "Guides";
    auto remove = std::make_unique<DeleteEntryCmd>();
    remove->bookshelf = "Manuals";
    remove->changeID = "S8";
    remove->entryNumber = "1"; // the group Guides with b12.inf and guide.inf
    // Gives a book a file name that does not follow from its number, so that two different entries
    // can ask for the same file.
    auto again = [](int number, const std::string& file, const std::string& change) {
        auto cmd = addBook(number, change);
        cmd->fileName = file;
        return cmd;
    };
    // File names clash only within one group. Moving #12 into Guides frees b12.inf at the top, and
    // #13 takes it. Deleting Guides then removes #12 but not #13, so S9 fails. A record of names
    // that missed one of these steps would give a different row of results.
    changes.addCommand(addBook(10, "S1"));
    changes.addCommand(again(11, "b10.inf", "S2"));   // duplicate
    changes.addCommand(std::move(rename));
    changes.addCommand(again(11, "b10.inf", "S4"));   // free again
    changes.addCommand(again(12, "b10-2.inf", "S5")); // duplicate of the renamed one
    changes.addCommand(again(12, "b12.inf", "S5b"));
    changes.addCommand(std::move(moveToGuides));
    changes.addCommand(again(13, "b12.inf", "S7"));   // free at the top now
    changes.addCommand(std::move(remove));
    changes.addCommand(again(14, "b12.inf", "S9"));   // still taken by #13
    // The result is 0 because the last command, S9, fails.
    EXPECT_EQ(f.run(changes, 1), 0);
    std::vector<std::string> results;
    // Three empty lines take the place of the log header, so that the parser reads the line as a
    // row. Six characters tell "applie" from "failed" and cut off the message, which is not
    // compared here.
    for (const std::string& line : f.commandLines())
        results.push_back(parseUpdateLog("\n\n\n" + line).rows.at(0).result.substr(0, 6));
    EXPECT_EQ(results, (std::vector<std::string>{"applie", "failed", "applie", "applie", "failed", "applie", "applie",
                                                 "applie", "applie", "failed"}));
}

} // namespace
} // namespace libraxis
