/*
 * Runs the start-up sequence through runStartup with different command-line arguments and checks
 * what it leaves behind: outcome, access mode, posted commands, messages, environment and the
 * calls made on the window. Start-up reads the settings file, registry values and data directory
 * within that one call, so a test changes these, and queues its password answers, before it calls
 * start. A test that makes a further run builds a new Application with its own scripted user
 * interface, so that the mode, commands and messages of one run do not show up in another.
 */
#include <gtest/gtest.h>

#include "app/Application.h"
#include "security/PasswordHash.h"
#include "app/RegistryKey.h"
#include "support/ScriptedUserInterface.h"
#include "security/Scrambler.h"
#include "app/Startup.h"
#include "common/Branding.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "support/TestSupport.h"

namespace libraxis {
namespace {

using platform::RegistryRoot;

// Records the last value of each call in place of showing anything; a second call of the same
// method overwrites the first, so the fields cannot tell how often a method was called.
class RecordingWindow : public StartupWindow {
public:
    void show(bool visible) override { shown = visible; }
    void showSplash(const std::string& firstLine, const std::string&, const std::string& bitmap, int seconds) override
    {
        splash = firstLine;
        splashBitmap = bitmap;
        splashSeconds = seconds;
    }
    void attachHelp(TextId helpText) override { help = helpText; }
    void setInitialState() override { initialState = true; }

    // Empty until show is called. Comparing it with false therefore fails when show was never
    // called, so the tests tell a hidden window from an untouched one.
    std::optional<bool> shown;
    std::string splash;
    std::string splashBitmap;
    int splashSeconds = 0;
    TextId help = TextId::None;
    bool initialState = false;
};

// An installation in a temporary directory, found through LIBRAXIS_HOME, with
// a registry of its own that already holds the five passwords.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeFile(home / "bin/libraxis.ini", "Version 9\n[Categories]\n");
        test::makeDirectories(home / "data");
        const std::string key = programRegistryKey();
        for (TextId id : {TextId::RegistryValueMaintPassword, TextId::RegistryValueServicePassword, TextId::RegistryValueAdminPassword, TextId::RegistryValueDistributorPassword, TextId::RegistryValueInternalPassword})
            registry.store().setString(RegistryRoot::LocalMachine, key, text(id), hashed("secret"));
        registry.store().setString(RegistryRoot::LocalMachine, key, text(TextId::RegistryValueViewerCommand), "/usr/bin/iview");
    }
    static std::string hashed(const std::string& password)
    {
        // The minimum limits keep hashing cheap, as five hashes are made before each test. A
        // failed hash yields an empty string instead of stopping the set-up.
        return hashPassword(password, PasswordHashLimits::minimum()).value_or("");
    }
    StartupOutcome start(std::vector<std::string> arguments)
    {
        return runStartup(app, window, home / "bin/libraxis", arguments);
    }

    // The order of the members matters: homeVariable needs the path of home, and app is built from
    // ui. Destruction runs the other way round, so app goes before the ui it was given and the
    // directory goes last.
    test::TempDir home;
    test::ScopedEnv homeVariable{"LIBRAXIS_HOME", home.path()};
    test::ScopedEnv path{"PATH", std::string("/usr/bin:/bin")};
    test::ScopedRegistry registry;
    test::FakeMountTable mounts;
    ScriptedUserInterface ui;
    Application app{ui};
    RecordingWindow window;
};

TEST_F(StartupTest, UnattendedRunPostsTheReleaseCommandWithoutAWindow)
{
    EXPECT_EQ(start({"N", "install-pw"}), StartupOutcome::InstallRelease);
    EXPECT_EQ(app.postedCommands(), (std::deque<unsigned long>{installReleaseCommand}));
    EXPECT_EQ(app.access().mode(), Mode::unattended);
    EXPECT_EQ(app.access().installPassword(), "install-pw");
    EXPECT_EQ(window.shown, false);
    EXPECT_TRUE(window.splash.empty()) << "no splash without a window";
    EXPECT_EQ(ui.passwordRequests, 0u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(std::string(std::getenv("IPF_PATH32")), home.path());
    // The two directories go in front of the old PATH with colons, while HELP uses semicolons and
    // ends with one. For a home of /tmp/x the PATH becomes /tmp/x/help:/tmp/x/data:/usr/bin:/bin.
    EXPECT_EQ(std::string(std::getenv("PATH")), home.path() + "/help:" + home.path() + "/data:/usr/bin:/bin");
    EXPECT_EQ(std::string(std::getenv("HELP")), home.path() + "/help;" + home.path() + "/data;");
}

// Each case leaves a record of a stopped run and starts again. A release, or a package update with
// a list file, is posted again; a package update with an empty list line and a change file only
// bring the message to run them again.
TEST_F(StartupTest, AStoppedInstallationIsReportedAndCarriedOnWhereTheModeCan)
{
    struct Case {
        // The lines after the fixed first line of Libraxis.run: the kind of installation, the path
        // it worked from, preliminary or final, and the time that the message must quote.
        const char* record;
        std::vector<std::string> arguments;
        std::deque<unsigned long> posted;
        TextId message;
        bool resuming; // file commands then recognise what the stopped run did
    } cases[] = {
        {"release\n/media/cd/r1.lif\nfinal\n2026-12-01 10:00:00\n", {"N"}, {installReleaseCommand}, TextId::InterruptedInstallationCarriedOn, true},
        {"release\n/media/cd/r1.lif\nfinal\n2026-12-01 10:00:00\n", {"U"}, {installReleaseCommand}, TextId::InterruptedInstallationCarriedOn, true},
        {"packages\n/tmp/list.txt\npreliminary\n2026-12-01 10:00:00\n", {"U"}, {packageUpdateCommand}, TextId::InterruptedInstallationCarriedOn, true},
        {"packages\n\npreliminary\n2026-12-01 10:00:00\n", {"U"}, {}, TextId::InterruptedInstallationToRunAgain, false},
        {"changefile\n/x/a.lif\nfinal\n2026-12-01 10:00:00\n", {"U"}, {}, TextId::InterruptedInstallationToRunAgain, false},
    };
    for (const Case& c : cases) {
        // These hide the fixture's ui and app, so that messages and posted commands start empty in
        // each case. The window is shared because nothing here checks it.
        ScriptedUserInterface ui;
        Application app{ui};
        test::writeFile(home / "data/Libraxis.run", std::string("libraxis installation in progress 1\n") + c.record);
        runStartup(app, window, home / "bin/libraxis", c.arguments);
        EXPECT_EQ(app.postedCommands(), c.posted) << c.record;
        ASSERT_FALSE(ui.messages.empty()) << c.record;
        EXPECT_EQ(ui.messages.front().text.find("2026-12-01 10:00:00") != std::string::npos, true) << c.record;
        // Compares only the fixed text behind the last %s2 placeholder, since the part before it
        // holds inserted values. Adding 3 skips the placeholder itself: from "at %s2. Done" the
        // ending is ". Done".
        const std::string ending = text(c.message).substr(text(c.message).rfind("%s2") + 3);
        EXPECT_TRUE(ui.messages.front().text.ends_with(ending)) << c.record;
        EXPECT_EQ(app.interruptedInstallation().has_value(), c.resuming) << c.record;
    }
}

TEST_F(StartupTest, PackageRunTakesItsListAndPassword)
{
    EXPECT_EQ(start({"P", "/tmp/list.txt"}), StartupOutcome::UpdatePackages);
    EXPECT_EQ(app.packageUpdateListFile(), "/tmp/list.txt");
    EXPECT_EQ(app.access().installPassword(), "");
    EXPECT_EQ(app.postedCommands(), (std::deque<unsigned long>{packageUpdateCommand}));
}

TEST_F(StartupTest, PackageWithoutListWarnsAndStartsInUserMode)
{
    // The word package without a list is not carried out as a package update: start-up warns,
    // posts nothing and goes on as an ordinary user run with a visible window.
    EXPECT_EQ(start({"package"}), StartupOutcome::Interactive);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front().text, "Incorrect number of parameters for package update");
    EXPECT_EQ(app.access().mode(), Mode::user);
    EXPECT_TRUE(app.packageUpdateListFile().empty());
    EXPECT_TRUE(app.postedCommands().empty());
    EXPECT_EQ(window.shown, true);
    EXPECT_TRUE(window.initialState);
}

TEST_F(StartupTest, UnknownLetterKeepsTheSettingsFileMode)
{
    test::writeFile(home / "bin/libraxis.ini", "Version 9\nMODE=Lite\n[Categories]\n");
    // The argument selects no mode, so MODE from the settings file decides; the help text attached
    // to the window follows the same mode.
    EXPECT_EQ(start({"/a"}), StartupOutcome::Interactive);
    EXPECT_EQ(app.access().mode(), Mode::lite);
    EXPECT_EQ(window.help, TextId::HelpLibraryLite);
}

TEST_F(StartupTest, GuardedModeAsksForItsPasswordAndEndsWhenCancelled)
{
    ui.passwordAnswers = {std::string("wrong"), std::string("secret")};
    EXPECT_EQ(start({"admin"}), StartupOutcome::Interactive);
    EXPECT_EQ(app.access().mode(), Mode::admin);
    EXPECT_EQ(ui.messageIds(), (std::vector<TextId>{TextId::WrongPassword}));
    EXPECT_EQ(window.splash, replaceCompanyMacro(text(TextId::SplashAdmin)));

    // No password is queued for this user interface, so the request of mode S counts as cancelled
    // and the run ends instead of falling back to user mode.
    ScriptedUserInterface cancelling;
    Application other(cancelling);
    RecordingWindow otherWindow;
    EXPECT_EQ(runStartup(other, otherWindow, home / "bin/libraxis", {"S"}), StartupOutcome::End);
}

TEST_F(StartupTest, SplashTextFromTheSettingsFileReplacesTheModeText)
{
    // The dot after a macro name belongs to the macro, which is why the expected text has none
    // after the company name.
    test::writeFile(home / "bin/libraxis.ini", "Version 9\nINIT=Docs by $+VENDOR. for $+COMPANY.\n[Categories]\n");
    ui.passwordAnswers = {std::string("secret")};
    start({"Service"});
    EXPECT_EQ(window.splash, "Docs by " + std::string(VENDORNAME()) + " for " + std::string(COMPANYNAME()));
    EXPECT_EQ(window.splashBitmap, home.path() + "/bin/splash.bmp") << "the stored path as a real path";
    EXPECT_EQ(window.splashSeconds, 7);
}

TEST_F(StartupTest, MissingPasswordValueResetsAllAndStartsInUserMode)
{
    // One missing value of the five is enough: start-up reports the reset, asks for no password
    // and drops from the requested M to user mode.
    registry.store().deleteValue(RegistryRoot::LocalMachine, programRegistryKey(), text(TextId::RegistryValueInternalPassword));
    EXPECT_EQ(start({"M"}), StartupOutcome::Interactive);
    EXPECT_EQ(app.access().mode(), Mode::user);
    EXPECT_EQ(ui.passwordRequests, 0u);
    EXPECT_EQ(ui.messageIds().front(), TextId::PasswordsReset);
    EXPECT_EQ(window.help, TextId::HelpLibraryUser);
}

TEST_F(StartupTest, MissingPasswordsDoNotTurnAnUnattendedRunInteractive)
{
    registry.store().deleteValue(RegistryRoot::LocalMachine, programRegistryKey(), text(TextId::RegistryValueMaintPassword));
    EXPECT_EQ(start({"N"}), StartupOutcome::InstallRelease);
    EXPECT_EQ(app.access().mode(), Mode::unattended);
}

TEST_F(StartupTest, CdLabelRunRecordsTheLabelAndEnds)
{
    {
        VidFile vid;
        vid.addDistribution("REL1", "", "2026-12-01", "$+CD1.", "/media/cd", "", "SITE", "OK");
        ASSERT_EQ(vid.write(home / "data/Libraxis.vid"), NoError);
    }
    test::writeFile(home / "data/Libraxis.cid", "DISC-4711\r\nsecond line\n");
    EXPECT_EQ(start({"C"}), StartupOutcome::End);
    EXPECT_FALSE(std::ifstream(home / "data/Libraxis.cid").good()) << "the label file is used once";
    EXPECT_NE(test::readFile(home / "data/Libraxis.vid").find("DISC-4711"), std::string::npos);
    EXPECT_TRUE(app.postedCommands().empty());

    // Without a label file the run ends at once and changes nothing.
    const std::string before = test::readFile(home / "data/Libraxis.vid");
    ScriptedUserInterface quiet;
    Application again(quiet);
    RecordingWindow noWindow;
    EXPECT_EQ(runStartup(again, noWindow, home / "bin/libraxis", {"c", "pw"}), StartupOutcome::End);
    EXPECT_EQ(test::readFile(home / "data/Libraxis.vid"), before);
}

// A CD-label run ends in start-up; it keeps the registry settings it read, as
// every other run does at its end, but never writes defaults it did not read.
TEST_F(StartupTest, CdLabelRunSavesTheRegistrySettingsOnlyAfterReadingThem)
{
    const std::string key = programRegistryKey();
    // Gives no value when the registry has none, so a missing entry differs from one stored as an
    // empty string.
    const auto stored = [&](TextId name) {
        std::string value;
        return registry.store().getString(RegistryRoot::LocalMachine, key, text(name), value)
                   ? std::optional<std::string>(value)
                   : std::nullopt;
    };
    registry.store().setString(RegistryRoot::LocalMachine, key, text(TextId::RegistryValueUpdateLogPath), "/old/ABC0100.log");

    // A run that stopped before it read the settings writes nothing.
    {
        ScriptedUserInterface quiet;
        Application early(quiet);
        early.setRecordCDLabel(true);
        EXPECT_FALSE(early.specialStartupProcessing(Mode::unattended));
        EXPECT_EQ(stored(TextId::RegistryValueAppBasePath), std::nullopt); // the application base path
    }

    EXPECT_EQ(start({"C"}), StartupOutcome::End);
    EXPECT_EQ(stored(TextId::RegistryValueAppBasePath), app.paths().getAppBasePath());
    EXPECT_EQ(stored(TextId::RegistryValueViewerCommand), "/usr/bin/iview");
    EXPECT_EQ(stored(TextId::RegistryValueUpdateLogPath), "/old/ABC0100.log"); // what it read is kept as it was
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StartupTest, IncompleteInstallationIsReportedInInteractiveModes)
{
    {
        VidFile vid;
        vid.addDistribution("REL1", "", "2026-12-01", "$+CD1.", "/media/cd", "", "SITE", text(TextId::InstallationNotComplete));
        ASSERT_EQ(vid.write(home / "data/Libraxis.vid"), NoError);
    }
    EXPECT_EQ(start({"U"}), StartupOutcome::Interactive);
    EXPECT_EQ(ui.messageIds(), (std::vector<TextId>{TextId::InstallationNotComplete}));
}

TEST_F(StartupTest, MissingSettingsFileIsShownAndStartContinues)
{
    std::remove((home / "bin/libraxis.ini").c_str());
    EXPECT_EQ(start({"N"}), StartupOutcome::InstallRelease);
    EXPECT_EQ(ui.messageIds(), (std::vector<TextId>{TextId::SettingsFileMissing}));
    EXPECT_EQ(app.library().getTotalBookshelfCount(), 0u);
}

TEST_F(StartupTest, LiteModeUsesTheInstallationDataOfTheCd)
{
    test::writeFile(home / "bin/libraxis.ini", "Version 9\nWELCOME=welcome.pdf\nMODE=lite\n[Categories]\n");
    // The second line gives the mode that is stored in the settings and the sixth the encrypted
    // password the user must enter. The other lines only hold their places.
    test::writeFile(home / "bin/install.dat", "line 1\r\ndistributor\r\n3\r\n4\r\n5\r\n" + Encrypt("cd-pass") + "\r\n");
    std::vector<std::string> opened;
    // The opener refers to the local list, so it may be called only while this test runs; app
    // itself outlives the list.
    app.setWelcomeFileOpener([&opened](const std::string& file) { opened.push_back(file); });
    ui.passwordAnswers = {std::string("cd-pass")};
    ui.liteStartupAnswers = {true};
    EXPECT_EQ(start({"L"}), StartupOutcome::Interactive);
    EXPECT_EQ(app.access().mode(), Mode::lite);
    EXPECT_EQ(app.settings().settingsMode, Mode::distributor) << "the CD raises the stored mode";
    EXPECT_EQ(opened, (std::vector<std::string>{"welcome.pdf"}));
    EXPECT_EQ(app.registry().liteWelcomeDone, 1);

    // A wrong CD password ends the run.
    ScriptedUserInterface cancelling;
    // No password answer is queued for this run, while install.dat is still there, so the request
    // fails and start-up ends.
    Application other(cancelling);
    RecordingWindow otherWindow;
    EXPECT_EQ(runStartup(other, otherWindow, home / "bin/libraxis", {"L"}), StartupOutcome::End);
}

} // namespace
} // namespace libraxis
