// The editing commands of the main window in mode maint: their rows of the
// command table, what they change in the views and in the data file, Undo.

#include "common/TextId.h"
#include "MainWindowFixture.h"

#include <chrono>
#include <filesystem>

namespace libraxis::test {
namespace {

class EditingWindow : public MainWindow {
protected:
    void startInMaint()
    {
        start();
        frame->notifier().modeChanged(Mode::maint);
    }
    // The views are filled again once the command has returned to the event loop.
    static void settle() { QCoreApplication::processEvents(); }
    std::unique_ptr<BookshelfRecord> onDisk() const
    {
        auto shelf = std::make_unique<BookshelfRecord>();
        shelf->setDataFileName(dir / "install/data/manuals.lbs");
        EXPECT_EQ(shelf->load(), NoError);
        return shelf;
    }
};

TEST_F(EditingWindow, TheEditingCommandsAreOfferedInModeMaintOnly)
{
    start();
    for (const unsigned long id : {31006ul, 31007ul, 31008ul, 31036ul, 31041ul, 31027ul, 31032ul, 31097ul})
        EXPECT_FALSE(frame->menuAction(id)) << id;
    frame->notifier().modeChanged(Mode::maint);
    frame->updateMenuItems();
    for (const unsigned long id : {31008ul, 31036ul, 31041ul, 31027ul, 31032ul}) {
        ASSERT_TRUE(frame->menuAction(id)) << id;
        EXPECT_TRUE(frame->menuAction(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(frame->menuAction(31097)->isEnabled()); // nothing to undo yet
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    frame->updateMenuItems();
    EXPECT_TRUE(frame->menuAction(31007)->isEnabled());
    EXPECT_TRUE(frame->menuAction(31006)->isEnabled());
}

TEST_F(EditingWindow, AddChangeDeleteAndUndoShowInTheViewsAndTheDataFile)
{
    startInMaint();
    // Add a book to the group Start (entry 1) in the books directory.
    ui.entryScripts.push_back([](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        EntryFormValues values = request.values;
        values.fileName = "new.zzt";
        values.title = "New book";
        values.description = "A new book";
        values.category = "1";
        values.directory = 0;
        values.group = 1;
        return values;
    });
    EXPECT_TRUE(frame->command(31008));
    settle();
    ASSERT_TRUE(entry("New book"));
    EXPECT_EQ(entry("New book")->parentGroup->title, "Start");
    EXPECT_TRUE(onDisk()->findBook("new.zzt"));

    // Change its title and move it to the group Other (entry 7).
    ASSERT_TRUE(frame->selectInTree(entry("New book")));
    ui.entryScripts.push_back([](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        EXPECT_EQ(request.values.title, "New book");
        EntryFormValues values = request.values;
        values.title = "Renamed book";
        values.group = 7;
        return values;
    });
    EXPECT_TRUE(frame->command(31007));
    settle();
    ASSERT_TRUE(entry("Renamed book"));
    EXPECT_EQ(entry("Renamed book")->parentGroup->title, "Other");
    EXPECT_EQ(onDisk()->findBook("new.zzt")->title, "Renamed book");

    // Cancel changes nothing and saves nothing.
    const std::string before = readFile(dir / "install/data/manuals.lbs");
    ASSERT_TRUE(frame->selectInTree(entry("Renamed book")));
    EXPECT_TRUE(frame->command(31007));
    EXPECT_EQ(readFile(dir / "install/data/manuals.lbs"), before);

    // Delete it for good; the next object is selected.
    ASSERT_TRUE(frame->selectInTree(entry("Renamed book")));
    EXPECT_TRUE(frame->command(31006));
    settle();
    EXPECT_FALSE(entry("Renamed book"));
    EXPECT_FALSE(onDisk()->findBook("new.zzt"));
    EXPECT_TRUE(frame->selectedTreeEntry());

    // Ctrl+Z puts it back.
    frame->updateMenuItems();
    ASSERT_TRUE(frame->menuAction(31097)->isEnabled());
    EXPECT_EQ(frame->menuAction(31097)->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_TRUE(frame->command(31097));
    settle();
    ASSERT_TRUE(entry("Renamed book"));
    EXPECT_EQ(onDisk()->findBook("new.zzt")->title, "Renamed book");
    frame->updateMenuItems();
    EXPECT_FALSE(frame->menuAction(31097)->isEnabled());
}

// Undo reads the bookshelf again: every entry object is replaced. A book
// selected inside a group, with its group and a nested group open, keeps its
// place, and nothing follows a pointer to the entries that went (the
// sanitizer build fails on such a read).
TEST_F(EditingWindow, UndoOfAChangeInsideAGroupKeepsTheSelectionAndTheOpenGroups)
{
    startInMaint();
    ASSERT_TRUE(frame->selectInTree(entry("Deep book"))); // opens Start and Nested
    ui.entryScripts.push_back([](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        EntryFormValues values = request.values;
        values.title = "Deeper book";
        return values;
    });
    EXPECT_TRUE(frame->command(31007));
    settle();
    ASSERT_TRUE(frame->selectedTreeEntry());
    EXPECT_EQ(frame->selectedTreeEntry()->title, "Deeper book");

    EXPECT_TRUE(frame->command(31097)); // Undo
    settle();
    DBRecord* selected = frame->selectedTreeEntry();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->entryNumber, 6);
    EXPECT_EQ(selected->title, "Deep book");
    EXPECT_EQ(onDisk()->findRecord(6)->title, "Deep book");
    EXPECT_EQ(frame->libraryView().openGroups(), (std::vector<int>{1, 5}));
    EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Nested")));
    EXPECT_EQ(frame->treeView()->currentIndex(), treeRow("Deep book"));

    // Undo again through the key, from a selected member of the top group.
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    ui.entryScripts.push_back([](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        EntryFormValues values = request.values;
        values.title = "Zebra guide, changed";
        return values;
    });
    EXPECT_TRUE(frame->command(31007));
    settle();
    EXPECT_TRUE(frame->command(31097));
    settle();
    ASSERT_TRUE(frame->selectedTreeEntry());
    EXPECT_EQ(frame->selectedTreeEntry()->title, "Zebra guide");
}

// Another administrator changed the shown bookshelf's data file since the
// window read it: an edit first reads it again, so the other change is kept.
TEST_F(EditingWindow, AnEditReadsAgainABookshelfAnotherWriterChanged)
{
    startInMaint();
    {
        auto other = onDisk();
        book(*other, 40, "theirs.zzt", "Their book", 1, SecurityLevel::ga, nullptr);
        other->highestEntryNumber = 40;
        // A second later, as another process's save would be.
        save(*other, "manuals.lbs");
        const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(2);
        std::filesystem::last_write_time(dir / "install/data/manuals.lbs", later);
    }
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    ui.entryScripts.push_back([](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        EntryFormValues values = request.values;
        values.title = "Zebra guide, mine";
        return values;
    });
    EXPECT_TRUE(frame->command(31007));
    settle();
    auto disk = onDisk();
    ASSERT_TRUE(disk->findRecord(40)) << "the other writer's book was written over";
    EXPECT_EQ(disk->findRecord(40)->title, "Their book");
    EXPECT_EQ(disk->findRecord(2)->title, "Zebra guide, mine");
    EXPECT_TRUE(entry("Their book")) << "the window shows what it read again";
}

// The settings file changed under the window (a bookshelf added elsewhere):
// the window cannot take that in while it runs, so the edit is refused with
// a message, and nothing is written.
TEST_F(EditingWindow, AnEditIsRefusedWhenAnotherWriterChangedTheSettingsFile)
{
    startInMaint();
    const std::string settingsFile = dir / "install/bin/libraxis.ini";
    writeFile(settingsFile, readFile(settingsFile) + "[Extra:Added elsewhere]\n$+HOME.\\data\\extra.lbs\n\n9\tactive\n\n");
    const std::string changedSettings = readFile(settingsFile);
    const std::string shelfBefore = readFile(dir / "install/data/manuals.lbs");
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    EXPECT_TRUE(frame->command(31006)); // Delete Entry
    settle();
    EXPECT_EQ(readFile(dir / "install/data/manuals.lbs"), shelfBefore);
    EXPECT_EQ(readFile(settingsFile), changedSettings);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, formatMessage(TextId::SettingsFileChangedMeanwhile, settingsFile));
}

// A change-file run (or a bookshelf read again) ends with many changes at
// once: Undo would put back the bookshelf from before them and lose them.
TEST_F(EditingWindow, ManyChangesAtOnceEndWhatUndoCanTakeBack)
{
    startInMaint();
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    ui.entryScripts.push_back([](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        EntryFormValues values = request.values;
        values.title = "Zebra guide, edited";
        return values;
    });
    EXPECT_TRUE(frame->command(31007));
    settle();
    frame->updateMenuItems();
    ASSERT_TRUE(frame->menuAction(31097)->isEnabled());
    frame->notifier().libraryChanged();
    settle();
    frame->updateMenuItems();
    EXPECT_FALSE(frame->menuAction(31097)->isEnabled());
}

TEST_F(EditingWindow, MarkDeletedAndRecoverGoThroughTheBookSelectionWindow)
{
    startInMaint();
    // The top-level active books of the customer level: Packed book.
    ui.bookSelectScripts.push_back({0});
    EXPECT_TRUE(frame->command(31032));
    ASSERT_EQ(ui.bookSelectWindows.size(), 1u);
    ASSERT_EQ(ui.bookSelectWindows[0].request.rows.size(), 1u);
    EXPECT_EQ(ui.bookSelectWindows[0].request.rows[0].title, "Packed book");
    settle();
    EXPECT_FALSE(entry("Packed book"));
    EXPECT_TRUE(onDisk()->findRecord(12)->isDeleted());

    // Deleted entries at the top level: Old book and Packed book.
    ui.bookSelectScripts.push_back({1});
    EXPECT_TRUE(frame->command(31027));
    ASSERT_EQ(ui.bookSelectWindows.size(), 2u);
    const BookSelectRequest& recover = ui.bookSelectWindows[1].request;
    ASSERT_EQ(recover.rows.size(), 2u);
    EXPECT_EQ(recover.rows[0].title, "Old book");
    EXPECT_EQ(recover.rows[1].title, "Packed book");
    EXPECT_EQ(ui.bookSelectWindows[1].results, std::vector<int>{1});
    settle();
    EXPECT_TRUE(entry("Packed book"));
    EXPECT_FALSE(onDisk()->findRecord(12)->isDeleted());
}

TEST_F(EditingWindow, DeletingAGroupAsksFirst)
{
    startInMaint();
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    ui.messageAnswers.push_back(MessageResult::No);
    EXPECT_TRUE(frame->command(31006));
    settle();
    EXPECT_TRUE(entry("Start"));
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::DeleteGroupQuestion});
}

} // namespace
} // namespace libraxis::test
