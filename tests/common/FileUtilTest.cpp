/*
 * Runs the path and file helpers of common/FileUtil.h: wildcard matching, path splitting,
 * directory creation, copying, recursive search and finding the program that opens a file type.
 * The pure string functions go through tables of cases. The others work on real files in a
 * TempDir, mostly given names with backslashes, and are then checked through stat or readFile with
 * forward slashes. Errors that are hard to provoke are injected with a FaultyFileSystem. The tests
 * for programs put a ScopedRegistry and their own XDG variables in place before the first look-up,
 * since both decide its answer.
 */
#include <gtest/gtest.h>

#include "common/FileUtil.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <sys/stat.h>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;

TEST(StringsMatch, WildcardsOnlyWhenThePatternHasAQuestionMark)
{
    // A "?" stands for exactly one character: it matches "A", but neither "" nor "REL1A2". In
    // "*?C" against "ABC" the "*" takes "A" and the "?" takes "B". The long run of a's is there
    // for speed as well as for its result: a matcher that tried each way of sharing the run among
    // the many "*" would take extremely long to arrive at false.
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"REL1A2", "rel1?2", true},
        {"REL1A2", "REL*", false},  // no "?": compared literally
        {"REL*", "rel*", true},
        {"REL1A2", "rel1a2", true},
        {"REL1A2", "R?L*", true},
        {"REL1A2", "?", false},
        {"", "?", false},
        {"A", "?", true},
        {"ABC", "?*", true},
        {"ABC", "*?C", true},
        {"ABC", "*?D", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*?c", false},
        {"", "", true},
        // A "*" in the name is an ordinary character; in the pattern it stays a wildcard.
        {"a*bc", "a*?", true},
        {"x*", "?*", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(StringsMatch(c.name, c.pattern), c.match);
    }
}

TEST(SplitPathName, SplitsAtTheLastSeparator)
{
    // Both kinds of slash separate, and the last one of either kind decides: "/opt/lx\\bin\\" ends
    // in a separator, so its file name is empty. A nonzero keepSlash leaves the separator at the
    // end of the directory. Without a separator the directory is empty, whatever keepSlash says.
    const struct {
        const char* path;
        int keepSlash;
        const char* directory;
        const char* fileName;
    } cases[] = {
        {"c:\\lib\\books\\a.inf", 0, "c:\\lib\\books", "a.inf"},
        {"c:\\lib\\books\\a.inf", 1, "c:\\lib\\books\\", "a.inf"},
        {"a.inf", 1, "", "a.inf"},
        {"", 0, "", ""},
        {"\\", 1, "\\", ""},
        {"/opt/lx\\bin\\", 0, "/opt/lx\\bin", ""},
        {"/opt/lx/bin/iview", 0, "/opt/lx/bin", "iview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both results start out filled, so the rows that expect "" show that the function
        // overwrites old content instead of leaving it alone.
        std::string directory = "stale", fileName = "stale";
        SplitPathName(c.path, directory, fileName, c.keepSlash);
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(fileName, c.fileName);
    }
}

TEST(StaysInItsDirectory, AFileNameMayNotBeAbsoluteNameADriveOrClimbOut)
{
    struct Case {
        const char* name;
        bool stays;
    };
    // What matters is the depth reached on the way, not the mere presence of "..". In
    // "sub\\..\\manual.pdf" the depth goes 1, 0 and the name stays inside; in
    // "sub\\..\\..\\outside\\secret.txt" it goes 1, 0, -1 and the name has left. A drive letter is
    // refused even with no separator behind it, and so is the empty name.
    const Case cases[] = {
        {"manual.pdf", true},
        {"sub\\manual.pdf", true},
        {"sub/../manual.pdf", true},
        {"sub\\..\\manual.pdf", true},
        {".\\manual.pdf", true},
        {"..manual.pdf", true}, // a name that begins with dots
        {"..\\manual.pdf", false},
        {"../manual.pdf", false},
        {"sub\\..\\..\\outside\\secret.txt", false},
        {"..\\..\\outside\\secret.txt", false},
        {"\\etc\\passwd", false},
        {"/etc/passwd", false},
        {"X:\\secret.txt", false},
        {"X:secret.txt", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staysInItsDirectory(c.name), c.stays) << c.name;
}

TEST(GetShortName, RemovesQuotesAndKeepsTheRest)
{
    // Nothing is shortened here: the directories and the space inside the name survive, and only
    // the quotes around them go.
    EXPECT_EQ(GetShortName("\"/usr/bin/my viewer\""), "/usr/bin/my viewer");
    EXPECT_EQ(GetShortName(""), "");
}

TEST(CreateDirectoryPath, CreatesEveryMissingLevel)
{
    test::TempDir tmp;
    // An empty path gives -1, which sets it apart from the errno values that report a failed level
    // and from 0 for success.
    EXPECT_EQ(CreateDirectoryPath(""), -1);
    EXPECT_EQ(CreateDirectoryPath(tmp / "a\\b\\c"), 0);
    struct stat info;
    EXPECT_EQ(::stat((tmp / "a/b/c").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(CreateDirectoryPath(tmp / "a\\b\\c\\"), 0) << "existing directories are fine";
    // An existing directory in another case is reused, not doubled.
    EXPECT_EQ(CreateDirectoryPath(tmp / "A\\B\\d"), 0);
    EXPECT_EQ(::stat((tmp / "a/b/d").c_str(), &info), 0);
    // This holds only on a file system that distinguishes case; on one that does not, stat would
    // find "a" under the name "A".
    EXPECT_NE(::stat((tmp / "A").c_str(), &info), 0);

    writeFile(tmp / "file", "x");
    EXPECT_EQ(CreateDirectoryPath(tmp / "file\\sub"), EEXIST) << "a file stands where a directory belongs";
    EXPECT_EQ(CreateDirectoryPath("\\\\\\"), 0) << "only separators: nothing to create";
}

TEST(CreateDirectoryPath, ReportsTheErrorOfTheLevelThatFailed)
{
    test::TempDir tmp;
    test::FaultyFileSystem fs;
    // The fault is tied to the middle level, so x is made normally, x/y fails with ENOSPC and z is
    // not reached. The caller must receive that first error and not a later one caused by the
    // missing parent.
    fs.failDirectory = tmp / "x/y";
    fs.makeDirectoryError = ENOSPC;
    EXPECT_EQ(CreateDirectoryPath(tmp / "x\\y\\z"), ENOSPC);
    struct stat info;
    // Levels made before the failure stay in place; nothing is rolled back.
    EXPECT_EQ(::stat((tmp / "x").c_str(), &info), 0);
    EXPECT_NE(::stat((tmp / "x/y/z").c_str(), &info), 0);
}

TEST(CopyFile, RefusesSameOrEmptyNamesWithoutTouchingAnything)
{
    test::TempDir tmp;
    writeFile(tmp / "Book.inf", "content");
    EXPECT_EQ(copyFile(tmp / "Book.inf", tmp / "Book.inf"), -1);
    // Stored names are matched without regard to case, so BOOK.INF means the existing Book.inf.
    // Source and destination are then the same file, and the copy has to be refused just as for
    // equal names.
    EXPECT_EQ(copyFile(tmp / "Book.inf", tmp / "BOOK.INF"), -1);
    EXPECT_EQ(copyFile("", tmp / "x"), -1);
    EXPECT_EQ(copyFile(tmp / "Book.inf", ""), -1);
    EXPECT_EQ(readFile(tmp / "Book.inf"), "content");
}

TEST(CopyFile, CreatesTheDestinationDirectoryAndReplacesAReadOnlyCopy)
{
    test::TempDir tmp;
    writeFile(tmp / "src.txt", "new");
    writeFile(tmp / "dest/old.txt", "old");
    // Mode 0444 removes all write permission, so an ordinary user could not open the old copy for
    // writing. The copy below has to succeed in spite of that.
    ASSERT_EQ(::chmod((tmp / "dest/old.txt").c_str(), 0444), 0);

    EXPECT_EQ(copyFile(tmp / "src.txt", tmp / "dest\\old.txt"), 0);
    EXPECT_EQ(readFile(tmp / "dest/old.txt"), "new");

    // The last argument asks for a read-only copy. Neither deep nor deep/er exists yet, so both
    // have to be made on the way.
    EXPECT_EQ(copyFile(tmp / "src.txt", tmp / "deep\\er\\copy.txt", 1), 0);
    struct stat info;
    ASSERT_EQ(::stat((tmp / "deep/er/copy.txt").c_str(), &info), 0);
    // The mask 0222 covers the write bits of owner, group and others, and none of them may be
    // left.
    EXPECT_EQ(info.st_mode & 0222, 0u) << "read-only copy";
    // The destination is now the read-only file from the step above. The permissions must follow
    // the argument of this call, not those of the file being replaced.
    EXPECT_EQ(copyFile(tmp / "src.txt", tmp / "deep\\er\\copy.txt", 0), 0);
    ASSERT_EQ(::stat((tmp / "deep/er/copy.txt").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & 0200, 0u) << "plain copy is writable again";

    // A source that does not exist is reported with the system's error number, unlike names that
    // are refused outright with -1.
    EXPECT_EQ(copyFile(tmp / "missing.txt", tmp / "x.txt"), ENOENT);
}

TEST(CopyFile, AFailedCopyKeepsTheEarlierDestinationWhole)
{
    test::TempDir tmp;
    writeFile(tmp / "src.txt", "new content");
    writeFile(tmp / "dest.txt", "old content");
    {
        // The injected fault is confined to this block, so the destination is read back only after
        // the fault object is gone.
        test::FaultyFileSystem fs;
        fs.copyError = ENOSPC;
        EXPECT_EQ(copyFile(tmp / "src.txt", tmp / "dest.txt"), ENOSPC);
    }
    // The old text has to be complete: neither cut short nor partly overwritten by the copy that
    // ran out of space.
    EXPECT_EQ(readFile(tmp / "dest.txt"), "old content");
}

TEST(RecursiveFindFile, SearchesTheStartDirectoryBeforeItsSubdirectories)
{
    test::TempDir tmp;
    writeFile(tmp / "tree/a/deep/target.inf", "deep");
    writeFile(tmp / "tree/target.inf", "top");
    writeFile(tmp / "tree/b/only.inf", "only");
    writeFile(tmp / "tree/c/Mixed.INF", "case");

    std::string result;
    // Two files have the wanted name, one at the top and one two levels down in a/deep. A search
    // that descended into a before looking at the files of tree itself would return the wrong one.
    EXPECT_TRUE(RecursiveFindFile("target.inf", tmp / "tree", result));
    EXPECT_EQ(result, tmp / "tree/target.inf");
    // The start directory ends in a separator here, which must not appear twice in the result.
    EXPECT_TRUE(RecursiveFindFile("only.inf", tmp / "tree\\", result));
    EXPECT_EQ(result, tmp / "tree/b/only.inf");
    // The start directory and the file name are both found without regard to case, and the result
    // carries the spelling on disk: tree/c/Mixed.INF, not the spelling asked for.
    EXPECT_TRUE(RecursiveFindFile("mixed.inf", tmp / "TREE", result));
    EXPECT_EQ(result, tmp / "tree/c/Mixed.INF");

    // One marker serves all four failing searches, so a write to the result by any of them would
    // show in the check at the end.
    result = "unchanged";
    EXPECT_FALSE(RecursiveFindFile("absent.inf", tmp / "tree", result));
    EXPECT_FALSE(RecursiveFindFile("", tmp / "tree", result));
    EXPECT_FALSE(RecursiveFindFile("target.inf", "", result));
    EXPECT_FALSE(RecursiveFindFile("target.inf", tmp / "no-such-dir", result));
    EXPECT_EQ(result, "unchanged");
}

TEST(RecursiveFindFile, SymbolicLinkLoopsDoNotTrapTheSearch)
{
    test::TempDir tmp;
    test::makeDirectories(tmp / "loop/sub");
    // The link points back to its own ancestor, so following it would lead to
    // loop/sub/back/sub/back without end. The name looked for does not exist, which means the
    // search cannot stop early by finding it; that it returns at all shows the loop is broken.
    ASSERT_EQ(::symlink((tmp / "loop").c_str(), (tmp / "loop/sub/back").c_str()), 0);
    std::string result;
    EXPECT_FALSE(RecursiveFindFile("absent", tmp / "loop", result));
}

TEST(FindShellCommand, RegistryOverrideIsTrimmedToTheProgram)
{
    test::ScopedRegistry registry;
    auto& store = registry.store();
    using platform::RegistryRoot;
    // A look-up takes two steps: the default value of the extension's key names a type, and the
    // command is stored under that type in shell\open\command. Quotes, the "%1" placeholder and
    // switches such as /e, /n and -nohome are then taken away, so that "helpview -nohome /e /n"
    // with its quoted "%1" leaves "helpview". Switches are recognised in any case, as the row with
    // -NOHOME shows.
    const struct {
        const char* extension;
        const char* open; // the stored open command
        const char* command;
    } cases[] = {
        {".pdf", "\"/opt/My Viewer/bin/viewer\" \"%1\"", "/opt/My Viewer/bin/viewer"},
        {".hlp", "helpview -nohome /e /n \"%1\"", "helpview"},
        {".inf", "/usr/bin/infview /n %1", "/usr/bin/infview"},
        // A switch is removed only as a whole word: program names ending in
        // the letters of a switch keep them.
        {".ps", "/usr/bin/evince \"%1\"", "/usr/bin/evince"},
        {".log", "kate %1", "kate"},
        {".sh", "/opt/tools/view-sh", "/opt/tools/view-sh"},
        {".doc", "/opt/tools/home-nohome -NOHOME", "/opt/tools/home-nohome"},
        {".rtf", "/opt/rtf/reader/e /n", "/opt/rtf/reader/e"},
    };
    for (const auto& c : cases) {
        // Adding 1 skips the dot, so ".pdf" gets the type "Lxpdf" and each row has a key of its
        // own.
        const std::string type = std::string("Lx") + (c.extension + 1);
        ASSERT_TRUE(store.setString(RegistryRoot::ClassesRoot, c.extension, "", type));
        ASSERT_TRUE(store.setString(RegistryRoot::ClassesRoot, type + "\\shell\\open\\command", "", c.open));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        std::string command = "unchanged";
        EXPECT_TRUE(FindShellCommand(c.extension, command));
        EXPECT_EQ(command, c.command);
    }
    // The extension is found with or without its dot, in any case.
    for (const char* extension : {"pdf", ".PDF"}) {
        std::string command;
        EXPECT_TRUE(FindShellCommand(extension, command));
        EXPECT_EQ(command, "/opt/My Viewer/bin/viewer");
    }
}

TEST(FindShellCommand, FallsBackToTheDesktopDefaultApplication)
{
    test::ScopedRegistry registry;
    test::TempDir xdg;
    test::ScopedEnv configHome("XDG_CONFIG_HOME", xdg / "config");
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", xdg / "etc");
    test::ScopedEnv dataHome("XDG_DATA_HOME", xdg / "data");
    // The system's MIME database stays reachable behind the fixture.
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", xdg / "share" + ":/usr/local/share:/usr/share");
    // Only the [Default Applications] group may be used here, not wrong.desktop from the other
    // group. Its entries are tried from left to right: missing.desktop has no file, fifo.desktop
    // is a pipe, and so lx-reader.desktop supplies the command.
    writeFile(xdg / "config/mimeapps.list",
              "[Added Associations]\napplication/pdf=wrong.desktop\n"
              "[Default Applications]\napplication/pdf=missing.desktop;fifo.desktop;lx-reader.desktop;\n");
    // A desktop file that is no regular file is passed over without waiting for a writer.
    test::makeDirectories(xdg / "data/applications");
    ASSERT_EQ(::mkfifo((xdg / "data/applications/fifo.desktop").c_str(), 0600), 0);
    // The Exec line of the [Desktop Entry] group counts; the one in the action group below it must
    // not replace it. The field code %U is dropped, while the option --new belongs to the command
    // and stays.
    writeFile(xdg / "share/applications/lx-reader.desktop",
              "[Desktop Entry]\nName=Reader\nExec=/opt/reader/bin/reader --new %U\n[Desktop Action x]\nExec=other\n");
    // The list above says nothing about application/winhlp, so the answer for hlp has to come from
    // this cache.
    writeFile(xdg / "share/applications/mimeinfo.cache", "[MIME Cache]\napplication/winhlp=lx-editor.desktop;\n");
    // The lines end in carriage return and line feed. The carriage return must spoil neither the
    // recognition of the group nor the command, which is expected to be exactly "editor".
    writeFile(xdg / "share/applications/lx-editor.desktop", "[Desktop Entry]\r\nExec=editor %f\r\n");

    std::string command;
    EXPECT_TRUE(FindShellCommand(".pdf", command));
    EXPECT_EQ(command, "/opt/reader/bin/reader --new");
    EXPECT_TRUE(FindShellCommand("hlp", command));
    EXPECT_EQ(command, "editor");

    // An override in the registry comes first.
    ASSERT_TRUE(registry.store().setString(platform::RegistryRoot::ClassesRoot, ".pdf", "", "Acro"));
    ASSERT_TRUE(registry.store().setString(platform::RegistryRoot::ClassesRoot, "Acro\\shell\\open\\command", "",
                                           "/opt/acro %1"));
    EXPECT_TRUE(FindShellCommand(".pdf", command));
    EXPECT_EQ(command, "/opt/acro");
}

TEST(FindShellCommand, NoCommandLeavesTheResultUnchanged)
{
    test::ScopedRegistry registry;
    // Nothing is ever written to this directory, so the paths set below name nothing that exists
    // and the desktop settings of the machine running the test cannot supply an answer.
    test::TempDir xdg;
    test::ScopedEnv configHome("XDG_CONFIG_HOME", xdg / "config");
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", xdg / "etc");
    test::ScopedEnv dataHome("XDG_DATA_HOME", xdg / "data");
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", xdg / "share");
    test::ScopedEnv path("PATH", xdg / "bin");
    std::string command = "unchanged";
    EXPECT_FALSE(FindShellCommand(".pdf", command));
    EXPECT_FALSE(FindShellCommand("", command));
    EXPECT_EQ(command, "unchanged");
}

} // namespace
} // namespace libraxis
