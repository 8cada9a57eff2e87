#include <gtest/gtest.h>

#include "app/PostedCommands.h"
#include "app/Startup.h"
#include "changes/ChangeFileRun.h"
#include "changes/LibraryFixture.h"
#include "common/ResourceTexts.h"

#include <sstream>

namespace libraxis {
namespace {

using test::LibraryFixture;
using test::readFile;
using test::writeFile;

// The fixture's Manuals data file with a damaged line 3: the entries after it
// are only on disk.
struct DamagedShelfFixture : LibraryFixture {
    DamagedShelfFixture()
    {
        const std::string whole = readFile(path("data/manuals.lbs"));
        const std::size_t secondLine = whole.find('\n', whole.find('\n') + 1) + 1;
        damaged = whole.substr(0, secondLine) + "B\tdamaged line\n" + whole.substr(secondLine);
        writeFile(path("data/manuals.lbs"), damaged);
    }

    std::unique_ptr<AddBookCmd> addBook(const std::string& shelf) const
    {
        auto cmd = std::make_unique<AddBookCmd>();
        cmd->bookshelf = shelf;
        cmd->changeID = "C1";
        cmd->fileName = "new.inf";
        cmd->title = "New";
        cmd->directory = "$+HOME.\\books\\";
        cmd->entryNumber = "-1";
        return cmd;
    }

    std::string damaged;
};

bool namesTheLine(const std::string& message, const std::string& file)
{
    return message.find(file) != std::string::npos && message.find("line 3") != std::string::npos;
}

TEST(DamagedBookshelf, ChangeCommandsAreRefusedAndTheFileStaysWhole)
{
    // Loaded by the command, and shown by the window (loaded before the command).
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "loaded by the command");
        DamagedShelfFixture fixture;
        BookshelfRecord* manuals = fixture.shelf("Manuals");
        if (shown) {
            ASSERT_EQ(manuals->load(), NoError);
            fixture.showInWindow(manuals);
        }
        std::string message;
        EXPECT_EQ(fixture.processor.processCommand(fixture.addBook("Manuals").get(), message), 0);
        EXPECT_TRUE(namesTheLine(message, fixture.path("data/manuals.lbs"))) << message;
        EXPECT_TRUE(fixture.observer.events.empty());
        EXPECT_EQ(readFile(fixture.path("data/manuals.lbs")), fixture.damaged);

        // A bookshelf that is whole still takes the command.
        EXPECT_EQ(fixture.processor.processCommand(fixture.addBook("Tools").get(), message), 1) << message;
    }
}

TEST(DamagedBookshelf, AChangeFileRunLogsEachRefusedCommand)
{
    DamagedShelfFixture fixture;
    fixture.app.vid().addDistribution("ABC0100", "", "01/02/26", "$+ABC.", "", "", "", "OK");
    ASSERT_EQ(fixture.app.vid().write(fixture.app.getVidFileName()), NoError);
    ChangeInfoMgr changes;
    changes.addCommand(fixture.addBook("Manuals"));
    changes.addCommand(fixture.addBook("Tools"));
    changes.commands()[1].changeID = "C2";
    ChangeRunCounters counters;
    std::ostringstream log;
    ChangeFileRun(fixture.processor).processPackage(changes, "t.lif", fixture.app.vid(), counters, log, 1);
    EXPECT_EQ(fixture.processor.damagedShelfRefusals(), 1u);
    EXPECT_EQ(counters.failedCount, 1u);
    EXPECT_EQ(counters.appliedCount, 1u);
    const std::string text = log.str();
    const std::size_t failed = text.find("C1\t\tfailed\t");
    ASSERT_NE(failed, std::string::npos) << text;
    EXPECT_TRUE(namesTheLine(text.substr(failed, text.find('\n', failed) - failed),
                             fixture.path("data/manuals.lbs")))
        << text;
    EXPECT_EQ(readFile(fixture.path("data/manuals.lbs")), fixture.damaged);
}

// The fixture's settings file with blanks where a container line has its
// tabs: the Tools bookshelf after it is not read.
struct DamagedSettingsFixture : LibraryFixture {
    DamagedSettingsFixture()
    {
        const std::string whole = settingsText();
        const std::size_t container = whole.find("D\t1\t");
        damaged = whole.substr(0, container) + "D 1 " + whole.substr(container + 4);
        writeFile(path("bin/libraxis.ini"), damaged);
        damagedLine = lineNumberAt(damaged, container);
    }

    std::string damaged;
    std::size_t damagedLine = 0;
};

TEST(DamagedSettings, ReportedWhenLoadedAndNeverSaved)
{
    DamagedSettingsFixture fixture;
    ScriptedUserInterface ui;
    Application app(ui);
    app.paths().setAppBasePath(fixture.dir.path());
    Mode mode = Mode::user;
    EXPECT_NE(app.loadIniFile(mode), NoError);
    EXPECT_EQ(app.library().findBookshelf("Tools"), nullptr) << "the bookshelf after the damage is not read";
    ASSERT_EQ(ui.messageIds(), std::vector<TextId>{TextId::DamagedSettingsFile});
    const std::string& told = ui.messages.back().text;
    EXPECT_NE(told.find(app.settingsFilePath()), std::string::npos) << told;
    EXPECT_NE(told.find("line " + std::to_string(fixture.damagedLine)), std::string::npos) << told;

    EXPECT_EQ(app.saveIniFile(), IniWriteError);
    EXPECT_EQ(readFile(fixture.path("bin/libraxis.ini")), fixture.damaged);

    // The installations the start-up posted do not run on a part of the library.
    app.postCommand(installReleaseCommand);
    EXPECT_FALSE(runPostedCommands(app).allDone);
    EXPECT_TRUE(app.postedCommands().empty());
    EXPECT_EQ(readFile(fixture.path("bin/libraxis.ini")), fixture.damaged);
}

} // namespace
} // namespace libraxis
