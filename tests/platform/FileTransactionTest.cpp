/*
 * Checks that a group of file saves takes effect as a whole or not at all, also when the program
 * stops in the middle. While a FileTransaction is installed as the current file system, saves are
 * held in memory; commit then writes a journal, staged copies and a second journal state before
 * the files are renamed into place. StoppingFileSystem sits beneath the transaction and breaks off
 * a chosen save, after which recoverFileTransaction has to bring the directory to one consistent
 * state. The fixture judges the outcome by the contents of three files and by the number of
 * directory entries.
 */
#include "platform/FileTransaction.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <stdexcept>

namespace libraxis::platform {
namespace {

// Stops the program (by an exception) at its Nth whole-file save, as if the
// machine stopped there; or makes that save fail as a full disk does.
class StoppingFileSystem final : public SystemFileSystem {
public:
    // These calls are passed on uncounted; only writeFileAtomically moves the counter that stopAt
    // refers to.
    int copyFile(const std::string& s, const std::string& d) override { return real_.copyFile(s, d); }
    int makeDirectory(const std::string& p) override { return real_.makeDirectory(p); }
    int setReadOnly(const std::string& p, bool r) override { return real_.setReadOnly(p, r); }
    int writeFileWithPermissions(const std::string& p, std::string_view b, unsigned m) override
    {
        return real_.writeFileWithPermissions(p, b, m);
    }
    int writeFileAtomically(const std::string& path, std::string_view bytes) override
    {
        // Counted before the comparison, so numbering starts at 1. With stopAt = 3, two saves
        // reach the disk and the third is cut off before it writes anything.
        if (++saves == stopAt) {
            if (failInstead)
                return ENOSPC;
            throw std::runtime_error("stopped");
        }
        return real_.writeFileAtomically(path, bytes);
    }
    // 0 never matches, as the count is already 1 at the first comparison, so by default every save
    // goes through.
    int stopAt = 0;
    bool failInstead = false;
    int saves = 0;

private:
    SystemFileSystem real_;
};

class FileTransactionTest : public ::testing::Test {
protected:
    FileTransactionTest()
    {
        for (const char* name : {"a.lbs", "b.ini", "c.vid"})
            test::writeFile(dir / name, std::string("old ") + name);
    }
    // "old" or "new" when all three files agree; "mixed" otherwise.
    std::string state()
    {
        // Each comparison adds 0 or 1: a sum of 0 means no file is new, 3 that all are, and 1 or 2
        // gives "mixed", the state a transaction must never leave behind.
        int newer = 0;
        for (const char* name : {"a.lbs", "b.ini", "c.vid"})
            newer += test::readFile(dir / name) == std::string("new ") + name;
        return newer == 0 ? "old" : newer == 3 ? "new" : "mixed";
    }
    // Counts everything in the directory, names starting with a dot included, so a leftover
    // journal or staged file raises the result above 3.
    std::size_t fileCount()
    {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++count;
        return count;
    }
    void saveAll(StoppingFileSystem& inner)
    {
        FileTransaction transaction(journal(), inner);
        {
            // The transaction stands in for fileSystem() only within this block; the commit
            // follows once the previous file system is back in place.
            ScopedFileSystem holding(transaction);
            for (const char* name : {"a.lbs", "b.ini", "c.vid"})
                EXPECT_EQ(fileSystem().writeFileAtomically(dir / name, std::string("new ") + name), 0);
            EXPECT_EQ(test::readFile(dir / "a.lbs"), "old a.lbs") << "held until the commit";
        }
        EXPECT_EQ(transaction.commit(), 0);
    }
    // Lies in the same directory as the data files, so fileCount() notices when it is left over.
    std::string journal() const { return dir / "x.journal"; }
    test::TempDir dir;
};

TEST_F(FileTransactionTest, AStopAtAnySaveLeavesAllOldOrAllNewAfterRecovery)
{
    // Saves of a commit: the prepared journal, three staged files, the committed journal.
    struct Case {
        // Save 5 is the committed journal: cut off there, the journal on disk still says prepared,
        // and the old files stay. A commit has no sixth save, so 6 lets it run to its end.
        int stopAt;
        const char* after;
    } cases[] = {{1, "old"}, {2, "old"}, {3, "old"}, {4, "old"}, {5, "old"}, {6, "new"}};
    for (const Case& c : cases) {
        for (const char* name : {"a.lbs", "b.ini", "c.vid"})
            test::writeFile(dir / name, std::string("old ") + name);
        StoppingFileSystem inner;
        inner.stopAt = c.stopAt;
        if (c.stopAt <= 5)
            EXPECT_THROW(saveAll(inner), std::runtime_error) << c.stopAt;
        else
            saveAll(inner);
        const TransactionRecovery recovery = recoverFileTransaction(journal());
        // Which of the other results comes back depends on the stop: at save 1 no journal has
        // reached the disk, so there may be nothing to recover. The test therefore rules out
        // Failed only and checks the files themselves.
        EXPECT_NE(recovery, TransactionRecovery::Failed) << c.stopAt;
        EXPECT_EQ(state(), c.after) << "stopped at save " << c.stopAt;
        EXPECT_EQ(fileCount(), 3u) << "nothing staged is left, stopped at save " << c.stopAt;
    }
}

TEST_F(FileTransactionTest, HeldBytesCountEachFileOnceWithItsLastContent)
{
    StoppingFileSystem inner;
    FileTransaction transaction(journal(), inner);
    EXPECT_EQ(transaction.heldBytes(), 0u);
    {
        ScopedFileSystem holding(transaction);
        EXPECT_EQ(fileSystem().writeFileAtomically(dir / "a.lbs", std::string(1000, 'a')), 0);
        EXPECT_EQ(fileSystem().writeFileAtomically(dir / "b.ini", "12345"), 0);
        EXPECT_EQ(fileSystem().writeFileAtomically(dir / "a.lbs", std::string(300, 'a')), 0);
    }
    // 300 bytes for a.lbs plus 5 for b.ini; the first 1000 no longer count.
    EXPECT_EQ(transaction.heldBytes(), 305u) << "a later save of a file replaces the earlier one";
    transaction.discard();
    EXPECT_EQ(transaction.heldBytes(), 0u);
}

TEST_F(FileTransactionTest, ACommittedJournalIsFinishedByTheNextRecovery)
{
    StoppingFileSystem inner;
    FileTransaction transaction(journal(), inner);
    {
        ScopedFileSystem holding(transaction);
        fileSystem().writeFileAtomically(dir / "a.lbs", "new a.lbs");
        fileSystem().writeFileAtomically(dir / "b.ini", "new b.ini");
        fileSystem().writeFileAtomically(dir / "c.vid", "new c.vid");
    }
    // The staged files are renamed one by one; make the second rename fail
    // by taking its target's directory entry away and putting a directory there.
    std::filesystem::remove(dir / "b.ini");
    // A file cannot be renamed onto a directory, so the commit fails after its journal already
    // says committed. From then on the way leads only forward: the journal stays, and recovery
    // finishes the remaining renames.
    std::filesystem::create_directory(dir / "b.ini");
    test::writeFile(dir / "b.ini/inside", "x");
    EXPECT_NE(transaction.commit(), 0);
    EXPECT_TRUE(std::filesystem::exists(journal())) << "kept for the next start";
    // With the obstacle gone, recovery can complete, though it may find files that the failed
    // commit has already renamed.
    std::filesystem::remove_all(dir / "b.ini");
    EXPECT_EQ(recoverFileTransaction(journal()), TransactionRecovery::Completed);
    EXPECT_EQ(state(), "new");
    EXPECT_EQ(fileCount(), 3u);
}

TEST_F(FileTransactionTest, AFullDiskChangesNothing)
{
    // Goes through all five saves of a commit. The files need no rewriting between rounds, since
    // each round must leave them old.
    for (int stopAt = 1; stopAt <= 5; ++stopAt) {
        StoppingFileSystem inner;
        inner.stopAt = stopAt;
        inner.failInstead = true;
        FileTransaction transaction(journal(), inner);
        {
            ScopedFileSystem holding(transaction);
            for (const char* name : {"a.lbs", "b.ini", "c.vid"})
                fileSystem().writeFileAtomically(dir / name, std::string("new ") + name);
        }
        EXPECT_EQ(transaction.commit(), ENOSPC) << stopAt;
        EXPECT_EQ(state(), "old") << stopAt;
        EXPECT_EQ(fileCount(), 3u) << stopAt;
        // Unlike a sudden stop, a reported error leaves the commit time to clean up after itself,
        // so no journal remains for recovery to find.
        EXPECT_EQ(recoverFileTransaction(journal()), TransactionRecovery::None);
    }
}

TEST_F(FileTransactionTest, AJournalOfARunningProcessIsLeftToIt)
{
    // Process 1 runs as long as the machine does.
    test::writeFile(dir / ".a.lbs.lxstage-X", "new a.lbs");
    // An entry gives the lengths of both paths, then the paths with nothing between them. For
    // "/t/a.lbs" that is "8 19 /t/a.lbs/t/.a.lbs.lxstage-X"; the lengths alone tell where the
    // first path ends.
    const std::string entry = std::to_string((dir / "a.lbs").size()) + " " +
                              std::to_string((dir / ".a.lbs.lxstage-X").size()) + " " + (dir / "a.lbs") +
                              (dir / ".a.lbs.lxstage-X") + "\n";
    // The phase makes no difference while the writer lives: recovery may neither drop the staged
    // file nor rename it.
    for (const char* phase : {"prepared\n", "committed\n"}) {
        test::writeFile(journal(), std::string("libraxis file transaction 1\nwriter 1\n") + phase + entry + "end\n");
        EXPECT_EQ(recoverFileTransaction(journal()), TransactionRecovery::InUse) << phase;
        EXPECT_TRUE(std::filesystem::exists(dir / ".a.lbs.lxstage-X")) << phase;
        EXPECT_EQ(state(), "old") << phase;
    }
    // Once its writer has ended, the committed step is finished.
    test::writeFile(journal(), "libraxis file transaction 1\nwriter " + std::to_string(test::endedProcessId()) +
                                   "\ncommitted\n" + entry + "end\n");
    EXPECT_EQ(recoverFileTransaction(journal()), TransactionRecovery::Completed);
    // Only a.lbs is listed in this journal, so it is checked by itself; state() would say "mixed"
    // here.
    EXPECT_EQ(test::readFile(dir / "a.lbs"), "new a.lbs");
}

TEST_F(FileTransactionTest, ADamagedJournalIsKeptAndReported)
{
    // The second text promises two paths of 9 characters but holds just 5 more. The empty one
    // shows that a journal without content is a damaged one, not a missing one.
    for (const std::string text : {"garbage", "libraxis file transaction 1\ncommitted\n9 9 short", ""}) {
        test::writeFile(journal(), text);
        EXPECT_EQ(recoverFileTransaction(journal()), TransactionRecovery::Failed) << text;
        EXPECT_TRUE(std::filesystem::exists(journal()));
    }
}

} // namespace
} // namespace libraxis::platform
