// Package updates on an installation whose release R3 upgrades R2, which
// upgrades R1; archives are made in the test, each with a change file of
// comments and a document.

#include "app/Application.h"
#include "installation/PackageInstaller.h"
#include "support/ScriptedUserInterface.h"
#include "changes/CommandProcessor.h"
#include "common/ResourceTexts.h"
#include "release/LcpFile.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds an identity file whose second line is the given status and whose current release,
// ABC0300, also has the single [DLS] entry. The [Packages] section starts empty, so whatever a
// test later finds there was recorded by the command it ran.
std::string identityFile(const std::string& status)
{
    return "lxsviewvidfile\t5\n" + status + "\nABC0300\n[DLS]\nABC0300|01/02/03|$+ABC.||||\n\n[Packages]\n\n[CHANGE_IDS]\n";
}

// Sets up a small installation in a temporary directory: settings, an identity file at ABC0300 and
// the release chain, with the program already in package mode. A test makes archives in download,
// usually writes a list file, runs a command of the installer, then checks the messages kept by ui
// and the files under data. Because the commands work on real files, a test that needs another
// starting state rewrites those files before it runs the command.
class PackageInstallerTest : public ::testing::Test {
protected:
    // A constructor cannot use the ASSERT_ macros, which return from the function they stand in,
    // so the checks here are EXPECT_ and the test body runs even if one of them fails.
    PackageInstallerTest() : registry("LIBRAXIS_REGISTRY", dir / "registry")
    {
        app.paths().setAppBasePath(dir.path());
        app.paths().setLocalBasePath(dir.path());
        writeFile(dir / "bin/libraxis.ini", "Version 9\n[Categories]\n");
        writeFile(dir / "data/Libraxis.vid", identityFile("OK"));
        writeFile(dir / "data/release.chg", "lxsviewreleasefile\t9\n"
                                            "ABC0300|d|ABC0200|U|F|Release 3|L|V||\n"
                                            "ABC0200|d|ABC0100|U|F|Release 2|L|V||\n"
                                            "ABC0100|d||U|F|Release 1|L|V||\n");
        // The archives are created by LXSCompressedFile and not by writeFile, so their directory
        // is made beforehand.
        test::makeDirectories(dir / "download");
        Mode mode = Mode::user;
        EXPECT_EQ(app.loadIniFile(mode), NoError);
        EXPECT_EQ(app.access().setMode(Mode::package, ui, app.notifier()), 1);
    }

    // An archive in the download directory holding the change file `base`.lif
    // (needing `minimum`) and a document; without the change file when `minimum` is null.
    void makePackage(const std::string& base, const char* minimum)
    {
        // Members are first written as plain files under sources, away from data, so a file that
        // later turns up in data can only have come out of the archive.
        const std::string sources = dir / ("sources/" + base);
        std::vector<std::string> members;
        // A null minimum and an empty one differ: null leaves the change file out, while "" writes
        // one that needs no release. For PKG1 and "" the second line reads
        // PKG1|2026-12-02||Package PKG1| and the comment line reads "* applied PKG1", which a test
        // can look for in the update log.
        if (minimum) {
            writeFile(sources + "/" + base + ".lif", "lifdatafileversion 9\n" + base + "|2026-12-02|" + minimum +
                                                         "|Package " + base + "|\n* applied " + base + "\n");
            members.push_back(sources + "/" + base + ".lif");
        }
        writeFile(sources + "/" + base + ".txt", "document of " + base);
        members.push_back(sources + "/" + base + ".txt");
        LXSCompressedFile archive;
        // An ASSERT_ that fails here leaves this helper only; the calling test goes on and fails
        // later on the archive it lacks.
        ASSERT_EQ(archive.Create((dir / ("download/" + base + ".LCP")).c_str()), NoError);
        for (const std::string& member : members)
            ASSERT_EQ(archive.AddFile(member.c_str(), 0), NoError);
        ASSERT_EQ(archive.Close(), NoError);
    }

    // Reads the identity file from disk into its own VidFile instead of asking app.vid(), so the
    // result is what the command saved and not what it holds in memory. Each entry is
    // package@release, as in PKG1@ABC0300; a package recorded without a release ends in the bare
    // @.
    std::vector<std::string> recordedPackages()
    {
        VidFile vid;
        EXPECT_EQ(vid.read(dir / "data/Libraxis.vid"), NoError);
        std::vector<std::string> packages;
        for (const PackageID& package : vid.packages())
            packages.push_back(package.packageID + "@" + package.releaseID);
        return packages;
    }

    // The order of these members matters: they are constructed from top to bottom and each uses
    // earlier ones. The registry path needs dir, app needs ui, and processor and installer need
    // app. Destruction runs backwards, so the directory outlives the objects that work in it.
    test::TempDir dir;
    test::ScopedEnv registry;
    ScriptedUserInterface ui;
    Application app{ui};
    CommandProcessor processor{app.changeContext()};
    PackageInstaller installer{app.installationContext(), processor};
};

TEST_F(PackageInstallerTest, AListAppliesEveryPackageItCanAndRecordsEachWithItsRelease)
{
    makePackage("PKG1", "");
    makePackage("PKG3", "ABC0300");
    // The missing archive stands between two good ones, so PKG3 is reached only if the command
    // carries on after a failure. PKG3 needs ABC0300 but is listed under ABC0100, which shows
    // below that the recorded release comes from the list line and not from the change file.
    writeFile(dir / "list.txt", "ABC0300|PKG1.LCP|\nABC0200|MISSING.LCP|\nABC0100|PKG3.LCP|\n");
    EXPECT_FALSE(installer.packageUpdateCmd(dir / "list.txt")); // one of three is missing
    // The end of the program is requested even though one package failed; the return value alone
    // tells of the failure.
    EXPECT_TRUE(installer.quitRequested());
    EXPECT_THAT(recordedPackages(), ElementsAre("PKG1@ABC0300", "PKG3@ABC0100"));
    EXPECT_EQ(readFile(dir / "data/PKG1.txt"), "document of PKG1");
    EXPECT_THAT(readFile(dir / "data/PKG3.log"), HasSubstr("Comment: applied PKG3"));
    ASSERT_EQ(ui.messageIds(), std::vector<TextId>{TextId::ArchiveMissing}); // the archive that is not there
    // With status OK the list command takes the archives from download without asking for the
    // locations.
    EXPECT_TRUE(ui.packageLocationRequests.empty());
    EXPECT_EQ(installer.counters().commandCount, 0); // comments are not counted
}

TEST_F(PackageInstallerTest, TheUpdateLogIsSavedLikeEveryOtherFile)
{
    // Through the platform's file system, so that a link to an older log is
    // followed and a failed save leaves the older log whole.
    test::FaultyFileSystem fs;
    makePackage("PKG3", "ABC0300");
    writeFile(dir / "notes/PKG3.log", "older log");
    // The target comes first and the link second: data/PKG3.log points to the older log in notes.
    // A save that replaced the link with a new file would fail the is_symlink check and leave
    // "older log" in notes.
    std::filesystem::create_symlink(dir / "notes/PKG3.log", dir / "data/PKG3.log");
    writeFile(dir / "list.txt", "ABC0100|PKG3.LCP|\n");
    EXPECT_TRUE(installer.packageUpdateCmd(dir / "list.txt"));
    // The write is recorded under the path the installer named, which is the link and not its
    // target.
    EXPECT_THAT(fs.writes, ::testing::Contains(dir / "data/PKG3.log"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "data/PKG3.log"));
    EXPECT_THAT(readFile(dir / "notes/PKG3.log"), HasSubstr("Comment: applied PKG3"));
}

TEST_F(PackageInstallerTest, ApplicabilityFollowsThePrerequisitesOfInstalledReleases)
{
    // The smallest release a package asks for and whether the installation meets it. The identity
    // file lists ABC0300 alone; ABC0200 and ABC0100 count because release.chg leads from ABC0300
    // to ABC0200 and from there to ABC0100. XYZ0100 is not on that path.
    struct Case {
        const char* minimum;
        bool applies;
    };
    writeFile(dir / "list.txt", "ABC0300|PKG1.LCP|\nABC0300|PKG2.LCP|\n");
    makePackage("PKG1", "ABC0100"); // the prerequisite of an installed release's prerequisite
    makePackage("PKG2", "XYZ0100");
    EXPECT_FALSE(installer.packageUpdateCmd(dir / "list.txt"));
    EXPECT_THAT(recordedPackages(), ElementsAre("PKG1@ABC0300"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Package is not applicable");
    // The same rule asked directly. An empty minimum applies everywhere, and abc0200 shows that
    // the comparison ignores case.
    for (const Case c : {Case{"", true}, Case{"ABC0300", true}, Case{"abc0200", true}, Case{"ABC0100", true},
                         Case{"XYZ0100", false}})
        EXPECT_EQ(installer.isApplicable(c.minimum), c.applies) << c.minimum;
}

TEST_F(PackageInstallerTest, AnArchiveWithoutItsChangeFileGives706)
{
    // This archive holds EMPTY.txt alone, so it can be opened but has no commands to run. The
    // package must then not be recorded.
    makePackage("EMPTY", nullptr);
    writeFile(dir / "list.txt", "ABC0300|EMPTY.LCP|\n");
    EXPECT_FALSE(installer.packageUpdateCmd(dir / "list.txt"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, ErrorAsString(LcpChangeFileMissing));
    EXPECT_TRUE(recordedPackages().empty());
}

TEST_F(PackageInstallerTest, AnUnfinishedInstallationAsksForTheLocationsFirst)
{
    // Replaced before the first command runs, because the application keeps the identity file once
    // it has read it.
    writeFile(dir / "data/Libraxis.vid", identityFile("Aborted"));
    makePackage("PKG1", "");
    writeFile(dir / "list.txt", "ABC0300|PKG1.LCP|\n");
    EXPECT_FALSE(installer.packageUpdateCmd(dir / "list.txt")); // nobody answers: cancelled
    ASSERT_EQ(ui.packageLocationRequests.size(), 1u);
    EXPECT_FALSE(ui.packageLocationRequests[0].second);
    // The request carries the status found in the identity file, so the user can see how the last
    // installation ended.
    EXPECT_EQ(ui.packageLocationRequests[0].first.status, "Aborted");
    EXPECT_TRUE(recordedPackages().empty());

    // The answer gives the package directory, the work directory and the status to go on with. The
    // same installer then succeeds, so the cancelled attempt left nothing behind that blocks a
    // second one.
    ui.packageLocationAnswers.push_back(PackageLocations{dir / "download", dir / "data", "OK"});
    EXPECT_TRUE(installer.packageUpdateCmd(dir / "list.txt"));
    EXPECT_THAT(recordedPackages(), ElementsAre("PKG1@ABC0300"));
}

TEST_F(PackageInstallerTest, TheCommonChecksStopBeforeAnythingIsUnpacked)
{
    // One way to spoil the installation, and a part of the message that must result.
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&)> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"no installed description", [](const test::TempDir& d) { std::filesystem::remove(d / "data/release.chg"); },
         "was not found"},
        {"empty description", [](const test::TempDir& d) { writeFile(d / "data/release.chg", "lxsviewreleasefile\t9\n"); },
         libraxis::text(TextId::ReleaseDescriptionFileNotRead)},
        {"no identity file", [](const test::TempDir& d) { std::filesystem::remove(d / "data/Libraxis.vid"); },
         "identity file is missing"},
        {"current release unknown",
         [](const test::TempDir& d) { writeFile(d / "data/release.chg", "lxsviewreleasefile\t9\nZZZ|d||U|F|Z|L|V||\n"); },
         libraxis::text(TextId::CurrentReleaseNotDescribed)},
    };
    makePackage("PKG1", "");
    writeFile(dir / "list.txt", "ABC0300|PKG1.LCP|\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one installation, so both files are put back before each prepare;
        // otherwise the file removed by one case would still be gone in the next. The messages are
        // cleared for the same reason.
        writeFile(dir / "data/release.chg", "lxsviewreleasefile\t9\nABC0300|d||U|F|Release 3|L|V||\n");
        writeFile(dir / "data/Libraxis.vid", identityFile("OK"));
        c.prepare(dir);
        ui.messages.clear();
        EXPECT_FALSE(installer.packageUpdateCmd(dir / "list.txt"));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_THAT(ui.messages[0].text, HasSubstr(c.message));
        // The change file would be unpacked into data, so its absence shows that the command
        // stopped before it opened the archive.
        EXPECT_FALSE(std::filesystem::exists(dir / "data/PKG1.lif"));
    }
}

TEST_F(PackageInstallerTest, TheInteractiveCommandPreselectsASingleFileAndDeletesWhatWasApplied)
{
    // The constructor chose package mode for the list command; the interactive command is run as a
    // user.
    ASSERT_EQ(app.access().setMode(Mode::user, ui, app.notifier()), 1);
    makePackage("PKG1", "");
    ui.packageLocationAnswers.push_back(PackageLocations{dir / "download", dir / "data", "OK"});
    // Chooses row 0 and ticks the check box, whose label is checked below.
    ui.listAnswers.push_back(ListAnswer{{0}, true});
    installer.newPackageCmd();
    ASSERT_EQ(ui.lists.size(), 1u);
    // The row ends in a tab because its last column is empty for this package.
    EXPECT_THAT(ui.lists[0].rows, ElementsAre("PKG1\t2026-12-02\tPackage PKG1\t"));
    EXPECT_THAT(ui.lists[0].preselected, ElementsAre(0u));
    EXPECT_EQ(ui.lists[0].checkLabel, "Delete files when done");
    // No list line names a release here, so the package is recorded with an empty one.
    EXPECT_THAT(recordedPackages(), ElementsAre("PKG1@"));
    // Ticking the box removes the unpacked change file and the archive, but the document the
    // package delivered stays. Unlike the list command, this one does not ask the program to end.
    EXPECT_FALSE(std::filesystem::exists(dir / "data/PKG1.lif"));
    EXPECT_FALSE(std::filesystem::exists(dir / "download/PKG1.LCP"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/PKG1.txt"));
    ASSERT_EQ(ui.summaries.size(), 1u);
    EXPECT_FALSE(installer.quitRequested());
}

TEST_F(PackageInstallerTest, AMissingUpdateProgramIsNamedAndTheProgramGoesOn)
{
    EXPECT_FALSE(installer.getUpdatesCmd());
    ASSERT_EQ(ui.messageIds(), std::vector<TextId>{TextId::UpdateProgramMissing});
    EXPECT_EQ(ui.messages[0].text, "The update program " + dir.path()
                                       + "/bin/lum was not found. Install it in the program directory, then choose "
                                         "Get Updates again.");
    EXPECT_FALSE(installer.quitRequested());

    // One that is there but cannot be started says so.
    ui.messages.clear();
    // The file has the very path the first message named, so the search now succeeds and the
    // failure comes from starting it.
    writeFile(dir / "bin/lum", "not a program");
    EXPECT_FALSE(installer.getUpdatesCmd());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unable to start Update program, reason: -1");
    EXPECT_FALSE(installer.quitRequested());
}

TEST_F(PackageInstallerTest, ThePackageCommandsSayWhichDirectoryOrFileTheyNeed)
{
    // One missing thing for one of the two commands. The directory goes into the scripted answer
    // with its closing slash, since the messages quote it in that form.
    struct Case {
        const char* name;
        bool fromList;          // Package Update from List; else Install New Package
        std::string listFile;   // as named on the command line
        std::string packageDirectory;
        TextId message;
        std::string text;
    };
    makePackage("PKG1", "");
    writeFile(dir / "list.txt", "ABC0300|PKG1.LCP|\n");
    writeFile(dir / "other.txt", "ABC0300|GONE.LCP|\n");
    test::makeDirectories(dir / "empty");
    // Sets cdrom/packages/ apart from nowhere/: neither exists, but the first lies under the drive
    // set here and is reported as a missing medium, the second as a missing directory.
    app.paths().setCDRomDrive(dir / "cdrom");
    const std::string download = dir / "download/";
    const Case cases[] = {
        {"no list named", true, "", download, TextId::NoListNamed,
         "No package update list was named. Start Libraxis with the letter P and the list file (libraxis P LISTFILE "
         "[PASSWORD]) to apply the packages of a list."},
        {"the list is missing", true, dir / "missing.txt", download, TextId::ListMissing,
         "The package update list " + dir.path() + "/missing.txt does not exist or cannot be read. Name an existing "
         "list file: libraxis P LISTFILE [PASSWORD]."},
        {"the download directory is missing", true, dir / "list.txt", dir / "nowhere/", TextId::PackageDirectoryMissing,
         "The package directory " + dir.path() + "/nowhere/ does not exist. Put the package archives (.LCP) there, "
         "or name the directory that holds them, then choose this command again."},
        {"an archive of the list is missing", true, dir / "other.txt", download, TextId::ArchiveMissing,
         "The package archive GONE.LCP named by the package update list is not in the package directory " + download
             + ". Copy it there, then apply the list again."},
        {"the package directory is missing", false, "", dir / "nowhere/", TextId::PackageDirectoryMissing,
         "The package directory " + dir.path() + "/nowhere/ does not exist. Put the package archives (.LCP) there, "
         "or name the directory that holds them, then choose this command again."},
        {"the medium is missing", false, "", dir / "cdrom/packages/", TextId::PackageMediumMissing,
         "No package medium was found (" + dir.path() + "/cdrom/packages/). Insert or mount the medium that holds "
         "the packages, or set LIBRAXIS_CDROM to the directory that holds it, then choose this command again."},
        {"no packages", false, "", dir / "empty/", TextId::NoPackages,
         "The package directory " + dir.path() + "/empty/ holds no package archives (*.lcp), and no unpacked change "
         "file waits in the work directory. Copy the packages there, or name the directory that holds them, then "
         "choose this command again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ui.lists.clear();
        if (c.fromList) {
            // An installation that did not end well: the directories are asked for first.
            writeFile(dir / "data/Libraxis.vid", identityFile("Aborted"));
            app.vid().setStatus("Aborted"); // the identity file once read is kept
            ui.packageLocationAnswers.push_back(PackageLocations{c.packageDirectory, dir / "data", "OK"});
            EXPECT_FALSE(installer.packageUpdateCmd(c.listFile));
        } else {
            // The mode is not switched back, so the list cases stand first in the table and run in
            // the package mode set by the constructor.
            ASSERT_EQ(app.access().setMode(Mode::user, ui, app.notifier()), 1);
            // The list cases left Aborted in the kept identity file. This command asks for the
            // locations even when the status is OK.
            app.vid().setStatus("OK");
            ui.packageLocationAnswers.push_back(PackageLocations{c.packageDirectory, dir / "data", "OK"});
            installer.newPackageCmd();
            EXPECT_TRUE(ui.lists.empty()); // no empty choice
        }
        ASSERT_EQ(ui.messageIds(), std::vector<TextId>{c.message});
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_TRUE(recordedPackages().empty());
    }
}

TEST(PackageList, LinesUpToTheFirstWithoutASeparator)
{
    test::TempDir dir;
    // Three line shapes in one file: a carriage return after the closing separator, no closing
    // separator, and no separator at all. The third ends the reading, so R3 is not returned
    // although its line is well formed. A missing file gives an empty list and not an error.
    writeFile(dir / "list.txt", "R1|a.lcp|\r\nR2|b.lcp\nbroken line\nR3|c.lcp|\n");
    const auto lines = readPackageList(dir / "list.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].releaseID, "R1");
    EXPECT_EQ(lines[0].archive, "a.lcp");
    EXPECT_EQ(lines[1].archive, "b.lcp");
    EXPECT_TRUE(readPackageList(dir / "missing.txt").empty());
}

} // namespace
} // namespace libraxis
