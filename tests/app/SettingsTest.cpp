/*
 * Checks how a run gets its settings from the settings file, the registry, the environment and the
 * command line. The settings file tests feed whole texts to read, then look at the fields or at
 * the text that write gives back. The registry tests save and restore through a scoped registry,
 * so what one RegistrySettings object saves is what a later one finds, while the drive and base
 * directories travel in a separate InstallationPaths object. An inner scoped registry or variable
 * takes over from the one outside it, so the place of its declaration matters.
 */
#include <gtest/gtest.h>

#include "app/AccessControl.h"
#include "port/InstallationPaths.h"
#include "app/PdfSearchIndexes.h"
#include "app/RegistryKey.h"
#include "app/RegistrySettings.h"
#include "support/ScriptedUserInterface.h"
#include "app/SettingsFile.h"
#include "app/Startup.h"
#include "common/ResourceTexts.h"
#include "support/TestSupport.h"

namespace libraxis {
namespace {

using platform::RegistryRoot;

struct ReadResult {
    ErrorCodes code;
    Mode mode;
};

class SettingsFileTest : public ::testing::Test {
protected:
    // Reads into the fixture's settings and library, so that what a text leaves behind can be
    // checked after the call. The mode starts as admin, so a result of admin can also mean that
    // the text set no mode.
    ReadResult read(const std::string& text)
    {
        Mode mode = Mode::admin; // what the caller had before
        const ErrorCodes code = settings.read(text, mode, library);
        return {code, mode};
    }
    SettingsFile settings;
    BookshelfManager library;
};

TEST_F(SettingsFileTest, HeaderLinesAndLibrarySection)
{
    // The three index lines differ in the case of their key: SEARCH= and Search= each add an
    // index, search= adds none. INIT holds a second equals sign to show where its value starts.
    const std::string text =
        "Version 9\n"
        "WELCOME=$+HOME.\\welcome.pdf\n"
        "INIT=Welcome = hello\n"
        "MODE=Maintenance\n"
        "SEARCH=$+HOME.\\idx\\docs.pdx|Docs|T|\n"
        "search=x|lower case is not an index|T|\n"
        "Search=$+CD.\\idx\\cd.pdx|CD index|f|\n"
        "Unknown line\n"
        "[Categories]\n"
        "1\t16\tManuals|User manuals|0 0 255|\n"
        "[Shelf:Desc]\nshelf.lbs\n\n1\tactive\nD\t0\tc:\\lib\\\n\n";
    const auto [code, mode] = read(text);
    ASSERT_EQ(code, NoError);
    EXPECT_EQ(mode, Mode::maint);
    EXPECT_EQ(settings.settingsMode, Mode::maint);
    EXPECT_EQ(settings.welcomeFile, "$+HOME.\\welcome.pdf");
    EXPECT_EQ(settings.initText, "Welcome = hello") << "the value is everything after the first '='";
    ASSERT_EQ(settings.searchIndexes.size(), 2u);
    // The flag letter at the end of an index line becomes a number: T gives 1 and the small f of
    // the second index gives 0.
    EXPECT_EQ(settings.searchIndexes[0]->enabled, 1);
    EXPECT_EQ(settings.searchIndexes[1]->name, "CD index");
    EXPECT_EQ(settings.searchIndexes[1]->enabled, 0);
    EXPECT_EQ(library.getTotalBookshelfCount(), 1u);
    // Writing gives the normal form, not a copy of the input: the unknown line and the search=
    // line are gone, Search= has become SEARCH= and f has become F. The macros $+HOME. and $+CD.
    // go back unreplaced. The MODE text is the one handed to write.
    EXPECT_EQ(settings.write(library, "Maintenance"),
              "Version 9\nWELCOME=$+HOME.\\welcome.pdf\nINIT=Welcome = hello\nMODE=Maintenance\n"
              "SEARCH=$+HOME.\\idx\\docs.pdx|Docs|T|\nSEARCH=$+CD.\\idx\\cd.pdx|CD index|F|\n[Categories]\n"
              "1\t16\tManuals|User manuals|0 0 255|\n[Shelf:Desc]\nshelf.lbs\n\n1\tactive\nD\t0\tc:\\lib\\\n\n");
}

TEST_F(SettingsFileTest, VersionLineAndModeLine)
{
    // Versions 5 and 9 are accepted, 4 is too old and 10 too new. A first line that is not the
    // word Version with a number, such as Versions 9 or Version alone, is a signature error
    // instead. After each of these errors the mode stays admin, even where the text goes on with
    // MODE=lite.
    const struct {
        const char* text;
        ErrorCodes code;
        Mode mode;
    } cases[] = {
        {"Version 9\nMODE\n[Categories]\n", NoError, Mode::user},           // no "=": user
        {"version 5\r\nmode=lite\r\n[Categories]\r\n", NoError, Mode::lite},  // CRLF, any case
        {"VERSION 9\n[Categories]\n", NoError, Mode::admin},                  // no MODE: unchanged
        {"Version 4\nMODE=lite\n[Categories]\n", OldVersionError, Mode::admin}, // nothing read
        {"Version 10\nMODE=lite\n", IniVersionError, Mode::admin},
        {"Versions 9\n", IniSignatureError, Mode::admin},
        {"[Categories]\n", IniSignatureError, Mode::admin},
        {"", IniSignatureError, Mode::admin},
        {"Version\n", IniSignatureError, Mode::admin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsFile fresh;
        BookshelfManager lib;
        Mode mode = Mode::admin;
        EXPECT_EQ(fresh.read(c.text, mode, lib), c.code);
        EXPECT_EQ(mode, c.mode);
    }
}

TEST_F(SettingsFileTest, OverLongHeaderLineDoesNotHideTheLibrary)
{
    const std::string text = "Version 9\nINIT=" + std::string(400, 'x') + "\nMODE=admin\n[Categories]\n"
                             "[Shelf:]\ns.lbs\n\n1\tactive\n\n";
    const auto [code, mode] = read(text);
    EXPECT_EQ(code, NoError);
    // A header line is kept to 259 characters, 5 of which are INIT=, so 254 of the 400 letters
    // stay. The rest of the line must be dropped up to its end, or it would be taken for a line of
    // its own.
    EXPECT_EQ(settings.initText.size(), 259u - 5u);
    EXPECT_EQ(mode, Mode::admin);
    EXPECT_EQ(library.getTotalBookshelfCount(), 1u);
}

TEST_F(SettingsFileTest, LineEndsOfEveryKindReadAlike)
{
    const std::string lf =
        "Version 9\nWELCOME=w.pdf\nSEARCH=i.pdx|Docs|T|\n[Categories]\n1\t16\tManuals|All|0 0 255|\n"
        "[Manuals:All]\nm.lbs\nm.bmp\n3\tactive\nD\t0\tbooks\\\n\n[Tools:]\nt.lbs\n\n4\tactive\n\n";
    // Turns each \n of the text into the given line end and copies the other characters, so the
    // variants differ from lf in nothing else.
    auto withLineEnd = [&lf](const std::string& end) {
        std::string text;
        for (const char c : lf)
            text += c == '\n' ? end : std::string(1, c);
        return text;
    };
    ASSERT_EQ(read(lf).code, NoError);
    // The text written after the LF reading is the yardstick: comparing whole written texts covers
    // the header and the library at once.
    const std::string expected = settings.write(library, "");
    // CR alone: files of old Macintosh tools.
    for (const std::string end : {"\r\n", "\r\r\n", "\r"}) {
        // PrintToString shows the control characters as escapes; a bare CR would garble the trace.
        SCOPED_TRACE(testing::PrintToString(end));
        SettingsFile other;
        BookshelfManager otherLibrary;
        Mode mode = Mode::user;
        EXPECT_EQ(other.read(withLineEnd(end), mode, otherLibrary), NoError);
        // Asked besides the return code because read gives NoError for a library with a damaged
        // line too; a shelf lost to a misread line end would otherwise show only in the text.
        EXPECT_FALSE(other.damage.isDamaged());
        EXPECT_EQ(other.write(otherLibrary, ""), expected);
    }
}

TEST_F(SettingsFileTest, ADamagedLibraryLineIsFoundByItsLineInTheWholeFile)
{
    // The D line has spaces where tabs belong, which damages shelf A. The reading as a whole still
    // gives NoError, so a caller learns of the damage only from settings.damage.
    EXPECT_EQ(read("Version 9\nMODE=x\n[Categories]\n[A:]\na.lbs\n\n1\tactive\nD 0 books\\\n\n"
                   "[B:]\nb.lbs\n\n2\tactive\n\n")
                  .code,
              NoError);
    EXPECT_EQ(settings.damage.line, 8u);
    EXPECT_EQ(settings.damage.what, TextId::DamagedContainerLine);
    EXPECT_EQ(library.getTotalBookshelfCount(), 1u);
}

TEST_F(SettingsFileTest, ModeTextsWrittenReadBack)
{
    // The values 0 to 8 are the modes that have a text of their own; 9 is the first beyond them
    // and gets the text for an unknown mode. A mode added to the enumeration needs this bound
    // raised.
    for (unsigned value = 0; value <= 8; ++value) {
        const Mode written = static_cast<Mode>(value);
        SettingsFile out;
        out.modeSet = 1;
        out.settingsMode = written;
        BookshelfManager lib;
        const std::string text = out.write(lib, AccessControl::getModeAsString(written));
        SettingsFile in;
        // Starts as admin, so for the other modes a match can come only from the MODE line just
        // written.
        Mode mode = Mode::admin;
        ASSERT_EQ(in.read(text, mode, lib), NoError);
        EXPECT_EQ(mode, written) << value;
    }
    EXPECT_EQ(AccessControl::getModeAsString(static_cast<Mode>(9)), libraxis::text(TextId::ModeUnknown));
}

TEST(InstallationPathsTest, BaseDirectoryFromTheProgramPath)
{
    // Taken out of the environment first, since a LIBRAXIS_HOME of the machine running the tests
    // would win over the program path.
    test::ScopedEnv home("LIBRAXIS_HOME", std::nullopt);
    // The base is what remains after the program's name and the directory holding it are taken
    // off, with either kind of slash and with a doubled slash counting as one. When no directory
    // remains above that, as for X:\prog.exe or a bare name, the base is the current directory.
    const struct {
        const char* program;
        const char* base;
    } cases[] = {
        {"/opt/libraxis/bin/libraxis", "/opt/libraxis"},
        {"/opt/libraxis/bin//libraxis", "/opt/libraxis"},
        {"C:\\X\\bin\\prog.exe", "C:\\X"},
        {"X:\\prog.exe", "."},
        {"/libraxis", "."},
        {"libraxis", "."},
        {"", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        InstallationPaths paths;
        paths.setDefaultPaths(c.program);
        EXPECT_EQ(paths.getAppBasePath(), c.base);
        EXPECT_EQ(paths.getLocalBasePath(), c.base);
        EXPECT_FALSE(paths.homeFromEnvironment());
    }
    InstallationPaths paths;
    paths.setDefaultPaths("/opt/lx/bin/libraxis");
    // Paths inside the program are joined with backslashes whatever the base looks like, so they
    // need nativePath before they go to the file system.
    EXPECT_EQ(paths.getBinPath(), "/opt/lx\\bin\\");
    EXPECT_EQ(paths.nativePath(paths.getBinPath()), "/opt/lx/bin/");
    paths.setLocalBasePath("/home/u/lx");
    EXPECT_EQ(paths.getNotesPath(), "/home/u/lx\\notes\\");
    // $+HOME. is replaced together with its closing dot, and by the application's base, not by the
    // local one set two steps above. The macro's name is matched by case, so $+home. stays as it
    // is.
    EXPECT_EQ(paths.replaceMacros("$+HOME.\\data\\$+home."), "/opt/lx\\data\\$+home.");

    test::ScopedEnv override("LIBRAXIS_HOME", std::string("/srv/lx2"));
    // The same program path is given again, now with the variable set: the base comes from the
    // variable and the object remembers that it did.
    paths.setDefaultPaths("/opt/lx/bin/libraxis");
    EXPECT_EQ(paths.getAppBasePath(), "/srv/lx2");
    EXPECT_TRUE(paths.homeFromEnvironment());
}

class RegistrySettingsTest : public ::testing::Test {
protected:
    // Runs after the members are built, so LIBRAXIS_HOME is already cleared and the base is
    // /opt/lx.
    void SetUp() override { paths.setDefaultPaths("/opt/lx/bin/libraxis"); }
    // Stores a value under its resource name in the program's key, or in a subkey when sub is
    // given, as lite mode has one for each CD label. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void setString(TextId id, const std::string& value, const std::string& sub = {})
    {
        const std::string key = programRegistryKey() + (sub.empty() ? "" : "\\" + sub);
        ASSERT_TRUE(registry.store().setString(RegistryRoot::LocalMachine, key, libraxis::text(id), value));
    }
    void setDword(TextId id, std::uint32_t value, const std::string& sub = {})
    {
        const std::string key = programRegistryKey() + (sub.empty() ? "" : "\\" + sub);
        ASSERT_TRUE(registry.store().setDword(RegistryRoot::LocalMachine, key, libraxis::text(id), value));
    }
    // The scoped members stand before paths and settings, so they are in force before those are
    // built and outlast them on the way down.
    test::ScopedRegistry registry;
    test::FakeMountTable mounts;
    test::ScopedEnv home{"LIBRAXIS_HOME", std::nullopt};
    test::ScopedEnv cd{"LIBRAXIS_CDROM", std::nullopt};
    InstallationPaths paths;
    ScriptedUserInterface ui;
    RegistrySettings settings;
};

// A desktop that names no application for any file type.
class BareDesktop {
public:
    BareDesktop()
        : configHome_("XDG_CONFIG_HOME", dir_ / "config"), configDirs_("XDG_CONFIG_DIRS", dir_ / "etc"),
          dataHome_("XDG_DATA_HOME", dir_ / "data"), dataDirs_("XDG_DATA_DIRS", dir_ / "share")
    {
    }

private:
    // Must stay the first member: members are built in the order of declaration, and the variables
    // below take their directories from it.
    test::TempDir dir_;
    test::ScopedEnv configHome_, configDirs_, dataHome_, dataDirs_;
};

TEST_F(RegistrySettingsTest, AFirstStartTakesTheDefaultsWithoutAWord)
{
    BareDesktop desktop;
    // The iso9660 entry is the one expected as the CD-ROM drive; the ext4 root must be passed
    // over.
    mounts.list = {{"/", "ext4", ""}, {"/media/cd", "iso9660", "DOCS"}};
    // The return value 0 says that stored values were missing, which on a first start is no reason
    // for a message.
    EXPECT_EQ(settings.restoreSettings(Mode::service, paths, ui), 0);
    EXPECT_TRUE(ui.messages.empty());
    // This default, filled in by a restore that finds no viewer, is spelled with a capital I. An
    // object whose viewer was not set holds .\iview.exe instead, as the tests of saving and of
    // lite mode show.
    EXPECT_EQ(settings.ipfViewerCommand, ".\\Iview.exe");
    EXPECT_EQ(paths.getAppBasePath(), "/opt/lx");
    EXPECT_EQ(paths.getCDRomDrive(), "/media/cd");
    EXPECT_EQ(settings.accessFilterView, 5) << "the access filter defaults to 5 above lite mode";
    RegistrySettings admin;
    admin.restoreSettings(Mode::admin, paths, ui);
    EXPECT_EQ(admin.accessFilterView, 1) << "administrators (below lite) have no access filter";
    EXPECT_EQ(settings.viewSetting, 1);
}

TEST_F(RegistrySettingsTest, ValuesLostLaterAreSaid)
{
    BareDesktop desktop;
    // One stored value is enough to show that an earlier start took place, so from then on a
    // missing one is reported. The viewer's message comes before those of the paths, and each
    // missing base path gives its own, so losing both gives the same message twice.
    const struct {
        const char* name;
        std::vector<TextId> present;
        std::vector<TextId> messages;
    } cases[] = {
        {"viewer command lost", {TextId::RegistryValueAppBasePath, TextId::RegistryValueLocalBasePath}, {TextId::NoViewerForIpfBooks}},
        {"base paths lost", {TextId::RegistryValueViewerCommand}, {TextId::LibraryDirectoriesNotSet, TextId::LibraryDirectoriesNotSet}},
        {"local base path and viewer lost", {TextId::RegistryValueAppBasePath}, {TextId::NoViewerForIpfBooks, TextId::LibraryDirectoriesNotSet}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry for each case, or the values stored for one case would count as present
        // in the next. It hides the fixture's registry, as ui and settings below hide theirs;
        // paths is still the fixture's.
        test::ScopedRegistry registry;
        for (TextId id : c.present)
            ASSERT_TRUE(registry.store().setString(RegistryRoot::LocalMachine, programRegistryKey(), libraxis::text(id),
                                                   id == TextId::RegistryValueViewerCommand ? "/usr/bin/iview" : "/opt/lx"));
        ScriptedUserInterface ui;
        RegistrySettings settings;
        EXPECT_EQ(settings.restoreSettings(Mode::user, paths, ui), 0);
        EXPECT_EQ(ui.messageIds(), c.messages);
    }
    // The warning says what to do and names no path of another system.
    EXPECT_EQ(libraxis::text(TextId::NoViewerForIpfBooks).find('\\'), std::string::npos);
    EXPECT_NE(libraxis::text(TextId::NoViewerForIpfBooks).find("IPFViewerCommand"), std::string::npos);
}

TEST_F(RegistrySettingsTest, TheViewerNamedForIpfBooksServesWithoutAWarning)
{
    BareDesktop desktop;
    setString(TextId::RegistryValueAppBasePath, "/opt/lx");
    setString(TextId::RegistryValueLocalBasePath, "/opt/lx");
    // The viewer is looked up in two steps: the default value of .inf names the class LxInfBook,
    // and that class's open command names the program.
    ASSERT_TRUE(registry.store().setString(RegistryRoot::ClassesRoot, ".inf", "", "LxInfBook"));
    ASSERT_TRUE(registry.store().setString(RegistryRoot::ClassesRoot, "LxInfBook\\shell\\open\\command", "",
                                           "/usr/bin/inf-reader %1"));
    EXPECT_EQ(settings.restoreSettings(Mode::user, paths, ui), 0) << "the value itself is still missing";
    EXPECT_TRUE(ui.messages.empty());
    // Only the program is kept; the %1 that stands for the file is cut off.
    EXPECT_EQ(settings.ipfViewerCommand, "/usr/bin/inf-reader");
}

TEST_F(RegistrySettingsTest, SavedValuesRestoreAndEmptyOnesKeepEarlierValues)
{
    paths.setCDRomDrive("/media/cd");
    paths.setLocalBasePath("/home/u/lx");
    settings.ipfViewerCommand = "/usr/bin/iview";
    settings.updateLogPath = "/opt/lx/data/update.log";
    settings.viewSetting = 3;
    settings.accessFilterView = 7;
    settings.navigationSetting = 2;
    const StoredPasswords passwords{"m", "s", "a", "d", "i"};
    // Saved in service mode, which lies above lite, so the access filter 7 is written here.
    ASSERT_TRUE(settings.saveSettings(Mode::service, paths, passwords, ui));

    // An empty update log path leaves the stored one alone.
    RegistrySettings second;
    second.updateLogPath = "";
    // This save replaces the view setting 3 and the viewer command by the defaults of a new
    // object, but leaves the access filter and the update log path of the first save in place.
    ASSERT_TRUE(second.saveSettings(Mode::user, paths, passwords, ui));

    InstallationPaths restoredPaths;
    // A base different from the saved one, so that /opt/lx below can come only from the registry.
    restoredPaths.setDefaultPaths("/elsewhere/bin/libraxis");
    RegistrySettings restored;
    // All the values looked for were found, hence 1 and no message.
    EXPECT_EQ(restored.restoreSettings(Mode::service, restoredPaths, ui), 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(restored.ipfViewerCommand, ".\\iview.exe") << "the second save wrote its own default";
    EXPECT_EQ(restored.updateLogPath, "/opt/lx/data/update.log");
    EXPECT_EQ(restoredPaths.getAppBasePath(), "/opt/lx");
    EXPECT_EQ(restoredPaths.getLocalBasePath(), "/home/u/lx");
    EXPECT_EQ(restoredPaths.getCDRomDrive(), "/media/cd");
    EXPECT_EQ(restored.viewSetting, 1);
    EXPECT_EQ(restored.accessFilterView, 7) << "written only above lite mode: the user-mode save kept it";
    std::string stored;
    ASSERT_TRUE(registry.store().getString(RegistryRoot::LocalMachine, programRegistryKey(), libraxis::text(TextId::RegistryValueAdminPassword), stored));
    EXPECT_EQ(stored, "a");
}

TEST_F(RegistrySettingsTest, HomeFromTheEnvironmentKeepsItsPaths)
{
    setString(TextId::RegistryValueAppBasePath, "/registry/base");
    setString(TextId::RegistryValueLocalBasePath, "/registry/local");
    test::ScopedEnv override("LIBRAXIS_HOME", std::string("/srv/lx2"));
    // Called again because SetUp set the paths before the variable existed.
    paths.setDefaultPaths("/opt/lx/bin/libraxis");
    settings.restoreSettings(Mode::user, paths, ui);
    EXPECT_EQ(paths.getAppBasePath(), "/srv/lx2");
    // Only the viewer is missing: the base paths are in the registry, though the ones from the
    // environment are used.
    EXPECT_EQ(ui.messageIds(), (std::vector<TextId>{TextId::NoViewerForIpfBooks}));
}

// LIBRAXIS_CDROM stands for the CD-ROM drive in the run that is given it: a
// drive the registry keeps (written by an earlier run, or chosen in the
// window) does not win over it, and it is not saved in the stored drive's place.
TEST_F(RegistrySettingsTest, TheCdRomDirectoryOfTheEnvironmentWinsOverTheStoredDriveAndIsNotSaved)
{
    mounts.list = {{"/", "ext4", ""}, {"/media/cd", "iso9660", "DOCS"}};
    setString(TextId::RegistryValueViewerCommand, "/usr/bin/iview");
    setString(TextId::RegistryValueAppBasePath, "/opt/lx");
    setString(TextId::RegistryValueLocalBasePath, "/opt/lx");
    setString(TextId::RegistryValueCdDrive, "/srv/first-medium");
    const StoredPasswords passwords;
    auto storedDrive = [this] {
        std::string value;
        EXPECT_TRUE(registry.store().getString(RegistryRoot::LocalMachine, programRegistryKey(), libraxis::text(TextId::RegistryValueCdDrive), value));
        return value;
    };
    {
        test::ScopedEnv medium("LIBRAXIS_CDROM", std::string("/srv/second-medium/"));
        InstallationPaths fresh;
        fresh.setDefaultPaths("/opt/lx/bin/libraxis");
        // The trailing slash of the variable is dropped, and the drive is known from
        // setDefaultPaths alone.
        EXPECT_EQ(fresh.getCDRomDrive(), "/srv/second-medium") << "before the registry is read, as lxstool runs";
        ASSERT_EQ(settings.restoreSettings(Mode::user, paths, ui), 1);
        EXPECT_EQ(paths.getCDRomDrive(), "/srv/second-medium");
        ASSERT_TRUE(settings.saveSettings(Mode::user, paths, passwords, ui));
        // The drive in use is the variable's, so a plain save must leave the stored one for the
        // runs that come without it.
        EXPECT_EQ(storedDrive(), "/srv/first-medium");

        // A drive chosen in the window during such a run is the stored drive from then on.
        paths.setCDRomDrive("/media/usb");
        ASSERT_TRUE(settings.saveSettings(Mode::user, paths, passwords, ui));
        EXPECT_EQ(storedDrive(), "/media/usb");
    }
    // Clears the drive chosen above, so that the next check sees what the restore brings. The
    // variable's block has ended by now.
    paths.setCDRomDrive("");
    RegistrySettings later;
    ASSERT_EQ(later.restoreSettings(Mode::user, paths, ui), 1);
    EXPECT_EQ(paths.getCDRomDrive(), "/media/usb") << "without the variable the stored drive is the drive";

    // A first start given the variable keeps the system's drive for the runs without it.
    test::ScopedRegistry empty;
    test::ScopedEnv medium("LIBRAXIS_CDROM", std::string("/srv/second-medium"));
    RegistrySettings first;
    first.restoreSettings(Mode::user, paths, ui);
    EXPECT_EQ(paths.getCDRomDrive(), "/srv/second-medium");
    ASSERT_TRUE(first.saveSettings(Mode::user, paths, passwords, ui));
    std::string value;
    EXPECT_TRUE(empty.store().getString(RegistryRoot::LocalMachine, programRegistryKey(), libraxis::text(TextId::RegistryValueCdDrive), value));
    // The drive stored is the iso9660 mount of the list above, not the variable's directory that
    // the run itself used.
    EXPECT_EQ(value, "/media/cd");
}

TEST_F(RegistrySettingsTest, LiteModeReadsValuesPerCdVolume)
{
    test::TempDir cdDir;
    test::ScopedEnv cdrom("LIBRAXIS_CDROM", cdDir.path());
    test::ScopedEnv label("LIBRAXIS_CDROM_LABEL", std::string("DOCS_2026"));
    // The view setting is read from the program's own key, while the two welcome values lie in a
    // subkey named after the CD's label, so each CD keeps its own.
    setDword(TextId::RegistryValueView, 4);
    setDword(TextId::RegistryValueLiteWelcomeDone, 1, "DOCS_2026");
    setDword(TextId::RegistryValueLiteWelcomeState, 9, "DOCS_2026");
    setString(TextId::RegistryValueViewerCommand, "must not be read in lite mode");
    paths.setAppBasePath(cdDir.path());
    EXPECT_EQ(settings.restoreSettings(Mode::lite, paths, ui), 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(settings.viewSetting, 4);
    EXPECT_EQ(settings.ipfViewerCommand, ".\\iview.exe");
    EXPECT_EQ(paths.getCDRomDrive(), cdDir.path());
    EXPECT_EQ(settings.cdVolumeName, "DOCS_2026");
    EXPECT_EQ(settings.liteWelcomeDone, 1);
    EXPECT_EQ(settings.liteWelcomeState, 9);

    settings.liteWelcomeDone = 0;
    ASSERT_TRUE(settings.saveLiteSettings());
    // Starts as 7, a value nobody stores, so the 0 below must have been read from the registry.
    std::uint32_t done = 7;
    ASSERT_TRUE(registry.store().getDword(RegistryRoot::LocalMachine, programRegistryKey() + "\\DOCS_2026",
                                          libraxis::text(TextId::RegistryValueLiteWelcomeDone), done));
    EXPECT_EQ(done, 0u);

    // A CD without a label is kept under BlankCD.
    test::ScopedEnv blank("LIBRAXIS_CDROM_LABEL", std::string());
    RegistrySettings unlabelled;
    unlabelled.restoreSettings(Mode::lite, paths, ui);
    EXPECT_EQ(unlabelled.cdVolumeName, "BlankCD");
}

TEST(PdfSearchIndexes, ViewerEntriesFollowTheLibraryIndexes)
{
    test::ScopedRegistry registry;
    auto& store = registry.store();
    const std::string indexes = "Software\\Adobe\\Acrobat\\6.0\\AcroSrch\\7.0\\Indexes";
    // Each entry is a key of its own and its text is that key's default value, so IndexName-1 and
    // Index-1 belong together only by their number.
    auto set = [&](const std::string& key, const std::string& value) {
        ASSERT_TRUE(store.setString(RegistryRoot::CurrentUser, indexes + "\\" + key, "", value));
    };
    set("IndexName-1", "Docs");
    set("Index-1", "old path, Y");
    set("IndexName-2", "Other");
    set("Index-2", "untouched, Y");
    set("indexname-3", "CD INDEX");
    set("Index-3", "$+CD.\\idx\\cd.pdx");

    OwnedList<SearchIndexFileRecord> list;
    // Matches the entry Docs although the case differs, so Index-1 is rewritten with the macro
    // replaced by /opt/lx. Other has no partner in the list and its Index-2 must be left alone.
    list.push_back(std::make_unique<SearchIndexFileRecord>(SearchIndexFileRecord{"$+HOME.\\idx\\docs.pdx", "docs", 0, 0, 1, -1}));
    list.push_back(std::make_unique<SearchIndexFileRecord>(SearchIndexFileRecord{"$+CD.\\idx\\cd.pdx", "CD index", 0, 1, 1, -1}));
    InstallationPaths paths;
    paths.setAppBasePath("/opt/lx");
    EXPECT_EQ(synchronizePdfSearchIndexes(list, paths), 1);
    std::string value;
    store.getString(RegistryRoot::CurrentUser, indexes + "\\Index-1", "", value);
    EXPECT_EQ(value, "/opt/lx\\idx\\docs.pdx, N");
    store.getString(RegistryRoot::CurrentUser, indexes + "\\Index-2", "", value);
    EXPECT_EQ(value, "untouched, Y");
    store.getString(RegistryRoot::CurrentUser, indexes + "\\Index-3", "", value);
    EXPECT_EQ(value, "$+CD.\\idx\\cd.pdx") << "an entry that already names the stored path stays";

    test::ScopedRegistry empty;
    EXPECT_EQ(synchronizePdfSearchIndexes(list, paths), 0);
}

TEST(CommandLineTest, FirstLetterPicksTheModeAndItsArguments)
{
    // Only the first letter counts, in either case, so alpha means admin, while /a and an empty
    // argument choose no mode. C and N both run unattended, but only C records the CD label. P
    // takes the list file first and the password after it; without a list the mode falls back to
    // user and missingList is set.
    const struct {
        std::vector<std::string> args;
        std::optional<Mode> mode;
        bool cdLabel;
        std::string password;
        std::string list;
        bool missingList;
    } cases[] = {
        {{"A"}, Mode::admin, false, "", "", false},
        {{"admin"}, Mode::admin, false, "", "", false},
        {{"alpha"}, Mode::admin, false, "", "", false},
        {{"C", "pw"}, Mode::unattended, true, "pw", "", false},
        {{"c"}, Mode::unattended, true, "", "", false},
        {{"N"}, Mode::unattended, false, "", "", false},
        {{"n", "secret"}, Mode::unattended, false, "secret", "", false},
        {{"P", "/tmp/list.txt"}, Mode::package, false, "", "/tmp/list.txt", false},
        {{"package", "/tmp/list.txt", "pw"}, Mode::package, false, "pw", "/tmp/list.txt", false},
        {{"package"}, Mode::user, false, "", "", true},
        {{"x"}, std::nullopt, false, "", "", false},
        {{"/a"}, std::nullopt, false, "", "", false},
        {{""}, std::nullopt, false, "", "", false},
        {{}, std::nullopt, false, "", "", false},
        {{"lite"}, Mode::lite, false, "", "", false},
        {{"maint"}, Mode::maint, false, "", "", false},
        {{"S"}, Mode::service, false, "", "", false},
        {{"d"}, Mode::distributor, false, "", "", false},
        {{"I"}, Mode::internal, false, "", "", false},
        {{"U"}, Mode::user, false, "", "", false},
        // --wait SECONDS goes anywhere and is taken out before the mode letter is read.
        {{"--wait", "30", "N", "pw"}, Mode::unattended, false, "pw", "", false},
        {{"P", "--wait", "0", "/tmp/list.txt"}, Mode::package, false, "", "/tmp/list.txt", false},
    };
    for (const auto& c : cases) {
        // The row without arguments has no args[0] to show, hence the check.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.recordCDLabel, c.cdLabel);
        EXPECT_EQ(line.installPassword, c.password);
        EXPECT_EQ(line.packageListFile, c.list);
        EXPECT_EQ(line.missingPackageList, c.missingList);
    }
}


TEST(CommandLineTest, TheWaitForAnotherWriterIsASecondsCount)
{
    EXPECT_EQ(parseCommandLine({"--wait", "30", "N"}).lockWait, std::chrono::seconds(30));
    EXPECT_EQ(parseCommandLine({"N", "--wait", "0"}).lockWait, std::chrono::seconds(0));
    // lockWait is an optional: no --wait leaves it empty, which is different from a wait of 0
    // seconds.
    EXPECT_FALSE(parseCommandLine({"N"}).lockWait);
    // A count that is no number is still taken out along with --wait and kept in badLockWait for
    // the caller, so N remains the mode letter.
    const CommandLine bad = parseCommandLine({"--wait", "soon", "N"});
    EXPECT_FALSE(bad.lockWait);
    EXPECT_EQ(bad.badLockWait, "soon");
    EXPECT_EQ(bad.mode, Mode::unattended);
}
} // namespace
} // namespace libraxis
