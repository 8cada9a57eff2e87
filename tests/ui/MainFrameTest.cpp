/*
 * Runs the main window as a whole on a small library that the fixture lays out in a temporary
 * directory. After start() a test selects entries, triggers buttons or sends command numbers to
 * the frame, then reads the models, actions and titles to see what the user would see. Messages
 * and list questions end up in the fixture's ui object, and started viewers in its recorder, so
 * both can be checked afterwards. Whatever start() is to find, such as the settings, the bookshelf
 * files or the gate for viewers, has to be set before it is called.
 */
#include "ui/MainWindowFixture.h"

#include "changes/CommandProcessor.h"
#include "common/Branding.h"
#include "common/ResourceTexts.h"
#include "release/LcpFile.h"
#include "release/VidFile.h"
#include "viewing/ViewingTestSupport.h"
#include "ui/WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QLabel>
#include <QListView>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractItemModel>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace libraxis {
namespace {

using test::MainWindow;
using test::writeFile;

// With several bookshelves the start asks once which one to show, and the rows of that question
// are the bookshelves in the order of the tool bar. The rest checks what the window makes of the
// chosen one.
TEST_F(MainWindow, ShowsTheCategoriesTreeAndContentsOfTheChosenBookshelf)
{
    start();
    ASSERT_EQ(ui.lists.size(), 1u);
    EXPECT_EQ(ui.lists[0].rows, (std::vector<std::string>{"Manual shelf", "Tool shelf", "Broken shelf"}));
    EXPECT_EQ(frame->application().library().getSystem(), "Manuals");
    // No tab for a service category under the customer filter, nor for an unused
    // category; one for a category whose only entry is deleted.
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Guides", "Old"}));
    EXPECT_EQ(frame->categoryLabel()->text().toStdString(), "Guides for everyone");
    EXPECT_EQ(frame->categoryLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Groups with nothing of the category, or only deleted entries, are left out.
    EXPECT_EQ(texts(frame->treeModel()), (std::vector<std::string>{"Start", "Packed book"}));
    // The entries stand in the bookshelf's own order, not sorted: "Zebra guide" comes before
    // "alpha notes". The group's "Service manual" is missing because of the customer filter.
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Start")),
              (std::vector<std::string>{"Zebra guide", "alpha notes", "Nested"}));
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Nested")), std::vector<std::string>{"Deep book"});
    // The title is the name of the system followed by the text of the active filter.
    EXPECT_EQ(treeTitle(), "Manuals " + libraxis::text(TextId::FilterTitleCustomer));

    const auto buttons = toolBarButtons();
    // Stops the test before the list is indexed if a bookshelf has no button.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->toolTip().toStdString(), "Manual shelf");
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    // Brings the enabled states up to date before they are read.
    frame->updateMenuItems();
    EXPECT_TRUE(frame->menuAction(31024)->isEnabled());
    EXPECT_FALSE(frame->menuAction(31064)); // mode user has no release command
    EXPECT_TRUE(frame->menuAction(31049)->isEnabled()); // Find Book

    // The category whose entries are all deleted shows nothing.
    frame->categoryTabs()->setCurrentIndex(1);
    EXPECT_TRUE(texts(frame->treeModel()).empty());
    EXPECT_EQ(frame->categoryLabel()->text().toStdString(), "Old things");
}

// A selected group fills the contents with its direct children, so "Deep book" inside "Nested" is
// not listed. A selected book fills them with itself alone.
TEST_F(MainWindow, SelectingInTheTreeFillsTheContents)
{
    start();
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    EXPECT_EQ(texts(frame->contentsModel()), (std::vector<std::string>{"Zebra guide", "alpha notes", "Nested"}));
    // The title uses a longer text of the group, not the "Start" that the tree shows.
    EXPECT_EQ(contentsTitle(), "Contents of Getting started");
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    EXPECT_EQ(texts(frame->contentsModel()), std::vector<std::string>{"Zebra guide"});
    EXPECT_EQ(contentsTitle(), libraxis::text(TextId::ContentsTitle));
    // The single row is selected as well, so commands on the contents have an entry to work on.
    EXPECT_EQ(frame->selectedContentsEntry(), entry("Zebra guide"));
    // The details columns of mode user, and the book's texts in them.
    auto* contents = frame->contentsModel();
    // The cells read below lie in columns 2 and 3 and need all five columns of this mode to be
    // there.
    ASSERT_EQ(contents->columnCount(), 5);
    EXPECT_EQ(contents->headerData(1, Qt::Horizontal).toString().toStdString(), libraxis::text(TextId::ColumnTitle));
    EXPECT_EQ(contents->index(0, 2).data().toString().toStdString(), "about Zebra guide");
    EXPECT_EQ(contents->index(0, 3).data().toString().toStdString(), "Z-1");
}

// A selection in the contents moves the tree's selection along if the entry's branch is open. A
// closed branch is not opened for it, and the tree stays on the group.
TEST_F(MainWindow, AContentsSelectionReachesTheTreeOnlyWhereItsBranchIsOpen)
{
    start();
    DBRecord* startGroup = entry("Start");
    DBRecord* nested = entry("Nested");
    frame->treeView()->collapseAll();
    ASSERT_TRUE(frame->selectInTree(startGroup));
    // Collapsed once more, so that the branch is closed for certain when the contents selection is
    // made, whatever selecting in the tree did to it.
    frame->treeView()->collapseAll();
    ASSERT_TRUE(frame->selectInContents(nested));
    EXPECT_EQ(frame->treeView()->currentIndex(), treeRow("Start"));
    // The contents keep the selection even though the tree did not follow.
    EXPECT_EQ(frame->selectedContentsEntry(), nested);

    // With the branch open the same kind of selection now reaches the tree.
    frame->treeView()->expand(treeRow("Start"));
    ASSERT_TRUE(frame->selectInContents(entry("alpha notes")));
    EXPECT_EQ(frame->treeView()->currentIndex(), treeRow("alpha notes"));
    // The tree selection made from the contents does not refill the contents.
    EXPECT_EQ(texts(frame->contentsModel()), (std::vector<std::string>{"Zebra guide", "alpha notes", "Nested"}));
}

// Goes through filter, sorting and view in one window, so each step also shows that the one before
// it can be undone.
TEST_F(MainWindow, FilterSortAndViewCommandsChangeWhatIsShown)
{
    start();
    ASSERT_TRUE(test::enterMode(frame->application(), ui, Mode::service));
    // Lifting the filter adds the "Service" tab and the "Service manual" inside the group, each at
    // its own place and not at the end.
    EXPECT_TRUE(frame->command(31021)); // all documents
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Guides", "Service", "Old"}));
    EXPECT_EQ(treeTitle(), "Manuals " + libraxis::text(TextId::FilterTitleAll));
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Start")),
              (std::vector<std::string>{"Zebra guide", "alpha notes", "Service manual", "Nested"}));

    // Titles are compared by character code: "Z" is 90 and "a" is 97, so "Zebra guide" comes
    // before "alpha notes".
    EXPECT_TRUE(frame->command(31015)); // by title: byte-wise, upper case first
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Start")),
              (std::vector<std::string>{"Nested", "Service manual", "Zebra guide", "alpha notes"}));
    EXPECT_TRUE(frame->menuAction(31015)->isChecked());
    EXPECT_FALSE(frame->menuAction(31011)->isChecked());
    // Works only if sorting leaves the stored order alone; the original sequence could not be
    // restored otherwise.
    EXPECT_TRUE(frame->command(31011)); // back to the bookshelf's order
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Start")),
              (std::vector<std::string>{"Zebra guide", "alpha notes", "Service manual", "Nested"}));

    EXPECT_TRUE(frame->command(31003)); // customer documents again
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Guides", "Old"}));
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Start")),
              (std::vector<std::string>{"Zebra guide", "alpha notes", "Nested"}));

    EXPECT_TRUE(frame->command(31004));
    EXPECT_TRUE(frame->iconListView()->isVisibleTo(frame.get()) || !frame->isVisible());
    EXPECT_EQ(frame->iconListView()->viewMode(), QListView::IconMode);
    EXPECT_TRUE(frame->menuAction(31004)->isChecked());
    EXPECT_FALSE(frame->menuAction(31005)->isChecked());
    EXPECT_TRUE(frame->command(31025));
    // The icon view and the name view share one list widget, and the command switches its mode.
    EXPECT_EQ(frame->iconListView()->viewMode(), QListView::ListMode);
    EXPECT_TRUE(frame->menuAction(31025)->isChecked());
    EXPECT_EQ(frame->currentView(), nameView);
    EXPECT_FALSE(frame->command(31044)); // passed on
}

// The menu is made for a point in the tree, and the entry at that point becomes the selection in
// the tree and in the contents. The test owns each returned menu and deletes it.
TEST_F(MainWindow, ThePopUpMenuSelectsTheObjectUnderTheMouse)
{
    start();
    frame->QMainWindow::show();
    // Row positions are needed from here on, and they can be relied on only after the window has
    // been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Off every object the menu is the selected object's: at start, the first row.
    QMenu* offObjects = frame->makePopUpMenu(QPoint(-5, -5));
    ASSERT_TRUE(offObjects);
    EXPECT_EQ(frame->selectedTreeEntry(), entry("Start"));
    delete offObjects;
    // Kept for the second menu below, which is opened at the same spot after the change of mode.
    const QRect rect = frame->treeView()->visualRect(treeRow("Packed book"));
    QMenu* menu = frame->makePopUpMenu(rect.center());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName().toStdString(), "popup20003");
    EXPECT_EQ(frame->selectedTreeEntry(), entry("Packed book"));
    EXPECT_EQ(frame->selectedContentsEntry(), entry("Packed book"));
    ASSERT_FALSE(menu->actions().isEmpty());
    // Each action carries its command number in its data; here the first one is checked.
    EXPECT_EQ(menu->actions().front()->data().toULongLong(), 38110u);
    delete menu;

    // Mode maint has a pop-up menu of its own, with the maintain flag, which
    // is saved with the bookshelf at once.
    frame->notifier().modeChanged(Mode::maint);
    menu = frame->makePopUpMenu(rect.center());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName().toStdString(), "popup20004");
    delete menu;
    ASSERT_TRUE(frame->menuAction(31050));
    // The command toggles the flag, so the test compares with the earlier value instead of
    // expecting a fixed one.
    const int before = entry("Packed book")->maintain;
    EXPECT_TRUE(frame->command(31050));
    EXPECT_NE(entry("Packed book")->maintain, before);
    EXPECT_EQ(frame->menuAction(31050)->isChecked(), entry("Packed book")->maintain != 0);
    // A second record loads the file from disk. Looking at the record in memory would not show
    // whether the change was saved.
    BookshelfRecord reread;
    reread.setDataFileName(dir / "install/data/manuals.lbs");
    ASSERT_EQ(reread.load(), NoError);
    // Entry 12 is "Packed book" in the bookshelf file.
    EXPECT_EQ(reread.findRecord(12)->maintain, entry("Packed book")->maintain);
}

TEST_F(MainWindow, ADoubleClickOpensTheEntryInItsViewer)
{
    start();
    frame->QMainWindow::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Fills the contents, whose row 0 is then "Zebra guide", the entry to be double-clicked.
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    QTreeView* details = frame->detailsTreeView();
    const QRect rect = details->visualRect(frame->contentsModel()->index(0, 1));
    // A double click is a press, a release and a second press, as a mouse gives them.
    QTest::mouseClick(details->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(details->viewport(), Qt::LeftButton, {}, rect.center());
    // Waits for the viewer's record, since the viewer need not have run by the time the click
    // returns.
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].viewer, "reader");
    // The viewer gets the installed file itself, unlike a packed book, which is first extracted to
    // a temporary copy.
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{dir / "install/books/zebra.zzt"});
}

// The window may not close while a viewer still has an extracted copy open, because closing
// deletes the copy. The test tries to close twice, before and after the viewer ends.
TEST_F(MainWindow, ClosingWaitsForTheViewerOfAnExtractedCopyAndThenDeletesIt)
{
    // Holds every viewer until openGate is called, which keeps the copy in use for as long as the
    // test needs. It has to be set before start().
    gated = true;
    start();
    frame->QMainWindow::show();
    frame->openEntry(entry("Packed book"));
    const std::string copy = desktop.temporaryDirectory() + "/packed.zzt";
    ASSERT_EQ(frame->application().temporaryFiles().extractedCopies(), std::vector<std::string>{copy});
    EXPECT_TRUE(std::filesystem::exists(copy));

    // The refusal leaves everything in place: the message is given, the window stays visible and
    // the copy still exists.
    EXPECT_FALSE(frame->close());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, replaceProgramMacro(libraxis::text(TextId::CannotCloseWhileDocumentOpen)));
    EXPECT_EQ(ui.messages.back().title, messageBoxTitle());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(std::filesystem::exists(copy));

    recorder.openGate();
    // The viewer must really have ended before the second attempt, as opening the gate only allows
    // it to go on. The wait is limited to one minute.
    ASSERT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// A packed book is shown from its copy by a viewer with a thread of its own, so a failure there
// has to travel to the window before the user can be told. The last part covers a viewer that the
// window starts directly.
TEST_F(MainWindow, AViewerThatFailsInItsOwnThreadIsToldByTheWindow)
{
    start();
    ui.messages.clear();
    // Decides how the following starts end: its members are set before each openEntry.
    test::FakeLauncher launcher;
    const std::string copy = desktop.temporaryDirectory() + "/packed.zzt";
    const std::string reader = dir / "viewers/reader";
    struct Case {
        std::int64_t result; // the status of the viewer of the copy; -1: it could not be started
        TextId message;
        std::string text;
    };
    // Status 4 means that the command ran and ended at once, which gives ViewerEnded. With -1 it
    // never started, which gives ViewerNotStarted. Both texts name the copy and the full command.
    const Case cases[] = {
        {4, TextId::ViewerEnded,
         copy + " could not be shown: the command " + reader + " " + copy
             + " ended at once with status 4. Most likely no application is set up for this kind of file; choose "
               "one as the desktop's default (for example with xdg-mime default), then open the entry again."},
        {-1, TextId::ViewerNotStarted,
         copy + " could not be shown: the program " + reader + " " + copy
             + " could not be started. Install it, or choose another application for this kind of file as the "
               "desktop's default, then open the entry again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared in every turn, so the comparison below also proves that there was exactly one
        // message.
        ui.messages.clear();
        launcher.result = c.result;
        frame->openEntry(entry("Packed book"));
        // The wait comes before the posted events are handled, because the thread reports its
        // failure before it ends. In the other order there might be nothing to deliver yet.
        ASSERT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
        // The viewer's thread has ended; the window tells the user from its own thread.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(ui.messageIds(), std::vector<TextId>{c.message});
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(ui.messages[0].style.icon, MessageIcon::Error);
        // Telling the user has to take the failure off the list, otherwise it could be reported a
        // second time.
        EXPECT_TRUE(frame->application().viewers().takeFailures().empty());
    }

    // A viewer started by the window itself is told once, when it fails.
    ui.messages.clear();
    launcher.result = 4242;
    launcher.earlyExit = 4;
    frame->openEntry(entry("Zebra guide"));
    // Handles whatever was posted, so that a second report of the same failure would show up in
    // the list below.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::ViewerEnded});
}

// Switches to the second bookshelf, then tries the third, whose file does not exist, and finally
// goes back by the change command. The active bookshelf and the latched button must agree after
// each step.
TEST_F(MainWindow, BookshelvesSwitchByToolBarAndFallBackWhenAFileIsMissing)
{
    start();
    // Kept to look at this bookshelf after the switch: the library still holds the object, but its
    // entries are dropped.
    BookshelfRecord* manuals = frame->application().library().getActiveBookshelf();
    toolBarButtons()[1]->trigger();
    EXPECT_EQ(frame->application().library().getSystem(), "Tools");
    EXPECT_TRUE(manuals->allRecords().empty()); // only the shown bookshelf is held
    EXPECT_EQ(texts(frame->treeModel()), std::vector<std::string>{"Tool book"});
    EXPECT_TRUE(toolBarButtons()[1]->isChecked());
    EXPECT_FALSE(toolBarButtons()[0]->isChecked());

    // Showing the shown bookshelf again changes nothing.
    EXPECT_EQ(frame->changeBookshelfTo(frame->application().library().getActiveBookshelf()), NoError);

    ui.messages.clear();
    // The click fails, so the window stays with "Tools" and the message names the missing file.
    // The button that was pressed must not stay latched, and the former one must be latched again.
    toolBarButtons()[2]->trigger();
    EXPECT_EQ(frame->application().library().getSystem(), "Tools");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(dir / "install/data/missing.lbs"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(texts(frame->treeModel()), std::vector<std::string>{"Tool book"});
    EXPECT_TRUE(toolBarButtons()[1]->isChecked());
    EXPECT_FALSE(toolBarButtons()[2]->isChecked());

    // The change command asks with the shown bookshelf preselected.
    ui.listAnswers.push_back(ListAnswer{{0}, false});
    EXPECT_TRUE(frame->command(31024));
    // The rows count from 0, so 1 is "Tools", the bookshelf on show. The prepared answer picks row
    // 0, "Manuals".
    EXPECT_EQ(ui.lists.back().preselected, std::vector<std::size_t>{1});
    EXPECT_EQ(frame->application().library().getSystem(), "Manuals");
    // A button whose bookshelf is gone does nothing.
    frame->toolBarCmd(BASE_TOOL_BAR_CMD_ID + 20);
    EXPECT_EQ(frame->application().library().getSystem(), "Manuals");
}

// Commands that edit, delete or add a bookshelf run through a CommandProcessor while the window is
// open, and the tool bar has to follow without a restart. The checks build on each other, since
// each command starts from the list that the one before it left.
TEST_F(MainWindow, TheToolBarFollowsTheBookshelvesTheCommandsChange)
{
    start();
    Application& app = frame->application();
    // Works on the application's own change context; that is how its changes become known to the
    // window.
    CommandProcessor processor(app.changeContext());
    std::string message;
    // Asks for the buttons anew on every call, so no action from before a change is kept.
    auto buttonTexts = [this] {
        std::vector<std::string> texts;
        for (const QAction* button : toolBarButtons())
            texts.push_back(button->text().toStdString());
        return texts;
    };
    // The buttons carry the names the bookshelf list shows.
    ASSERT_EQ(buttonTexts(), (std::vector<std::string>{"Manual shelf", "Tool shelf", "Broken shelf"}));

    // A new bitmap replaces the picture of the bookshelf's button.
    QImage red(8, 8, QImage::Format_RGB32);
    // A plain red picture in the size that is read back later, so pixel (0, 0) tells which bitmap
    // the button shows.
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir / "install/red.bmp")));
    EditIniHeaderCmd bitmap;
    bitmap.bookshelf = "Tools";
    bitmap.fieldName = "Bitmap";
    bitmap.newValue = "$+HOME.\\red.bmp";
    // A result of 1 means that the command was carried out; otherwise the message is printed with
    // the failure.
    ASSERT_EQ(processor.processCommand(&bitmap, message), 1) << message;
    // The path is stored as it was written, with its macro, and is resolved only for loading the
    // picture.
    EXPECT_EQ(app.library().findBookshelf("Tools")->bitmapName, "$+HOME.\\red.bmp");
    ASSERT_EQ(buttonTexts(), (std::vector<std::string>{"Manual shelf", "Tool shelf", "Broken shelf"}));
    EXPECT_EQ(toolBarButtons()[1]->icon().pixmap(8, 8).toImage().pixelColor(0, 0), QColor(Qt::red));

    // A deleted bookshelf loses its button; an added one gets one in its place
    // in the list; the shown bookshelf's button stays latched.
    DeleteBookshelfCmd removal;
    // Removes the middle one of three, so the button of "Broken shelf" moves from index 2 to index
    // 1.
    removal.bookshelf = "Tools";
    ASSERT_EQ(processor.processCommand(&removal, message), 1) << message;
    EXPECT_EQ(buttonTexts(), (std::vector<std::string>{"Manual shelf", "Broken shelf"}));
    AddBookshelfCmd addition;
    addition.bookshelf = "Samples";
    addition.dataFileName = "$+HOME.\\data\\samples.lbs";
    addition.description = "Sample shelf";
    ASSERT_EQ(processor.processCommand(&addition, message), 1) << message;
    ASSERT_EQ(buttonTexts(), (std::vector<std::string>{"Manual shelf", "Broken shelf", "Sample shelf"}));
    EXPECT_EQ(toolBarButtons()[2]->toolTip().toStdString(), "Sample shelf");
    // Adding and deleting others must not change the bookshelf on show, which is still the first.
    EXPECT_TRUE(toolBarButtons()[0]->isChecked());
    EXPECT_FALSE(toolBarButtons()[2]->isChecked());

    // Shows that the new button is connected to its bookshelf and not only drawn.
    toolBarButtons()[2]->trigger();
    EXPECT_EQ(app.library().getSystem(), "Samples");
    EXPECT_TRUE(toolBarButtons()[2]->isChecked());
    EXPECT_FALSE(toolBarButtons()[0]->isChecked());

    // Added before bookshelf 3, its button comes before that bookshelf's, and
    // a new bitmap leaves it there.
    AddBookshelfCmd early;
    early.bookshelf = "Early";
    early.dataFileName = "$+HOME.\\data\\early.lbs";
    // The place comes from addBeforeEntryNumber and not from this number: bookshelf 9 still gets
    // the second button, ahead of "Broken shelf", which is bookshelf 3.
    early.bookshelfNumber = 9;
    early.addBeforeEntryNumber = "3";
    ASSERT_EQ(processor.processCommand(&early, message), 1) << message;
    ASSERT_EQ(buttonTexts(), (std::vector<std::string>{"Manual shelf", "Early", "Broken shelf", "Sample shelf"}));
    EditIniHeaderCmd earlyBitmap;
    earlyBitmap.bookshelf = "Early";
    earlyBitmap.fieldName = "Bitmap";
    earlyBitmap.newValue = "$+HOME.\\red.bmp";
    ASSERT_EQ(processor.processCommand(&earlyBitmap, message), 1) << message;
    ASSERT_EQ(buttonTexts(), (std::vector<std::string>{"Manual shelf", "Early", "Broken shelf", "Sample shelf"}));
    EXPECT_EQ(toolBarButtons()[1]->icon().pixmap(8, 8).toImage().pixelColor(0, 0), QColor(Qt::red));
    // After all the moves the button at index 1 has to open "Early", so its command must have
    // moved along with it.
    toolBarButtons()[1]->trigger();
    EXPECT_EQ(app.library().getSystem(), "Early");
}

// A bookshelf file with a bad line is shown as far as it could be read, but it may not be written
// back, since saving would lose what was not understood.
TEST_F(MainWindow, ADamagedBookshelfIsShownReadOnlyWithHowToRepairIt)
{
    const std::string tools = test::readFile(dir / "install/data/tools.lbs");
    // Takes the whole original text, adds a line that is no valid entry and repeats everything
    // after the first line. The message has to give the number of the bad line, which is 3.
    const std::string damaged = tools + "B\tdamaged\n" + tools.substr(tools.find('\n') + 1);
    // Written before start(), so the window never sees the undamaged text.
    writeFile(dir / "install/data/tools.lbs", damaged);
    start();
    ui.messages.clear();
    toolBarButtons()[1]->trigger();
    EXPECT_EQ(frame->application().library().getSystem(), "Tools") << "what was read is shown";
    EXPECT_EQ(texts(frame->treeModel()), std::vector<std::string>{"Tool book"});
    ASSERT_EQ(ui.messageIds(), std::vector<TextId>{TextId::DamagedBookshelf});
    const std::string& told = ui.messages[0].text;
    EXPECT_NE(told.find(dir / "install/data/tools.lbs"), std::string::npos) << told;
    EXPECT_NE(told.find("line 3"), std::string::npos) << told;

    // Its changes are refused, and the file stays as it is.
    frame->notifier().modeChanged(Mode::maint);
    // The command below works on the selected entry, so there has to be one; otherwise the refusal
    // could have another reason.
    ASSERT_TRUE(frame->selectInTree(entry("Tool book")));
    frame->updateMenuItems();
    EXPECT_FALSE(frame->menuAction(31050)->isEnabled());
    ui.messages.clear();
    const int before = entry("Tool book")->maintain;
    // The command counts as handled although it is refused. The flag stays as it was and one
    // message is given.
    EXPECT_TRUE(frame->command(31050));
    EXPECT_EQ(entry("Tool book")->maintain, before);
    EXPECT_EQ(ui.messages.size(), 1u);
    // Compares the complete text, so even an unchanged save in another form would be noticed.
    EXPECT_EQ(test::readFile(dir / "install/data/tools.lbs"), damaged);
}

TEST_F(MainWindow, ASingleBookshelfIsShownWithoutAskingAndWithoutToolBar)
{
    // Replaces the fixture's settings with a single bookshelf and has to come before start(),
    // which reads them.
    settings = "Version 9\n[Categories]\n1\t16\tGuides|Guides|255 0 0|\n"
               "[Tools:Tool shelf]\n$+HOME.\\data\\tools.lbs\n\n2\tactive\nD\t0\t$+HOME.\\books\\\n\n";
    start();
    // There is nothing to choose from, so the list is never shown.
    EXPECT_TRUE(ui.lists.empty());
    EXPECT_EQ(frame->application().library().getSystem(), "Tools");
    // isVisibleTo tells whether the tool bar would be visible if the frame were shown; isVisible
    // would be false here in either case.
    EXPECT_FALSE(frame->bookshelfToolBar()->isVisibleTo(frame.get()));
    EXPECT_FALSE(frame->menuAction(31060)->isEnabled());
    EXPECT_FALSE(frame->menuAction(31060)->isChecked());
    frame->updateMenuItems();
    EXPECT_FALSE(frame->menuAction(31024)->isEnabled());
}

// Changing the mode changes the set of columns. A column that stays keeps its heading, and new
// ones are added behind it.
TEST_F(MainWindow, DetailColumnsKeepTheHeadingTheyWereMadeWith)
{
    start();
    // Reads the model on every call, so each check sees the columns as they are then.
    auto headings = [this] {
        std::vector<std::string> result;
        for (int column = 0; column < frame->contentsModel()->columnCount(); ++column)
            result.push_back(frame->contentsModel()->headerData(column, Qt::Horizontal).toString().toStdString());
        return result;
    };
    frame->libraryView().createAllColumnsFor(Mode::service);
    EXPECT_EQ(headings().size(), 9u);
    EXPECT_EQ(headings()[6], libraxis::text(TextId::ColumnSecurityLevel));
    // Column 6 is made for mode service and must keep its heading here, while this mode adds the
    // change ID as the last column.
    frame->libraryView().createAllColumnsFor(Mode::maint);
    EXPECT_EQ(headings()[6], libraxis::text(TextId::ColumnSecurityLevel));
    EXPECT_EQ(headings().back(), libraxis::text(TextId::ColumnChangeId));
    // Going back to a smaller set must also remove columns: nine in mode service, five here.
    frame->libraryView().createAllColumnsFor(Mode::lite);
    EXPECT_EQ(headings().size(), 5u);
}

} // namespace
} // namespace libraxis

namespace libraxis {
namespace {

// The states are computed anew by updateMenuItems, so it is called after every change and before
// the check.
TEST_F(MainWindow, InstallationMenuItemsFollowTheInstallationState)
{
    start();
    Application& app = frame->application();
    // Get Updates: the update program exists and some distribution has a site above 0.
    struct Case {
        const char* name;
        bool program;
        const char* siteID;
        bool enabled;
    };
    // Both conditions must hold. The first case has a good site but no program; the next two have
    // the program but a site that is 0 or no number.
    const Case cases[] = {
        {"no update program", false, "7", false},
        {"site 0", true, "0", false},
        {"site not a number", true, "main", false},
        {"site 7", true, "7", true},
    };
    for (const Case& c : cases) {
        // Clears away what an earlier turn wrote. Removing a file that does not exist is no error,
        // so the first turn passes too.
        std::filesystem::remove(dir / "install/bin/lum");
        if (c.program)
            writeFile(dir / "install/bin/lum", "#!/bin/sh\n");
        // Uses the same release ID in every turn, so the new site has to replace the old one. If
        // the 7 of the first case remained, the case "site 0" would find the item enabled.
        app.vid().addDistribution("ABC0100", "", "20260101", "", "", "", c.siteID, "OK");
        frame->updateMenuItems();
        ASSERT_TRUE(frame->menuAction(31080)) << c.name;
        EXPECT_EQ(frame->menuAction(31080)->isEnabled(), c.enabled) << c.name;
    }

    // Update Log: only once there is a last update log.
    app.registry().updateLogPath.clear();
    frame->updateMenuItems();
    EXPECT_FALSE(frame->menuAction(31058)->isEnabled());
    // The item follows the recorded path; the test itself writes no log file there.
    app.registry().updateLogPath = dir / "install/data/ABC0100.log";
    frame->updateMenuItems();
    EXPECT_TRUE(frame->menuAction(31058)->isEnabled());
}

// The IDs and dates come from the installed distributions and the names from the release file. A
// distribution without a line in that file is still listed, under the name "Unknown".
TEST_F(MainWindow, InstalledReleasesListsEveryDistributionWithItsName)
{
    start();
    Application& app = frame->application();
    app.vid().addDistribution("ABC0100", "", "20260101", "", "", "", "0", "OK");
    app.vid().addDistribution("XYZ0200", "", "20260301", "", "", "", "0", "OK");
    ASSERT_EQ(app.vid().write(app.getVidFileName()), NoError);
    // Describes ABC0100 alone, with its name in the sixth field, so XYZ0200 has no name to be
    // found.
    writeFile(dir / "install/data/release.chg", "lxsviewreleasefile\t9\nABC0100|d||U|F|Release one|L|V||\n");

    EXPECT_TRUE(frame->command(31061));
    ASSERT_EQ(ui.installedReleaseLists.size(), 1u);
    const auto& rows = ui.installedReleaseLists[0];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].releaseID, "ABC0100");
    EXPECT_EQ(rows[0].name, "Release one");
    EXPECT_EQ(rows[0].installDate, "20260101");
    EXPECT_EQ(rows[1].name, "Unknown");
}

// Notifications about single entries do not refill the views at once: that happens when the events
// are next processed. Removal is the exception, because the views must not go on pointing at an
// entry that is about to go.
TEST_F(MainWindow, ChangedEntriesReachTheViewsOnceTheCommandsHaveReturned)
{
    start();
    Application& app = frame->application();
    BookshelfRecord& shelf = *app.library().getActiveBookshelf();
    auto* startGroup = static_cast<GroupRecord*>(entry("Start"));
    // An entry counts as shown when the tree model has a valid index for it.
    auto shown = [this](const DBRecord* entry) { return frame->treeModel()->indexOf(entry).isValid(); };

    BookRecord* first = book(shelf, 40, "first.zzt", "First new", 1, SecurityLevel::ga, startGroup);
    app.notifier().entryAdded(shelf, *first);
    // Carries out the refill that entryAdded left for later.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(first));

    // While a release is applied the views wait for the end of its run.
    app.access().setProcessingMode(AccessControl::ReleaseProcessing);
    BookRecord* second = book(shelf, 41, "second.zzt", "Second new", 1, SecurityLevel::ga, startGroup);
    app.notifier().entryAdded(shelf, *second);
    QCoreApplication::processEvents();
    // Even with the events processed the entry is still missing, because the processing mode holds
    // the refill back.
    EXPECT_FALSE(shown(second));
    app.notifier().libraryChanged();
    // No events are processed before this check, so libraryChanged has to fill the views itself.
    EXPECT_TRUE(shown(second));
    app.access().setProcessingMode(AccessControl::UserProcessing);

    // An entry about to go leaves no object behind, even before the views are filled again.
    app.notifier().entryRemoving(shelf, *first);
    // Checked before the events are handled and before the status changes, so the model must have
    // dropped the entry during the notification.
    EXPECT_FALSE(shown(first));
    // Marks the entry as deleted, as a removal would; the refill that follows must not bring it
    // back.
    first->status = DBRecord::deleted;
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown(first));
    EXPECT_TRUE(shown(second));
}

} // namespace
} // namespace libraxis

namespace libraxis {
namespace {

// Every mode's menus come from the command table: each item has its text,
// and the choices of view, sort and documents are exclusive radio items.
TEST_F(MainWindow, EveryModesMenusHaveTheirTextsAndExclusiveChoices)
{
    start();
    const Mode modes[] = {Mode::user, Mode::admin, Mode::lite, Mode::distributor, Mode::internal, Mode::service,
                          Mode::maint};
    for (Mode mode : modes) {
        // The menus differ from mode to mode, so actions are fetched after this call and not kept
        // from one turn to the next.
        frame->notifier().modeChanged(mode);
        const QList<QAction*> menus = frame->menuBar()->actions();
        ASSERT_FALSE(menus.isEmpty()) << int(mode);
        std::vector<QAction*> items;
        for (QAction* menu : menus) {
            EXPECT_FALSE(menu->text().isEmpty()) << int(mode);
            for (QAction* item : menu->menu()->actions()) {
                // Goes one level down: the items of a submenu are collected, and then the item
                // that opens it.
                if (item->menu())
                    for (QAction* subItem : item->menu()->actions())
                        items.push_back(subItem);
                items.push_back(item);
            }
        }
        for (QAction* item : items) {
            // Separators have no text and are left out of the check.
            if (!item->isSeparator()) {
                EXPECT_FALSE(item->text().isEmpty()) << "mode " << int(mode) << " item " << item->data().toULongLong();
            }
        }
        for (CommandId choice : {CommandId::detailsView, CommandId::sortNone}) {
            QAction* action = frame->menuAction(choice);
            ASSERT_TRUE(action) << int(mode);
            // An item without a group could not exclude its neighbours, and the next line would go
            // through a null pointer.
            ASSERT_TRUE(action->actionGroup()) << int(mode);
            EXPECT_TRUE(action->actionGroup()->isExclusive());
        }
    }
}

// Goes through all items of the group after each choice, so both a missing mark and a second mark
// are found.
TEST_F(MainWindow, AChosenSortIsTheOnlyOneMarked)
{
    start();
    frame->notifier().modeChanged(Mode::maint);
    const CommandId sorts[] = {CommandId::sortByTitle, CommandId::sortByDirectory, CommandId::sortByType,
                               CommandId::sortNone};
    // sortNone comes last, so the way back to the unsorted order is marked like any other choice.
    for (CommandId chosen : sorts) {
        EXPECT_TRUE(frame->command(commandNumber(chosen)));
        for (QAction* item : frame->menuAction(chosen)->actionGroup()->actions())
            EXPECT_EQ(item->isChecked(), item == frame->menuAction(chosen))
                << "chose " << commandNumber(chosen) << ", item " << item->data().toULongLong();
    }
}

// The second argument false asks for the menu of the contents view instead of the tree. Unlike the
// tree, which has a selection from the start, the contents give no menu when nothing is selected
// and the point lies off every entry.
TEST_F(MainWindow, TheContentsViewHasAContextMenuForTheEntryUnderTheMouse)
{
    start();
    frame->QMainWindow::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    QTreeView* details = frame->detailsTreeView();
    // Row 1 of the group's contents is "alpha notes".
    const QRect rect = details->visualRect(frame->contentsModel()->index(1, 1));
    EXPECT_EQ(frame->makePopUpMenu(QPoint(-5, -5), false), nullptr) << "nothing selected, nothing under the mouse";

    QMenu* menu = frame->makePopUpMenu(rect.center(), false);
    ASSERT_TRUE(menu);
    EXPECT_EQ(frame->selectedContentsEntry(), entry("alpha notes"));
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* open = menu->actions().front();
    EXPECT_EQ(open->data().toULongLong(), commandNumber(CommandId::popUpOpen));
    EXPECT_TRUE(open->isEnabled());
    // Triggered before the menu is deleted, since its actions may go with it. The record read
    // below shows that the right book was opened.
    open->trigger();
    delete menu;
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{dir / "install/books/alpha.zzt"});
}

// The tool bar holds the same action as the menu, so one change of state serves both.
TEST_F(MainWindow, ToolBarCommandsFollowTheSelection)
{
    start();
    QAction* open = frame->menuAction(CommandId::open);
    ASSERT_TRUE(open);
    EXPECT_TRUE(frame->commandToolBar()->actions().contains(open));
    EXPECT_FALSE(open->isEnabled()) << "nothing is selected yet";
    // updateMenuItems is not called here: the selection itself has to enable the action, as a tool
    // bar button is visible all the time and has no menu opening to refresh it.
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    EXPECT_TRUE(open->isEnabled());
}

} // namespace
} // namespace libraxis
