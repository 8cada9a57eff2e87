// The installation's lock between processes: a second process waits for it,
// learns who holds it, gives up after its time or when told to, and gets it
// once the first lets go; inside one process the lock is counted.

#include "platform/InstallationLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace libraxis::platform {
namespace {

using namespace std::chrono_literals;

// Another process that holds the lock (a classic record lock, as a program
// on another machine holds it over NFS) until it is ended.
class OtherHolder {
public:
    OtherHolder(const std::string& lockFile, const LockHolder& holder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0666);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0)
                ::_exit(1);
            const std::string text = holder.toText();
            if (::ftruncate(fd, 0) != 0 || ::write(fd, text.data(), text.size()) < 0)
                ::_exit(1);
            [[maybe_unused]] const ssize_t told = ::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        if (child > 0 && ::read(ready[0], &byte, 1) == 1)
            pid_ = child;
        ::close(ready[0]);
    }
    ~OtherHolder() { end(); }
    bool holding() const { return pid_ > 0; }
    void end()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

LockHolder nightly()
{
    LockHolder holder;
    holder.program = "lxstool";
    holder.command = "index";
    holder.processId = 4242;
    holder.host = "indexer";
    holder.since = "2026-12-18 01:00:00";
    return holder;
}

TEST(InstallationLock, TheHoldersRecordReadsBackAndAnythingElseIsNoHolder)
{
    LockHolder odd = nightly();
    odd.command = "apply /x/two\nlines.lif";
    const std::optional<LockHolder> back = LockHolder::fromText(odd.toText());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->program, "lxstool");
    EXPECT_EQ(back->command, "apply /x/two lines.lif") << "a value stays on its line";
    EXPECT_EQ(back->processId, 4242);
    EXPECT_EQ(back->host, "indexer");
    EXPECT_EQ(back->since, "2026-12-18 01:00:00");
    for (const std::string& text : {std::string(), std::string("program=x\n"), std::string("\0\0\0", 3)})
        EXPECT_FALSE(LockHolder::fromText(text));
}

// The moments between taking the lock and writing the record, and between
// emptying it and letting go: a waiter does not report a holder it cannot name
// at once (it would say "another program" of a holder that is about to be
// named, or about to be gone).
TEST(InstallationLock, AHeldLockWithoutARecordIsNotReportedAtOnce)
{
    test::TempDir dir;
    const std::string path = InstallationLock::lockFilePath(dir.path(), "Libraxis");
    OtherHolder other(path, LockHolder{});
    ASSERT_TRUE(other.holding());

    InstallationLock lock(path);
    int told = 0;
    EXPECT_EQ(lock.acquire(LockHolder::thisProcess("lxstool", "apply x.lif"), 300ms,
                           [&](const auto&, auto) {
                               ++told;
                               return true;
                           }),
              InstallationLock::Outcome::TimedOut);
    EXPECT_EQ(told, 0);
}

TEST(InstallationLock, ASecondProcessWaitsNamesTheHolderAndGetsItOnceItIsFree)
{
    test::TempDir dir;
    const std::string path = InstallationLock::lockFilePath(dir.path(), "Libraxis");
    EXPECT_EQ(path, dir / "Libraxis.lock");
    EXPECT_FALSE(InstallationLock::currentHolder(path)) << "no file, no holder";

    OtherHolder other(path, nightly());
    ASSERT_TRUE(other.holding());
    ASSERT_TRUE(InstallationLock::currentHolder(path));
    EXPECT_EQ(InstallationLock::currentHolder(path)->command, "index");

    InstallationLock lock(path);
    const LockHolder me = LockHolder::thisProcess("lxstool", "apply x.lif");
    EXPECT_FALSE(lock.tryAcquire(me));
    EXPECT_EQ(lock.error(), 0) << "busy is not a failure";

    std::vector<std::string> seen;
    const auto outcome = lock.acquire(me, 600ms, [&](const std::optional<LockHolder>& holder, std::chrono::milliseconds) {
        seen.push_back(holder ? holder->host : "?");
        return true;
    });
    EXPECT_EQ(outcome, InstallationLock::Outcome::TimedOut);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "indexer");
    EXPECT_FALSE(lock.held());

    EXPECT_EQ(lock.acquire(me, 10s, [](const auto&, auto) { return false; }), InstallationLock::Outcome::Cancelled);

    other.end();
    EXPECT_EQ(lock.acquire(me, 10s), InstallationLock::Outcome::Acquired);
    ASSERT_TRUE(InstallationLock::currentHolder(path));
    EXPECT_EQ(InstallationLock::currentHolder(path)->command, "apply x.lif");
    EXPECT_EQ(InstallationLock::currentHolder(path)->processId, static_cast<long>(::getpid()));
    lock.release();
    EXPECT_FALSE(InstallationLock::currentHolder(path)) << "the record goes with the lock";
}

TEST(InstallationLock, InsideOneProcessTheLockIsCountedAndHeldUntilTheLastRelease)
{
    test::TempDir dir;
    const std::string path = dir / "Libraxis.lock";
    const LockHolder me = LockHolder::thisProcess("libraxis", "N");
    auto outer = std::make_unique<InstallationLock>(path);
    ASSERT_TRUE(outer->tryAcquire(me));
    {
        // Written another way, the same file: the same lock.
        InstallationLock inner(dir.path() + "/./Libraxis.lock");
        EXPECT_EQ(inner.acquire(me, 0ms), InstallationLock::Outcome::Acquired);
    }
    // Still held: another process cannot take it. (A child made by fork
    // shares the parent's open file description, and with it the lock: it
    // opens the file anew, as another program does.)
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ::_exit(fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process got the lock";
    outer.reset();
    InstallationLock again(path);
    EXPECT_TRUE(again.tryAcquire(me));
}

TEST(InstallationLock, ALockFileThatCannotBeMadeIsAFailureWithItsError)
{
    test::TempDir dir;
    InstallationLock lock(dir / "missing/Libraxis.lock");
    EXPECT_EQ(lock.acquire(LockHolder::thisProcess("x", "y"), 1s), InstallationLock::Outcome::Failed);
    EXPECT_EQ(lock.error(), ENOENT);
}

} // namespace
} // namespace libraxis::platform
