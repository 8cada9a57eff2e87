// Installing releases from a medium: a CD directory (LIBRAXIS_CDROM) with a
// release description, change files and initial identity files, and an
// installation with its settings file, identity file and installed release
// description. Change files hold comments, so the update log tells which one ran.

#include "app/Application.h"
#include "installation/ReleaseInstaller.h"
#include "app/PostedCommands.h"
#include "app/Startup.h"
#include "common/Macros.h"
#include "support/ScriptedUserInterface.h"
#include "security/Scrambler.h"
#include "common/ResourceTexts.h"
#include "changes/CommandProcessor.h"
#include "support/TestSupport.h"
#include "viewing/ViewingTestSupport.h"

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

// An identity file with status OK and ABC0100 as its single installed release. Tests also compare
// the file on disk with this text to show that a refused or cancelled command left it unchanged.
const std::string installedR1 = "lxsviewvidfile\t5\nOK\nABC0100\n[DLS]\nABC0100|01/02/03|$+ABC.||||\n\n[Packages]\n\n[CHANGE_IDS]\n";
// The description kept by the installation. Its label REL1 differs from the REL2 of the releases
// on the medium.
const std::string installedDescription = "lxsviewreleasefile\t9\nABC0100|2026-01-01||R1UP|R1FULL|Release 1|LOC1|REL1||\n";
// R2 upgrades R1, R3 upgrades R2.
const std::string mediumChain = "lxsviewreleasefile\t9\n"
                                "ABC0200|2026-06-01|ABC0100|R2UP|R2FULL|Release 2|LOC2|REL2|7|\n"
                                "ABC0300|2026-07-01|ABC0200|R3UP|R3FULL|Release 3|LOC3|REL2||\n";

// Builds a change file whose one action is a comment. The update log shows it as "Comment: " and
// the text, so a file given its own name as the comment can be recognized there. The text ends
// with a newline, so a test can append further commands to it.
std::string changeFile(const std::string& releaseID, const std::string& comment)
{
    return "lifdatafileversion 9\n" + releaseID + "|2026-06-01||" + comment + "|\n* " + comment + "\n";
}

// Builds an installation at ABC0100 and a medium that offers ABC0200 and ABC0300. A test changes
// files of either side, picks a mode, queues dialog answers in ui and runs newReleaseCmd. It then
// checks which comments reached the update logs, what the identity file and the installed
// description record, and what ui was asked or told. Answers must be queued before the command,
// which takes them while it runs.
class ReleaseInstallerTest : public ::testing::Test {
public: // the case tables build fresh installations of their own
    // The label is REL2, the same as in the medium's release records, so the medium counts as the
    // one that holds them.
    ReleaseInstallerTest()
        : cdrom("LIBRAXIS_CDROM", dir / "cd"), label("LIBRAXIS_CDROM_LABEL", "REL2"),
          registry("LIBRAXIS_REGISTRY", dir / "registry")
    {
        app.paths().setAppBasePath(dir.path());
        app.paths().setLocalBasePath(dir.path());
        app.paths().setCDRomDrive(dir / "cd");
        writeFile(dir / "bin/libraxis.ini",
                  "Version 9\n[Categories]\n[Libraxis:Program shelf]\n$+HOME.\\data\\libraxis.lbs\n\n1\tactive\n"
                  "D\t1\t$+HOME.\\books\\\n\n");
        // The program's bookshelf named in the settings file starts without books; the test of the
        // initial identity file puts one in.
        writeFile(dir / "data/libraxis.lbs", "lxbooksdatafile 9\n");
        writeFile(dir / "data/Libraxis.vid", installedR1);
        writeFile(dir / "data/release.chg", installedDescription);
        writeFile(dir / "cd/new/release.chg", mediumChain);
        // The change files of a release share its ID and differ in their comment, which is the
        // file's own name. So R2UP.LIF logs "Comment: R2UP" and R2FULL.LIF logs "Comment: R2FULL",
        // both for ABC0200.
        for (const char* name : {"R2UP", "R2FULL", "R3UP", "R3FULL"})
            writeFile(dir / ("cd/new/" + std::string(name) + ".LIF"),
                      changeFile(std::string(name).substr(0, 2) == "R2" ? "ABC0200" : "ABC0300", name));
        Mode mode = Mode::user;
        EXPECT_EQ(app.loadIniFile(mode), NoError);
    }

    // Left to the tests and not done in the constructor, because the same installation is run both
    // unattended and as a user.
    void setMode(Mode mode)
    {
        ASSERT_EQ(app.access().setMode(mode, ui, app.notifier()), 1);
    }

    // The comments that ran, from the update logs, in the order of the releases.
    std::string logged(const std::string& releaseID)
    {
        const std::string path = dir / ("data/" + releaseID + ".log");
        // A missing log gives a fixed text, so a test can state by a plain comparison that a
        // release was not applied.
        return std::filesystem::exists(path) ? readFile(path) : std::string("(no log)");
    }

    // Constructed from top to bottom: the environment settings need dir, app needs ui, and
    // processor and installer need app. They are destroyed the other way round, so dir is removed
    // last.
    test::TempDir dir;
    test::ScopedEnv cdrom, label, registry;
    ScriptedUserInterface ui;
    Application app{ui};
    CommandProcessor processor{app.changeContext()};
    ReleaseInstaller installer{app.installationContext(), processor};
};

TEST_F(ReleaseInstallerTest, AChainOverAnInstalledReleaseAppliesTheUpgradeFilesInOrder)
{
    setMode(Mode::unattended);
    EXPECT_TRUE(installer.newReleaseCmd());
    EXPECT_TRUE(installer.quitRequested());
    // The streamed text is evaluated only when the expectation fails, and then there is a first
    // message to show.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    // ABC0100 is installed, so ABC0200 finds its prerequisite and takes its upgrade file; ABC0300
    // follows with its own.
    EXPECT_THAT(logged("ABC0200"), HasSubstr("Comment: R2UP"));
    EXPECT_THAT(logged("ABC0300"), HasSubstr("Comment: R3UP"));

    // Read afresh from disk, so the checks see what was saved.
    VidFile vid;
    ASSERT_EQ(vid.read(app.getVidFileName()), NoError);
    ASSERT_EQ(vid.distributions().size(), 1u); // each release replaced the entry of its type
    EXPECT_EQ(vid.distributions()[0].releaseID, "ABC0300");
    EXPECT_EQ(vid.getCurrentReleaseID(), "ABC0300");
    EXPECT_EQ(vid.getCurrentStatus(), "OK");

    ReleaseFile installed;
    ASSERT_EQ(installed.read(dir / "data/release.chg"), NoError);
    std::vector<std::string> ids;
    for (const auto& record : installed.records())
        ids.push_back(record.releaseID);
    // The medium's releases are recorded ahead of the older one, with the newest first.
    EXPECT_THAT(ids, ElementsAre("ABC0300", "ABC0200", "ABC0100"));
    EXPECT_EQ(installer.getVersionInfo(), "ABC0300");
    EXPECT_EQ(installer.getReleaseInfo(), "Release 3");
}

TEST_F(ReleaseInstallerTest, TheUpdateLogsAreSavedLikeEveryOtherFile)
{
    test::FaultyFileSystem fs;
    setMode(Mode::unattended);
    EXPECT_TRUE(installer.newReleaseCmd());
    // A superset, because the command writes other files too, such as the identity file.
    EXPECT_THAT(fs.writes, ::testing::IsSupersetOf({dir / "data/ABC0200.log", dir / "data/ABC0300.log"}));
}

TEST_F(ReleaseInstallerTest, WithoutThePrerequisiteTheFullFilesAreApplied)
{
    // An installation of another release type, so the prerequisite ABC0100 of the first release is
    // missing.
    writeFile(dir / "data/Libraxis.vid",
              "lxsviewvidfile\t5\nOK\nXYZ0100\n[DLS]\nXYZ0100|01/02/03|$+XYZ.||||\n\n[Packages]\n\n[CHANGE_IDS]\n");
    setMode(Mode::unattended);
    EXPECT_TRUE(installer.newReleaseCmd());
    EXPECT_THAT(logged("ABC0200"), HasSubstr("Comment: R2FULL"));
    // R3FULL is applied although ABC0200, the prerequisite of ABC0300, went in just before. The
    // choice between upgrade and full files therefore holds for the chain as a whole and is not
    // made anew after each release.
    EXPECT_THAT(logged("ABC0300"), HasSubstr("Comment: R3FULL"));
}

TEST_F(ReleaseInstallerTest, AFailingReleaseStopsTheChainAndItsChangeFileIsKept)
{
    // A command that fails: a book deleted from a bookshelf that does not exist.
    writeFile(dir / "cd/new/R2UP.LIF", "lifdatafileversion 9\nABC0200|d||R2|\n"
                                        "Delete Book customer|Nowhere|D1||$+HOME.\\books\\|gone.inf|Gone|why|9||\n");
    setMode(Mode::unattended);
    EXPECT_FALSE(installer.newReleaseCmd());
    // ABC0300 builds on the release that failed, so its change file must not run.
    EXPECT_EQ(logged("ABC0300"), "(no log)");
    // The copy of the failed change file stays in data with the same content as on the medium, and
    // ABC0200 is not recorded as installed.
    EXPECT_EQ(readFile(dir / "data/R2UP.LIF"), readFile(dir / "cd/new/R2UP.LIF"));
    VidFile vid;
    ASSERT_EQ(vid.read(app.getVidFileName()), NoError);
    EXPECT_EQ(vid.findReleaseID("ABC0200"), nullptr);
}

TEST_F(ReleaseInstallerTest, AMissingChangeFileWhoseCopyFailsEndsBeforeTheSummary)
{
    std::filesystem::remove(dir / "cd/new/R2UP.LIF");
    setMode(Mode::user);
    // The confirmation is accepted, so the missing file is met after the dialog, when the chain is
    // about to be applied.
    ui.releaseConfirmationAnswers.push_back(std::string("OK"));
    // A version line of another release type and no newer version field.
    writeFile(dir / "cd/install.dat", "XYZ 01\nuser\n\n\n\n\n");
    EXPECT_FALSE(installer.newReleaseCmd());
    // The second message has no text of its own in the resources, hence TextId::None; it is
    // recognized by its wording instead.
    EXPECT_THAT(ui.messageIds(), ElementsAre(TextId::ChangeInformationFileNotFound, TextId::None));
    EXPECT_THAT(ui.messages[1].text, HasSubstr("could not be copied"));
    EXPECT_TRUE(ui.summaries.empty());
    EXPECT_FALSE(installer.quitRequested()); // the window stays open
}

TEST_F(ReleaseInstallerTest, RefusalsBeforeAnyDialog)
{
    // The preparation receives the fixture as a parameter because it must change the case's own
    // installation and not the one of the surrounding test.
    struct Case {
        const char* name;
        std::function<void(ReleaseInstallerTest&)> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"already installed",
         [](ReleaseInstallerTest& t) {
             // The medium offers the release that is already installed, under the label REL2 of
             // this medium, so the label is not what stops it.
             writeFile(t.dir / "cd/new/release.chg", "lxsviewreleasefile\t9\nABC0100|d||U|F|Release 1|L|REL2||\n");
         },
         libraxis::text(TextId::ReleaseAlreadyInstalled)},
        {"no release description", [](ReleaseInstallerTest& t) { std::filesystem::remove(t.dir / "cd/new/release.chg"); },
         libraxis::text(TextId::ReleaseDescriptionFileNotFound)},
        {"no installed release description",
         [](ReleaseInstallerTest& t) { std::filesystem::remove(t.dir / "data/release.chg"); }, "was not found"},
        {"same version installed",
         [](ReleaseInstallerTest& t) { writeFile(t.dir / "cd/install.dat", "ABC 01 00\nunattended\n\n\n\n\n"); },
         "ABC 01 00"},
        {"wrong install password",
         [](ReleaseInstallerTest& t) {
             // The sixth line holds the scrambled password. XYZ 09 09 is not the installed
             // version, unlike ABC 01 00 in the case before, which stands for ABC0100; so this
             // case gets as far as the password, and none has been given.
             writeFile(t.dir / "cd/install.dat", "XYZ 09 09\nunattended\n\n\n\n" + Encrypt("secret") + "\n");
         },
         "install password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh installation.
        struct Fresh : ReleaseInstallerTest {
            // TestBody is pure virtual in ::testing::Test, so a fixture can be created as a local
            // object only with this override. GoogleTest does not run it here; the loop works on
            // the object directly.
            void TestBody() override {}
        } t;
        c.prepare(t);
        t.setMode(Mode::unattended);
        EXPECT_FALSE(t.installer.newReleaseCmd());
        ASSERT_EQ(t.ui.messages.size(), 1u);
        EXPECT_THAT(t.ui.messages[0].text, HasSubstr(c.message));
        // No confirmation and no log: the command refused before it asked anything and before a
        // change file ran.
        EXPECT_TRUE(t.ui.releaseConfirmations.empty());
        EXPECT_EQ(t.logged("ABC0200"), "(no log)");
    }
}

TEST_F(ReleaseInstallerTest, TheRightInstallPasswordIsAccepted)
{
    writeFile(dir / "cd/install.dat", "XYZ 09 09\nunattended\n\n\n\n" + Encrypt("secret") + "\n");
    // The password is given in plain form while install.dat holds the scrambled one. It has to be
    // set before the command, which compares the two.
    app.access().setInstallPassword("secret");
    setMode(Mode::unattended);
    EXPECT_TRUE(installer.newReleaseCmd());
}

TEST_F(ReleaseInstallerTest, InitialIdentityFileComesFromTheMediumByTheProgramBookshelf)
{
    // An empty name in copied marks the case in which no identity file may appear and the message
    // is checked instead.
    struct Case {
        const char* book; // in the program's bookshelf
        std::string copied;
        std::string message;
    };
    const Case cases[] = {
        {"PASSWORD.DOC", "DOZ0011", ""},
        {"other.pdf", "DOZ0011o", ""},
        {"LXSVCE.PDF", "", "Cannot upgrade this maintenance version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        struct Fresh : ReleaseInstallerTest {
            void TestBody() override {}
        } t;
        // Without an identity file the command needs an initial one from the medium, which is what
        // this test is about.
        std::filesystem::remove(t.dir / "data/Libraxis.vid");
        writeFile(t.dir / "data/libraxis.lbs",
                  "lxbooksdatafile 9\nB\t1\t0\t1\t" + std::string(c.book) + "|T|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n");
        // Both initial files record ABC0100, so whichever is copied makes the prerequisite of
        // ABC0200 count as installed.
        writeFile(t.dir / "cd/new/DOZ0011.VID", installedR1);
        writeFile(t.dir / "cd/new/DOZ0011o.VID", installedR1);
        t.setMode(Mode::unattended);
        t.installer.newReleaseCmd();
        if (c.copied.empty()) {
            EXPECT_FALSE(std::filesystem::exists(t.app.getVidFileName()));
            ASSERT_FALSE(t.ui.messages.empty());
            EXPECT_THAT(t.ui.messages[0].text, HasSubstr(c.message));
        } else {
            // R2UP instead of R2FULL shows that an identity file with ABC0100 was in place when
            // the chain began.
            EXPECT_THAT(t.logged("ABC0200"), HasSubstr("Comment: R2UP")) << c.copied;
        }
    }
}

TEST_F(ReleaseInstallerTest, AnAbortedInstallationIsConfirmedWithTheResetStatus)
{
    writeFile(dir / "data/Libraxis.vid",
              "lxsviewvidfile\t5\nAborted\nABC0100\n[DLS]\nABC0100|01/02/03|$+ABC.||||\n\n[Packages]\n\n[CHANGE_IDS]\n");
    writeFile(dir / "cd/install.dat", "XYZ 01\nuser\n\n\n\n\n");
    // The name of the notes file comes from the resources. With this file on the medium the
    // confirmation has a path to offer, which is checked below.
    writeFile(dir / ("cd/" + libraxis::text(TextId::ReadmeFileName)), "notes");
    // The release shown as current is the medium's record of the prerequisite.
    writeFile(dir / "cd/new/release.chg", mediumChain + "ABC0100|2026-01-01||U|F|Release 1 as the medium names it|L|REL2||\n");
    setMode(Mode::user);
    ui.releaseConfirmationAnswers.push_back(std::string("OK"));
    EXPECT_TRUE(installer.newReleaseCmd());
    ASSERT_EQ(ui.releaseConfirmations.size(), 1u);
    const ReleaseConfirmationRequest& asked = ui.releaseConfirmations[0];
    EXPECT_FALSE(asked.previousOK);
    EXPECT_EQ(asked.status, "Aborted");
    // The installed description calls the same release "Release 1", so this name can only come
    // from the medium.
    EXPECT_EQ(asked.currentName, "Release 1 as the medium names it");
    // The new release named here is the first of the chain, although ABC0300 is installed as well.
    EXPECT_EQ(asked.newName, "Release 2");
    EXPECT_FALSE(asked.releaseNotesPath.empty());
    ASSERT_EQ(ui.summaries.size(), 1u);
    // The request showed Aborted, but the answer was OK, and that is the status the installation
    // ends with.
    EXPECT_EQ(ui.summaries[0].status, "OK");
    EXPECT_EQ(ui.messageIds().back(), TextId::InstallationFinishedRestart);
    EXPECT_TRUE(installer.quitRequested());
}

TEST_F(ReleaseInstallerTest, CancellingTheConfirmationChangesNothing)
{
    writeFile(dir / "cd/install.dat", "XYZ 01\nuser\n\n\n\n\n");
    setMode(Mode::user);
    // An empty optional stands for a cancelled dialog.
    ui.releaseConfirmationAnswers.push_back(std::nullopt);
    EXPECT_FALSE(installer.newReleaseCmd());
    EXPECT_EQ(logged("ABC0200"), "(no log)");
    EXPECT_FALSE(installer.quitRequested());
    EXPECT_EQ(readFile(dir / "data/Libraxis.vid"), installedR1);
}

// The window and an unattended run make the same checks: a medium that one
// installs, the other installs too, also over an identity file that records
// no release yet and with a version line ahead of every installed release.
TEST_F(ReleaseInstallerTest, TheWindowInstallsWhatAnUnattendedRunInstalls)
{
    // The line for the current release is blank and [DLS] has no entry, as before a first
    // installation.
    const std::string noRelease = "lxsviewvidfile\t5\nOK\n\n[DLS]\n\n[Packages]\n\n[CHANGE_IDS]\n";
    // Two modes and two identity files give four runs, each on an installation of its own.
    for (const Mode mode : {Mode::user, Mode::unattended}) {
        for (const std::string& vid : {noRelease, installedR1}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " " + vid);
            struct Fresh : ReleaseInstallerTest {
                void TestBody() override {}
            } t;
            // The version 20 00 is ahead of the installed release and of both on the medium. The
            // sixth line is empty, so no password is asked for.
            writeFile(t.dir / "cd/install.dat", "ABC 20 00\nunattended\nline 3\nline 4\nline 5\n\n");
            writeFile(t.dir / "data/Libraxis.vid", vid);
            t.setMode(mode);
            t.ui.releaseConfirmationAnswers.push_back(std::string("OK"));
            // Drops anything reported up to this point, so the loop below judges the messages of
            // the command alone.
            t.ui.messages.clear();
            EXPECT_TRUE(t.installer.newReleaseCmd());
            // Messages with a text ID are accepted, such as the closing one; an error reported as
            // bare text has TextId::None and fails the test.
            for (const auto& message : t.ui.messages)
                EXPECT_NE(message.textId, TextId::None) << message.text;
            // The pattern stops at R3 so that it matches both R3FULL and R3UP: which one runs
            // depends on whether the identity file records ABC0100.
            EXPECT_THAT(t.logged("ABC0300"), HasSubstr("Comment: R3"));
        }
    }
}

// The summary's details cover every release of the chain, each with its own update log.
TEST_F(ReleaseInstallerTest, TheSummaryOffersTheUpdateLogOfEveryRelease)
{
    struct Case {
        const char* name;
        std::string failingChangeFile; // empty: every release installs
        std::vector<std::string> logs;
    };
    const Case cases[] = {
        {"the whole chain", "", {"ABC0200.log", "ABC0300.log"}},
        // A release that fails ends the chain: its log is the last one.
        {"the chain stops", "R2UP", {"ABC0200.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Fresh : ReleaseInstallerTest {
            void TestBody() override {}
        } t;
        // Replaces the named change file by one whose command names a bookshelf that does not
        // exist, so the chain ends at ABC0200.
        if (!c.failingChangeFile.empty())
            writeFile(t.dir / ("cd/new/" + c.failingChangeFile + ".LIF"),
                      "lifdatafileversion 9\nABC0200|d||R2|\n"
                      "Delete Book customer|Nowhere|D1||$+HOME.\\books\\|gone.inf|Gone|why|9||\n");
        t.setMode(Mode::user);
        t.ui.releaseConfirmationAnswers.push_back(std::string("OK"));
        t.installer.newReleaseCmd();
        ASSERT_EQ(t.ui.summaries.size(), 1u);
        std::vector<std::string> expected;
        for (const std::string& log : c.logs)
            expected.push_back(t.dir / ("data/" + log));
        // Compares the order as well as the content: the logs follow the chain, and a failed
        // release still contributes its own, which is where the user finds the reason.
        EXPECT_EQ(t.ui.summaries[0].updateLogPaths, expected);
    }
}

// The confirmation names the installed release and every release the chain applies.
TEST_F(ReleaseInstallerTest, TheConfirmationListsTheInstalledReleaseAndTheWholeChain)
{
    setMode(Mode::user);
    // The dialog is cancelled because the request alone is examined; it is complete before any
    // answer is given.
    ui.releaseConfirmationAnswers.push_back(std::nullopt);
    EXPECT_FALSE(installer.newReleaseCmd());
    ASSERT_EQ(ui.releaseConfirmations.size(), 1u);
    const ReleaseConfirmationRequest& asked = ui.releaseConfirmations[0];
    // The medium's description has no record of ABC0100, so its name and date must come from the
    // installed description.
    EXPECT_EQ(asked.installed.releaseID, "ABC0100");
    EXPECT_EQ(asked.installed.name, "Release 1");
    EXPECT_EQ(asked.installed.date, "2026-01-01");
    std::vector<std::string> chain;
    for (const ReleaseLine& release : asked.chain)
        chain.push_back(release.releaseID + " " + release.name + " " + release.date);
    EXPECT_THAT(chain, ElementsAre("ABC0200 Release 2 2026-06-01", "ABC0300 Release 3 2026-07-01"));
}

// Prerequisites that form a cycle end the command with an error before anything is applied.
TEST_F(ReleaseInstallerTest, APrerequisiteCycleIsAnErrorNotALoop)
{
    // ABC0200 needs ABC0300 and ABC0300 needs ABC0200, so following the prerequisites comes back
    // to its start. The command must notice this while it works out the chain; the log and the
    // identity file below show that nothing was applied.
    writeFile(dir / "cd/new/release.chg", "lxsviewreleasefile\t9\n"
                                          "ABC0200|2026-06-01|ABC0300|R2UP|R2FULL|Release 2|LOC2|REL2||\n"
                                          "ABC0300|2026-07-01|ABC0200|R3UP|R3FULL|Release 3|LOC3|REL2||\n");
    setMode(Mode::unattended);
    EXPECT_FALSE(installer.newReleaseCmd());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, replace(libraxis::text(TextId::ReleasePrerequisiteCycle), "%s", dir / "cd/new/release.chg"));
    EXPECT_EQ(logged("ABC0200"), "(no log)");
    EXPECT_EQ(readFile(dir / "data/Libraxis.vid"), installedR1);
}

// A site ID the release's own commands set in the installed release
// description is kept when the release is recorded there.
TEST_F(ReleaseInstallerTest, ASiteIdSetByTheReleaseSurvivesItsRecord)
{
    // The added command sets SITE9 on ABC0100 in the installed description while ABC0200 is being
    // applied. The installer writes to that same file when it records the releases, so recording
    // from a copy read before the commands ran would lose the site ID.
    writeFile(dir / "cd/new/R2UP.LIF",
              changeFile("ABC0200", "R2UP") + "Other SetSiteID customer|S1||SITE9|ABC0100|site|\n");
    setMode(Mode::unattended);
    EXPECT_TRUE(installer.newReleaseCmd());
    EXPECT_THAT(logged("ABC0200"), HasSubstr("S1\tsite\tapplied"));
    ReleaseFile installed;
    ASSERT_EQ(installed.read(dir / "data/release.chg"), NoError);
    // Stops the test if the record is absent, since the next line uses the pointer.
    ASSERT_NE(installed.findReleaseId("ABC0100"), nullptr);
    EXPECT_EQ(installed.findReleaseId("ABC0100")->siteID, "SITE9");
    EXPECT_NE(installed.findReleaseId("ABC0300"), nullptr);
}

// An unattended installation keeps the registry settings it changed, as the
// window does when it closes: View, Update Log shows the log it wrote.
TEST_F(ReleaseInstallerTest, AnUnattendedRunSavesTheRegistrySettings)
{
    setMode(Mode::unattended);
    // The release is installed through the posted commands and not through the fixture's
    // installer, because saving the settings belongs to that run and not to newReleaseCmd itself.
    app.postCommand(installReleaseCommand);
    EXPECT_TRUE(runPostedCommands(app).allDone);
    ScriptedUserInterface otherUi;
    // A second application stands for the next start of the program. It shares no memory with the
    // first, so the path it finds must have been saved; it is the log of the last release in the
    // chain.
    Application next(otherUi);
    next.paths().setAppBasePath(dir.path());
    next.restoreSettings(Mode::user);
    EXPECT_EQ(next.registry().updateLogPath, dir / "data/ABC0300.log");
}

// Without a medium, Release Notes asks for the medium, not for one of its files;
// without an identity file, Installed Releases says nothing is installed yet.
TEST_F(ReleaseInstallerTest, TheReleaseWindowsSayWhatIsMissing)
{
    test::FakeLauncher launcher;
    std::filesystem::remove_all(dir / "cd");
    installer.viewReleaseNotes();
    ASSERT_EQ(ui.messageIds(), std::vector<TextId>{TextId::NoReleaseMedium});
    EXPECT_THAT(ui.messages[0].text, HasSubstr("Insert or mount the release medium"));
    EXPECT_THAT(ui.messages[0].text, HasSubstr(dir / "cd"));

    // The medium is already gone; now the identity file goes too, and the list of installed
    // releases must come back empty with an explanation.
    std::filesystem::remove(dir / "data/Libraxis.vid");
    EXPECT_TRUE(installer.installedReleases().empty());
    // The message about the medium is still first in the list, so the new one is looked up at its
    // end.
    ASSERT_EQ(ui.messageIds().back(), TextId::NoReleaseInstalledYet);
    EXPECT_THAT(ui.messages.back().text, HasSubstr("no release installed yet"));
    EXPECT_TRUE(launcher.requests.empty());
}

TEST_F(ReleaseInstallerTest, ReleaseNotesAndTheUpdateLogOpenInTheirViewers)
{
    test::FakeLauncher launcher;
    test::ScopedRegistry emptyRegistry; // no viewer overrides: the desktop's or xdg-open
    installer.viewReleaseNotes();
    // The medium is there but has no release.pdf, so the file is reported and not the medium, and
    // no viewer is started.
    ASSERT_EQ(ui.messageIds(), std::vector<TextId>{TextId::FileNotFound});
    EXPECT_TRUE(launcher.requests.empty());

    writeFile(dir / "cd/new/release.pdf", "notes");
    installer.viewReleaseNotes();
    // Still the one message from the first attempt: opening the notes added none.
    EXPECT_EQ(ui.messages.size(), 1u);
    ASSERT_EQ(launcher.requests.size(), 1u);
    // The file to show is the last argument, after whatever the viewer's command line puts before
    // it.
    EXPECT_EQ(launcher.requests[0].arguments.back(), dir / "cd/new/release.pdf");

    installer.viewUpdateLog(); // no log yet: nothing
    EXPECT_EQ(launcher.requests.size(), 1u);
}

TEST(InstallationData, ShortAndLongForms)
{
    test::TempDir dir;
    struct Case {
        std::string text;
        std::string version, mode, password;
    };
    // In the short form the first line is itself the mode word, so customer serves as version line
    // and mode and the rest is ignored. In the long form the second line is the mode and the sixth
    // the scrambled password. Carriage returns are dropped, lines after the sixth are not used,
    // and a file that ends earlier gives an empty password.
    const Case cases[] = {
        {"customer\nignored\n", "customer", "customer", ""},
        {"Administrator\n", "Administrator", "Administrator", ""},
        {"ABC 01 02\r\nmaint\r\nx\r\ny\r\nz\r\nSCRAMBLED\r\nmore\r\n", "ABC 01 02", "maint", "SCRAMBLED"},
        {"ABC 01 02\nuser\n", "ABC 01 02", "user", ""},
    };
    for (const Case& c : cases) {
        writeFile(dir / "install.dat", c.text);
        const InstallationData data = readInstallationData(dir / "install.dat");
        EXPECT_TRUE(data.found);
        EXPECT_EQ(data.versionLine, c.version);
        EXPECT_EQ(data.modeWord, c.mode);
        EXPECT_EQ(data.scrambledPassword, c.password);
    }
    // A missing file is told apart from an empty one by found and is not an error.
    EXPECT_FALSE(readInstallationData(dir / "missing.dat").found);
}

} // namespace
} // namespace libraxis
