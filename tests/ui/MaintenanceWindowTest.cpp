// The windows of bookshelf maintenance, preferences, settings, directories and
// help: the commands of the main window with scripted answers, and the Qt
// windows themselves driven as a user would.

#include "common/TextId.h"
#include "ui/MainWindowFixture.h"

#include "common/FileUtil.h"
#include "support/ModalWindows.h"
#include "ui/Dialogs.h"
#include "ui/HelpWindow.h"
#include "ui/MaintenanceDialogs.h"
#include "ui/PreferencesDialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <filesystem>

namespace libraxis::test {
namespace {

std::vector<std::string> buttonTexts(const std::vector<QAction*>& buttons)
{
    std::vector<std::string> result;
    for (const QAction* button : buttons)
        result.push_back(button->text().toStdString());
    return result;
}

// Only one answer is queued for two add commands, so the second finds none and counts as a cancel.
TEST_F(MainWindow, AnAddedBookshelfGetsItsButtonAndIsThereAfterARestart)
{
    start();
    ui.newBookshelfAnswers.push_back(NewBookshelf{"Extra", "extra"});
    EXPECT_TRUE(frame->command(commandNumber(CommandId::addBookshelf)));
    EXPECT_EQ(buttonTexts(toolBarButtons()),
              (std::vector<std::string>{"Manual shelf", "Tool shelf", "Broken shelf", "Extra"}));
    // The bare name "extra" became extra.lbs in the data directory, and a new bookshelf holds just
    // the header line, without records.
    EXPECT_EQ(readFile(dir / "install/data/extra.lbs"), "lxbooksdatafile 9\n");
    // Its button shows it.
    toolBarButtons()[3]->trigger();
    EXPECT_EQ(frame->application().library().getSystem(), "Extra");

    // Cancel adds nothing.
    EXPECT_TRUE(frame->command(commandNumber(CommandId::addBookshelf)));
    EXPECT_EQ(toolBarButtons().size(), 4u);

    // Read while the first window still lives, so the new bookshelf must already be in the file
    // and not be stored only on closing. start() writes this text back.
    settings = readFile(dir / "install/bin/libraxis.ini");
    // Without this, start() would build the second frame before the assignment destroyed the
    // first.
    frame.reset();
    start();
    EXPECT_EQ(buttonTexts(toolBarButtons()),
              (std::vector<std::string>{"Manual shelf", "Tool shelf", "Broken shelf", "Extra"}));
}

// The list answers are row numbers of the list on offer, which differs by command: Tool shelf is
// row 1 when deleting, but row 0 when recovering, as the only deleted one.
TEST_F(MainWindow, ADeletedBookshelfLosesItsButtonAndGetsItBackAtItsPlace)
{
    start();
    frame->notifier().modeChanged(Mode::admin);
    // The enabled state is checked only after this call, both here and after the deletion below.
    frame->updateMenuItems();
    QAction* recover = frame->menuAction(CommandId::recoverBookshelf);
    ASSERT_NE(recover, nullptr);
    EXPECT_FALSE(recover->isEnabled()); // nothing deleted yet

    // The shown bookshelf is refused.
    ui.listAnswers.push_back(ListAnswer{{0}, false});
    // Row 0 is Manual shelf, which start() has opened.
    frame->command(commandNumber(CommandId::deleteBookshelf));
    EXPECT_EQ(ui.messages.back().text, libraxis::text(TextId::ShownBookshelfCannotBeDeleted));
    EXPECT_EQ(toolBarButtons().size(), 3u);

    ui.listAnswers.push_back(ListAnswer{{1}, false});
    frame->command(commandNumber(CommandId::deleteBookshelf));
    EXPECT_EQ(buttonTexts(toolBarButtons()), (std::vector<std::string>{"Manual shelf", "Broken shelf"}));
    frame->updateMenuItems();
    EXPECT_TRUE(frame->menuAction(CommandId::recoverBookshelf)->isEnabled());

    ui.listAnswers.push_back(ListAnswer{{0}, false});
    frame->command(commandNumber(CommandId::recoverBookshelf));
    EXPECT_EQ(ui.lists.back().rows, std::vector<std::string>{"Tool shelf"});
    // The button returns between the other two and not at the end, so the bookshelf kept its place
    // while deleted.
    EXPECT_EQ(buttonTexts(toolBarButtons()), (std::vector<std::string>{"Manual shelf", "Tool shelf", "Broken shelf"}));
    toolBarButtons()[1]->trigger();
    // getSystem gives the part before the colon in the settings section, the button the part after
    // it: [Tools:Tool shelf] yields "Tools" here and "Tool shelf" above.
    EXPECT_EQ(frame->application().library().getSystem(), "Tools");
}

// The files leave the old directory, and the records are pointed at new containers: zebra goes
// from index 0 to 500, the packed book from 1 to 501.
TEST_F(MainWindow, ChangeContainerMovesTheShownBooksWhichStillOpen)
{
    start();
    ui.listAnswers.push_back(ListAnswer{{0}, false});
    ui.locationAnswers.push_back(dir / "moved/");
    frame->command(commandNumber(CommandId::copyBookshelf));
    // The window for the new location opens with the data directory already entered.
    EXPECT_EQ(ui.locations.back().entry, dir / "install/data/");
    EXPECT_EQ(ui.messages.back().text, libraxis::text(TextId::BookshelfCopyFinished));
    EXPECT_TRUE(exists(dir / "moved/books/zebra.zzt"));
    EXPECT_FALSE(exists(dir / "install/books/zebra.zzt"));
    // The cast is unchecked, so the title must be that of a book and not of a group. A null entry
    // stays null and is caught by the next line.
    auto* zebra = static_cast<BookRecord*>(entry("Zebra guide"));
    ASSERT_NE(zebra, nullptr);
    EXPECT_EQ(zebra->containerIndex, 500);
    frame->openEntry(zebra);
    // The reader is a separate program, so its record has to be waited for. The size is asserted
    // before records[0] is used.
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    // The reader gets the path in the new directory, which shows that index 500 leads to the moved
    // file.
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{dir / "moved/books/zebra.zzt"});
    auto* packed = static_cast<BookRecord*>(entry("Packed book"));
    EXPECT_EQ(packed->containerIndex, 501);
}

TEST_F(MainWindow, ACancelledChangeContainerSaysSoAndKeepsTheRestWhereItWas)
{
    start();
    ui.listAnswers.push_back(ListAnswer{{0}, false});
    ui.locationAnswers.push_back(dir / "moved");
    // Cancels after the first step, before zebra's turn: its file stays in place and its index
    // remains 0.
    ui.cancelProgressAfterSteps = 1;
    frame->command(commandNumber(CommandId::copyBookshelf));
    EXPECT_EQ(ui.messages.back().text, libraxis::text(TextId::BookshelfCopyNotCompleted));
    EXPECT_TRUE(exists(dir / "install/books/zebra.zzt"));
    EXPECT_EQ(static_cast<BookRecord*>(entry("Zebra guide"))->containerIndex, 0);
}

// Goes through a cancel, a change, a restart and a mode without the command. The restart shows
// that the values come from the stored file, since the second frame shares no objects with the
// first.
TEST_F(MainWindow, PreferencesAreStoredAppliedAndUsedAtTheNextStart)
{
    start();
    Application& app = frame->application();
    // An empty answer is a cancel: the window is asked for once, and the view stays as it was.
    ui.preferencesAnswers.push_back(std::nullopt);
    frame->command(commandNumber(CommandId::preferences));
    ASSERT_EQ(ui.preferencesRequests.size(), 1u);
    EXPECT_FALSE(ui.preferencesRequests[0].offerFilter); // mode user
    EXPECT_EQ(ui.preferencesRequests[0].values, app.registry().initialPreferences());
    EXPECT_EQ(frame->currentView(), detailsView);

    ui.preferencesAnswers.push_back(ViewPreferences{1, nameView, customerDocuments, compareTitles, false});
    frame->command(commandNumber(CommandId::preferences));
    EXPECT_EQ(frame->currentView(), nameView);
    EXPECT_EQ(frame->libraryView().sort(), compareTitles);
    // isVisibleTo tells whether the tool bar would show if the frame did, so the result does not
    // depend on the frame being on screen.
    EXPECT_FALSE(frame->bookshelfToolBar()->isVisibleTo(frame.get()));
    EXPECT_EQ(app.registry().iconTitleSetting, 1);

    settings = readFile(dir / "install/bin/libraxis.ini");
    frame.reset();
    start();
    EXPECT_EQ(frame->currentView(), nameView);
    EXPECT_EQ(frame->libraryView().sort(), compareTitles);
    EXPECT_EQ(frame->application().registry().initialPreferences(), (ViewPreferences{1, nameView, customerDocuments, compareTitles, false}));

    // Mode lite has no preferences.
    ASSERT_EQ(frame->application().access().setMode(Mode::lite, ui, frame->notifier()), 1);
    // Comparing the number of requests shows that the window was not even offered, which a
    // cancelled one would not tell apart.
    const std::size_t asked = ui.preferencesRequests.size();
    frame->command(commandNumber(CommandId::preferences));
    EXPECT_EQ(ui.preferencesRequests.size(), asked);
}

TEST_F(MainWindow, SettingsAndDirectoriesChangeWhatTheyShow)
{
    start();
    Application& app = frame->application();
    // One answer for each of the three commands below: a cancel keeps "txt", ".md" is stored
    // without its dot as "md", and the empty one is turned down with a hint, leaving "md".
    ui.settingsAnswers = {std::nullopt, std::string(".md"), std::string("")};
    frame->command(commandNumber(CommandId::settings));
    EXPECT_EQ(ui.settingsRequests.back(), "txt");
    EXPECT_EQ(app.registry().notesExtension, "txt");
    frame->command(commandNumber(CommandId::settings));
    EXPECT_EQ(app.registry().notesExtension, "md");
    frame->command(commandNumber(CommandId::settings)); // an empty extension is refused
    EXPECT_EQ(app.registry().notesExtension, "md");
    EXPECT_EQ(ui.messages.back().text, libraxis::text(TextId::PreferencesNotesExtensionHint));

    const std::string base = app.paths().getAppBasePath();
    // The cancel leaves the local path equal to the base path, as it was at the start. The second
    // answer changes the CD and local directories and repeats the base.
    ui.directoriesAnswers = {std::nullopt, DirectoryChoices{dir / "cd", base, dir / "local"}};
    frame->command(commandNumber(CommandId::directories));
    EXPECT_EQ(ui.directoriesRequests.back().appBase, base);
    EXPECT_EQ(app.paths().getLocalBasePath(), base);
    frame->command(commandNumber(CommandId::directories));
    EXPECT_EQ(app.paths().getCDRomDrive(), dir / "cd");
    EXPECT_EQ(app.paths().getLocalBasePath(), dir / "local");
}

TEST_F(MainWindow, HelpShowsTheGuideAndSaysWhenItIsMissing)
{
    start();
    // The path is set outside the fixture and outlasts the window, so it is set back at the end of
    // the test.
    setUserGuidePathForTesting(QStringLiteral(LIBRAXIS_SOURCE "/docs/user-guide.md"));
    frame->command(commandNumber(CommandId::generalHelp));
    // Found by object name as a QWidget and then cast; a missing window stays null through the
    // cast and stops the test at the next line.
    auto* help = static_cast<HelpWindow*>(frame->findChild<QWidget*>("helpWindow"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Preferences")));
    // The result says whether the heading was found, as the pair of calls shows.
    EXPECT_TRUE(help->showSection(QStringLiteral("Add Bookshelf")));
    EXPECT_FALSE(help->showSection(QStringLiteral("no such heading anywhere")));
    help->close();

    setUserGuidePathForTesting(toQString(dir / "nothing/user-guide.md"));
    // Cleared so that the list compared below holds only what the second help command reports.
    ui.messages.clear();
    frame->command(commandNumber(CommandId::generalHelp));
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::HelpNotAvailable});
    setUserGuidePathForTesting({});
}

TEST_F(MainWindow, TheKeysWindowListsTheShortcutsOfTheCommands)
{
    start();
    QStringList shown;
    // Has to be registered before the command, which does not return until the modal window is
    // closed. The handler does that itself after reading the rows.
    whenModalShows([&shown](QWidget* modal) {
        auto* view = modal->findChild<QTreeView*>("keys");
        // Joins name and shortcut of each row, so "Open" and "Ctrl+O" become "Open=Ctrl+O". If the
        // tree is not found, nothing is collected and the checks below fail instead of crashing.
        for (int row = 0; view && row < view->model()->rowCount(); ++row)
            shown << view->model()->index(row, 0).data().toString() + QLatin1Char('=') +
                         view->model()->index(row, 1).data().toString();
        modal->close();
    });
    frame->command(commandNumber(CommandId::keysHelp));
    EXPECT_TRUE(shown.contains(QStringLiteral("Open=Ctrl+O"))) << shown.join(' ').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("General Help=F1"))) << shown.join(' ').toStdString();
}

TEST_F(MainWindow, OrderPrintedDocumentsWritesTheChosenBooksAfterTheOrderForm)
{
    // Written before the start, so the order form is in place when the state of the menu item is
    // worked out.
    writeFile(dir / "install/data/orderform.txt", "Send to: Documentation orders, Box 1");
    start();
    frame->updateMenuItems();
    EXPECT_TRUE(frame->menuAction(CommandId::orderPrintedDocuments)->isEnabled());
    // The group holds Zebra guide, alpha notes, Service manual and, one level down, Deep book. Of
    // these only Zebra guide has a number, Z-1.
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    // The path serves the first order and the empty answer cancels the second. The third needs
    // none, because nothing is left to order before a file is asked for.
    ui.saveFileAnswers = {dir / "order.txt", std::nullopt};
    frame->command(commandNumber(CommandId::orderPrintedDocuments));
    // Only the books with a document number below the group are ordered.
    EXPECT_EQ(readFile(dir / "order.txt"),
              "Send to: Documentation orders, Box 1\n\n" + libraxis::text(TextId::OrderListHeading) + "\nZ-1\t\tZebra guide\n");
    EXPECT_NE(ui.messages.back().text.find(dir / "order.txt"), std::string::npos);
    // The clipboard receives the same text as the file, order form included.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), readFile(dir / "order.txt"));

    // Cancel in the save window writes nothing; a choice without documents says so.
    std::filesystem::remove(dir / "order.txt");
    frame->command(commandNumber(CommandId::orderPrintedDocuments));
    EXPECT_FALSE(exists(dir / "order.txt"));
    ASSERT_TRUE(frame->selectInTree(entry("alpha notes")));
    frame->command(commandNumber(CommandId::orderPrintedDocuments));
    EXPECT_EQ(ui.messages.back().text, libraxis::text(TextId::OrderNothingToOrder));
}

// Values are passed in, shown as box texts and read back. Label and view are not touched and must
// return unchanged, while row 1 of the filter box gives distributorDocuments and "File Name" gives
// compareFileNames.
TEST(PreferencesWindows, TheBoxesOfferTheChoicesAndGiveTheirValues)
{
    PreferencesServiceDlg service(nullptr, ViewPreferences{2, iconView, allDocuments, comparePubNumbers, true});
    EXPECT_EQ(service.labelBox()->currentText().toStdString(), "Publication Number");
    EXPECT_EQ(service.viewBox()->currentText().toStdString(), "Icon");
    EXPECT_EQ(service.filterBox()->currentText().toStdString(), "All");
    EXPECT_EQ(service.sortBox()->currentText().toStdString(), "PublicationNumber");
    service.filterBox()->setCurrentIndex(1);
    // Looked up by its text, so the test does not depend on the order of the rows.
    service.sortBox()->setCurrentIndex(service.sortBox()->findText("File Name"));
    service.toolBarBox()->setChecked(false);
    EXPECT_EQ(service.values(), (ViewPreferences{2, iconView, distributorDocuments, compareFileNames, false}));

    // Without the filter box the filter stays as it was.
    PreferencesDlg user(nullptr, ViewPreferences{0, detailsView, serviceDocuments, compareNone, true});
    // This window has no filter box at all, so code that shares both windows must expect null
    // here.
    EXPECT_EQ(user.filterBox(), nullptr);
    // detailsView goes by the name "List" in the box.
    EXPECT_EQ(user.viewBox()->currentText().toStdString(), "List");
    EXPECT_EQ(user.values().filter, serviceDocuments);
}

// The choosers are replaced by functions that return a fixed path, so no real file window opens.
// Their inner checks run only when the button calls them; the results compared afterwards prove
// that it did.
TEST(PreferencesWindows, DirectoriesAndBookshelfFilesAreChosenWithBrowse)
{
    ShowDirectoriesDlg directories(nullptr, DirectoryChoices{"/media/cd", "/opt/lib", "/home/u/lib"});
    EXPECT_EQ(directories.cdDriveField()->maxLength(), 260);
    directories.setFolderChooser([](QWidget*, const QString&, const QString& start) {
        // Browsing starts at the root, although the field already holds /media/cd.
        EXPECT_EQ(start, QStringLiteral("/"));
        return QStringLiteral("/run/media/disc");
    });
    directories.browseButton()->click();
    // Browse replaces the CD directory alone; the other two come back as given.
    EXPECT_EQ(directories.directories(), (DirectoryChoices{"/run/media/disc", "/opt/lib", "/home/u/lib"}));

    AddNewBookshelfDlg add(nullptr, NewBookshelf{"Kept", ""});
    add.setStartDirectory(QStringLiteral("/opt/lib/data"));
    add.setFileChooser([](QWidget*, const QString&, const QString& start) {
        // The start directory is joined with the pattern *.lbs, so the window opens there and
        // lists data files.
        EXPECT_EQ(start, QStringLiteral("/opt/lib/data/*.lbs"));
        return QStringLiteral("/opt/lib/data/new.lbs");
    });
    add.browseButton()->click();
    // Browse fills in the data file and leaves the name already entered.
    EXPECT_EQ(add.entered().name, "Kept");
    EXPECT_EQ(add.entered().dataFile, "/opt/lib/data/new.lbs");
}

TEST_F(MainWindow, F1InADialogOpensTheGuideAtItsSection)
{
    start();
    setUserGuidePathForTesting(QStringLiteral(LIBRAXIS_SOURCE "/docs/user-guide.md"));
    SettingsDialog dialog(frame.get(), "txt");
    QString section;
    // Registered before exec(), which blocks until the handler closes the dialog.
    whenModalShows([&section](QWidget* modal) {
        // Without an active window Qt may report no focus widget; the key then goes to the dialog
        // itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key_F1);
        // The help window is looked for below the dialog, not below the frame as with the help
        // command. If none opened, section stays empty and the last check fails.
        if (auto* help = static_cast<HelpWindow*>(modal->findChild<QWidget*>("helpWindow"))) {
            // The guide's text cursor stands at the section it was opened at, so the text of its
            // block is the heading.
            const QTextCursor cursor = help->browser()->textCursor();
            section = cursor.block().text();
            help->close();
        }
        modal->close();
    });
    dialog.exec();
    // Set back before the check, so the path does not carry over to later tests whatever the
    // outcome.
    setUserGuidePathForTesting({});
    EXPECT_TRUE(section.contains(QStringLiteral("Settings"))) << section.toStdString();
}

} // namespace
} // namespace libraxis::test
