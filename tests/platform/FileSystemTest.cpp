/*
 * Checks the file system layer against real files, links, FIFOs, sockets and devices, mostly in
 * temporary directories. Reads must refuse what is not a regular file or exceeds the limit, and a
 * tree walk must report links without entering them. Three writing calls share one table of output
 * paths, run by checkOutputRule: each case prepares the path, the call writes "new" to it, and the
 * case then looks at what stands there. Separate tests cover pipes, kept permissions, a write that
 * fails half way and the choice of the temporary directory.
 */
#include "platform/FileSystem.h"

#include "support/TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <csignal>
#include <limits>
#include <map>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace libraxis::platform {
namespace {

namespace fs = std::filesystem;

// Makes a FIFO at `path`.
void makeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// Makes a Unix domain socket's node at `path`; the socket itself is closed,
// its node stays.
void makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because copy() below adds no null character: the zeroed address must keep at
    // least one byte after the path to end it.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);
}

// A file of `size` bytes that occupies no disk space.
void makeSparseFile(const std::string& path, std::uintmax_t size)
{
    // resize_file works on an existing file only, so an empty one is made first; growing it then
    // leaves a hole instead of written data.
    std::ofstream(path).close();
    fs::resize_file(path, size);
}

void makeLink(const std::string& target, const std::string& link) { fs::create_symlink(target, link); }

TEST(FileSystemReadTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    constexpr std::size_t limit = 1000;
    test::TempDir dir;
    test::writeFile(dir / "small", "text");
    test::writeFile(dir / "exact", std::string(limit, 'x'));
    // The border is tested from both sides: "exact" has 1000 bytes and is read, this one has 1001
    // and is refused.
    makeSparseFile(dir / "sparse", limit + 1);
    makeFifo(dir / "fifo");
    makeSocket(dir / "socket");
    fs::create_directory(dir / "directory");
    makeLink(dir / "small", dir / "link-to-file");
    makeLink(dir / "fifo", dir / "link-to-fifo");

    const struct Case {
        std::string path;
        int error;
        std::size_t size;
    } cases[] = {
        {dir / "small", 0, 4},
        {dir / "exact", 0, limit},
        {dir / "link-to-file", 0, 4},
        {dir / "sparse", EFBIG, 0},        // refused before a byte is read
        {dir / "fifo", EINVAL, 0},         // would wait for a writer
        {dir / "link-to-fifo", EINVAL, 0}, // the same behind a link
        {"/dev/zero", EINVAL, 0},          // never ends
        {dir / "socket", EINVAL, 0},
        {dir / "directory", EISDIR, 0},
        {dir / "missing", ENOENT, 0},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that the size check means something on failure: a refused read must
        // also clear what the caller's string held, 9 characters here.
        std::string content = "left over";
        EXPECT_EQ(readWholeFile(c.path, content, limit), c.error) << c.path;
        EXPECT_EQ(content.size(), c.size) << c.path;
    }
}

TEST(FileSystemReadTest, AStreamWithTheLargestLimitReadsTheWholeFile)
{
    test::TempDir dir;
    test::writeFile(dir / "file", "content");
    FileReadStream in;
    // Adding 1 to this limit would wrap to 0, so a reader that asks for one byte more than the
    // limit to detect an excess must not do that sum unguarded.
    ASSERT_EQ(in.open(dir / "file", std::numeric_limits<std::size_t>::max()), 0);
    char buffer[64];
    EXPECT_EQ(in.read(buffer, sizeof buffer), 7);
    // A result of 0 is the end of the file; error() staying 0 tells it apart from a read that
    // failed.
    EXPECT_EQ(in.read(buffer, sizeof buffer), 0);
    EXPECT_EQ(in.error(), 0);
}

// A walk names everything below the root once, a directory before what it
// holds, and does not follow a link into the directory it leads to.
TEST(FileSystemTreeTest, AWalkVisitsEverythingBelowTheRootWithoutFollowingLinks)
{
    test::TempDir dir;
    test::writeFile(dir / "root/a/b.txt", "b");
    test::writeFile(dir / "root/a/c/d.txt", "d");
    test::writeFile(dir / "root/top.txt", "top");
    makeLink(dir / "root/a", dir / "root/link");
    std::vector<std::string> order;
    std::map<std::string, FileKind> kinds;
    // A non-empty start value shows that a successful walk clears the string rather than leaving
    // it alone.
    std::string failedAt = "x";
    // The root is passed with a trailing slash, and the paths reported must not get a second one:
    // root plus relative name has to equal the entry's path exactly.
    EXPECT_EQ(walkTree(dir / "root/", [&](const TreeEntry& entry) {
        EXPECT_EQ(entry.path, (dir / "root/") + entry.relative);
        order.push_back(entry.relative);
        kinds[entry.relative] = entry.kind;
    }, failedAt), 0);
    EXPECT_EQ(failedAt, "");
    EXPECT_EQ(kinds, (std::map<std::string, FileKind>{{"a", FileKind::directory}, {"a/b.txt", FileKind::regular},
                                                      {"a/c", FileKind::directory}, {"a/c/d.txt", FileKind::regular},
                                                      {"link", FileKind::symbolicLink}, {"top.txt", FileKind::regular}}));
    // The map folds repeated names into one while the vector keeps each visit, so equal sizes mean
    // that no entry was visited twice.
    ASSERT_EQ(order.size(), kinds.size());
    const auto at = [&](const std::string& relative) { return std::find(order.begin(), order.end(), relative) - order.begin(); };
    EXPECT_LT(at("a"), at("a/c"));
    EXPECT_LT(at("a/c"), at("a/c/d.txt"));

    // A root that cannot be opened is reported as "." because the failing place is named relative
    // to the root; the visitor must not run at all.
    EXPECT_EQ(walkTree(dir / "missing", [](const TreeEntry&) { ADD_FAILURE(); }, failedAt), ENOENT);
    EXPECT_EQ(failedAt, ".");
}

// What stands at an output path before a write, and what must stand there after.
struct OutputCase {
    const char* name;
    // Runs before the write on a fresh directory and creates whatever the case needs at "out".
    std::function<void(const test::TempDir&)> make;
    // The errno value that the write has to return, 0 for success.
    int error;
    // Runs after the write, for failing cases too, since a refused write must leave the path as it
    // was.
    std::function<void(const test::TempDir&)> check;
};

std::string linkTarget(const std::string& path) { return fs::read_symlink(path).string(); }

// The write rule for every kind of output path; `write` writes "new" to the
// path "out" of the directory.
void checkOutputRule(const std::function<int(const std::string&)>& write)
{
    const OutputCase cases[] = {
        {"regular file", [](auto& d) { test::writeFile(d / "out", "old"); }, 0,
         [](auto& d) { EXPECT_EQ(test::readFile(d / "out"), "new"); }},
        {"absolute link", [](auto& d) { test::writeFile(d / "target", "old"); makeLink(d / "target", d / "out"); }, 0,
         [](auto& d) {
             EXPECT_TRUE(fs::is_symlink(d / "out"));
             EXPECT_EQ(linkTarget(d / "out"), d / "target");
             EXPECT_EQ(test::readFile(d / "target"), "new");
         }},
        {"relative link through two links",
         [](auto& d) {
             // A relative link counts from the directory that holds it: "out" leads to sub/hop,
             // and its "target" means sub/target. Resolving it from the top directory instead
             // would leave sub/target with "old".
             fs::create_directory(d / "sub");
             test::writeFile(d / "sub/target", "old");
             makeLink("target", d / "sub/hop");
             makeLink("sub/hop", d / "out");
         },
         0,
         [](auto& d) {
             EXPECT_TRUE(fs::is_symlink(d / "out"));
             EXPECT_TRUE(fs::is_symlink(d / "sub/hop"));
             EXPECT_EQ(test::readFile(d / "sub/target"), "new");
         }},
        {"dangling link", [](auto& d) { makeLink("created", d / "out"); }, 0,
         [](auto& d) {
             // The missing target is created beside the link, and the link itself must not be
             // replaced by a regular file.
             EXPECT_TRUE(fs::is_symlink(d / "out"));
             EXPECT_EQ(test::readFile(d / "created"), "new");
         }},
        {"link loop", [](auto& d) { makeLink("out", d / "out"); }, ELOOP,
         [](auto& d) { EXPECT_TRUE(fs::is_symlink(d / "out")); }},
        // A character device is written through: /dev/full takes the write and
        // answers that it is full, and the link to it stays a link.
        {"link to a character device", [](auto& d) { makeLink("/dev/full", d / "out"); }, ENOSPC,
         [](auto& d) {
             // Replacing the link by a regular file would succeed without an error, so ENOSPC can
             // only come from writing to the device itself.
             EXPECT_TRUE(fs::is_symlink(d / "out"));
             EXPECT_TRUE(fs::is_character_file("/dev/full"));
         }},
        {"directory", [](auto& d) { fs::create_directory(d / "out"); }, EISDIR,
         [](auto& d) { EXPECT_TRUE(fs::is_directory(d / "out")); }},
        {"link to a directory", [](auto& d) { fs::create_directory(d / "dir"); makeLink("dir", d / "out"); }, EISDIR,
         [](auto& d) {
             // An empty directory shows that the write neither took the link's place nor put a
             // file inside the directory it leads to.
             EXPECT_TRUE(fs::is_symlink(d / "out"));
             EXPECT_TRUE(fs::is_empty(d / "dir"));
         }},
        {"socket", [](auto& d) { makeSocket(d / "out"); }, EINVAL,
         [](auto& d) { EXPECT_TRUE(fs::is_socket(d / "out")); }},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, as they all use the name "out".
        test::TempDir dir;
        c.make(dir);
        EXPECT_EQ(write(dir / "out"), c.error);
        c.check(dir);
        // Whether the write succeeded or was refused, no temporary file, recognised by ".lxpart-"
        // in its name, may stay beside the output.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".lxpart-"), std::string::npos) << entry.path();
    }
}

TEST(FileSystemWriteTest, AtomicWritesReplaceRegularFilesOnlyAndFollowLinks)
{
    checkOutputRule([](const std::string& path) { return fileSystem().writeFileAtomically(path, "new"); });
}

TEST(FileSystemWriteTest, WritesWithPermissionsFollowTheSameRule)
{
    checkOutputRule([](const std::string& path) { return fileSystem().writeFileWithPermissions(path, "new", 0644); });
}

TEST(FileSystemWriteTest, CopiesFollowTheSameRule)
{
    // The source lives in a directory of its own, so the output directory holds just what the case
    // made there; its content is "new" because that is what the shared checks expect.
    test::TempDir source;
    test::writeFile(source / "source", "new");
    checkOutputRule([&source](const std::string& path) { return fileSystem().copyFile(source / "source", path); });
}

TEST(FileSystemWriteTest, AFifoIsWrittenThroughToItsReader)
{
    test::TempDir dir;
    makeFifo(dir / "fifo");
    makeLink("fifo", dir / "out");
    std::string received;
    // Opening a FIFO for writing normally waits until someone opens it for reading, so the reader
    // needs its own thread; on a single thread the two would wait for each other.
    std::thread reader([&] { received = test::readFile(dir / "fifo"); });
    const int error = fileSystem().writeFileAtomically(dir / "out", "through the pipe");
    // Joined before `received` is looked at: until then the other thread may still be writing to
    // it.
    reader.join();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir / "out"));
}

// As `lxstool ... /dev/stdout | reader` does: /dev/stdout leads through
// /proc/self/fd/1 to a pipe, whose link text ("pipe:[1234]") names no file.
TEST(FileSystemWriteTest, ALinkToAPipeOfTheProcessIsWrittenThrough)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    test::TempDir dir;
    // The link names the write end by its descriptor number, so it leads to the pipe only while
    // that end is open in this process.
    makeLink("/proc/self/fd/" + std::to_string(pipeEnds[1]), dir / "out");
    EXPECT_EQ(fileSystem().writeFileAtomically(dir / "out", "into the pipe"), 0);
    ::close(pipeEnds[1]);
    // Zero-filled, so the 13 bytes read below are followed by a null character and can be compared
    // as a C string. So short a text fits in the pipe's buffer, which is why no reader thread is
    // needed here.
    char received[64] = {};
    EXPECT_EQ(::read(pipeEnds[0], received, sizeof received), 13);
    ::close(pipeEnds[0]);
    EXPECT_STREQ(received, "into the pipe");
    EXPECT_TRUE(fs::is_symlink(dir / "out"));
}

TEST(FileSystemWriteTest, AReplacedLinkTargetKeepsItsPermissions)
{
    test::TempDir dir;
    test::writeFile(dir / "target", "old");
    // Owner execute is a bit that a newly created data file normally lacks, so it shows that the
    // mode was carried over from the old target and not left at a default.
    fs::permissions(dir / "target", fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    makeLink("target", dir / "out");
    ASSERT_EQ(fileSystem().writeFileAtomically(dir / "out", "new"), 0);
    EXPECT_EQ(fs::status(dir / "target").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
}

// A write that fails after its temporary file exists (here: the file grows
// past the process's file size limit) leaves the old content and no
// temporary file beside it.
TEST(FileSystemWriteTest, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporaryOne)
{
    test::TempDir dir;
    test::writeFile(dir / "shelf.lbs", "old content");
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // the signal lets the write fail with EFBIG instead.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit before = {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without privileges.
    struct rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 65536 bytes against a limit of 4096, so the failure comes during writing. The result is only
    // stored here: the limit holds for the whole process, so it is restored before anything is
    // checked or reported.
    const int result = fileSystem().writeFileAtomically(dir / "shelf.lbs", std::string(64 * 1024, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(result, EFBIG);
    EXPECT_EQ(test::readFile(dir / "shelf.lbs"), "old content");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // Comparing the full list of names catches a leftover under whatever name it has.
    EXPECT_EQ(names, std::vector<std::string>{"shelf.lbs"}) << "a partial file was left";
}

TEST(FileSystemWriteTest, CopiesReadRegularFilesOnly)
{
    test::TempDir dir;
    makeFifo(dir / "fifo");
    // The FIFO has no writer and /dev/zero has no end, so a copy that simply opened and read its
    // source would hang or never finish. Both must be refused before the destination is created.
    EXPECT_EQ(fileSystem().copyFile(dir / "fifo", dir / "out"), EINVAL);
    EXPECT_EQ(fileSystem().copyFile("/dev/zero", dir / "out"), EINVAL);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(TemporaryDirectoryTest, AMissingTmpdirFallsBackToTmpNeverTheRoot)
{
    test::TempDir dir;
    // An empty TMPDIR must count as unset: simply appending a slash to it would give "/", the
    // root. A usable value comes back with its trailing slash added.
    struct Case {
        std::string tmpdir;
        std::string expected;
    } cases[] = {
        {dir.path(), dir.path() + "/"},
        {dir / "missing", "/tmp/"},
        {"", "/tmp/"},
    };
    for (const Case& c : cases) {
        test::ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(temporaryDirectory(), c.expected) << c.tmpdir;
    }
}

} // namespace
} // namespace libraxis::platform
