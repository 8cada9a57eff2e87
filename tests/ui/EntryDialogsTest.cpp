/*
 * Exercises the windows for editing entries, naming containers, copying a book and selecting
 * books. Part of the tests build a dialog directly and read its state or values(), with callbacks
 * standing in for the rest of the program; the others go through QtUserInterface, where a callback
 * registered with whenModalShows beforehand has to fill in and close the blocking window. The
 * requests carry rows of a text and a number, and the dialogs answer with the number, not with the
 * row's position. BookSelection supplies the request, the filter and the action for the book
 * selection tests.
 */
#include "ui/EntryDialogs.h"
#include "ui/QtUserInterface.h"

#include "common/ResourceTexts.h"
#include "support/ModalWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

namespace libraxis {
namespace {

using test::whenModalShows;

// The numbers differ from the row positions where it matters: group 5 is the second group offered,
// so a dialog that returned a position would be caught. The callbacks for browsing and for new
// directories and groups are left unset; a test that presses those buttons has to supply them.
EntryFormRequest bookRequest()
{
    EntryFormRequest request;
    request.kind = EntryKind::book;
    request.title = "Add Book";
    request.directories = {{"$+HOME.\\books\\", 1}, {"$+HOME.\\books\\pack.lcp", 2}};
    request.groups = {{"Start", 1}, {"Start / Nested", 5}};
    request.links = {{"Zebra guide (zebra.zzt)", 2}};
    request.securityLevels = {{"ga", 16}, {"distributor", 32}, {"internal", 64}, {"service", 128}};
    request.fileTypes = {{"doc", 0}, {"hlp", 1}, {"win", 2}};
    return request;
}

// Fills exactly the four fields that OK insists on. The directory, group and link boxes stay as
// they are, since OK does not require a choice in them.
void fill(EntryDialog& dialog)
{
    dialog.fileNameField()->setText("new.zzt");
    dialog.titleField()->setText("New book");
    dialog.descriptionField()->setText("About the new book");
    dialog.categoryField()->setText("2");
}

TEST(EntryDialogs, TheBookWindowStartsWithItsPresetsAndGivesWhatWasEntered)
{
    const EntryFormRequest request = bookRequest();
    // The empty refusal callback is enough here because accept() is not called; values() reads the
    // fields as they stand.
    EditInfoDialog dialog(nullptr, request, {});
    // -1 is the number of the row for no choice. An empty box would give 0 instead, since toInt()
    // of an invalid QVariant is 0.
    EXPECT_EQ(dialog.directoryBox()->currentData().toInt(), -1); // no directory preselected
    EXPECT_EQ(dialog.groupBox()->currentData().toInt(), -1);
    EXPECT_EQ(dialog.linkBox()->currentData().toInt(), -1);
    EXPECT_EQ(dialog.levelBox()->currentText().toStdString(), "ga");
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("protection0")->isChecked());
    // The parameters field does not exist in the window for a book.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("parameters"));

    fill(dialog);
    dialog.directoryBox()->setCurrentIndex(dialog.directoryBox()->findData(2));
    dialog.groupBox()->setCurrentIndex(dialog.groupBox()->findData(5));
    dialog.linkBox()->setCurrentIndex(dialog.linkBox()->findData(2));
    // The level box has no row for no choice: position 3 is "service", the fourth level of the
    // request, and gives 128 below.
    dialog.levelBox()->setCurrentIndex(3);
    dialog.findChild<QComboBox*>("fileType")->setCurrentIndex(2);
    dialog.findChild<QCheckBox*>("compressed")->setChecked(true);
    // The digit in the object name is the value: protection2 comes back as 2.
    dialog.findChild<QRadioButton*>("protection2")->setChecked(true);
    const EntryFormValues values = dialog.values();
    EXPECT_EQ(values.fileName, "new.zzt");
    EXPECT_EQ(values.category, "2");
    EXPECT_EQ(values.directory, 2);
    EXPECT_EQ(values.group, 5);
    EXPECT_EQ(values.link, 2);
    EXPECT_EQ(values.securityLevel, 128);
    EXPECT_EQ(values.fileType, 2);
    EXPECT_TRUE(values.compressed);
    EXPECT_EQ(values.protection, 2);
}

TEST(EntryDialogs, OkIsRefusedWithTheMessageOfTheFirstEmptyFieldWhichGetsTheFocus)
{
    const EntryFormRequest request = bookRequest();
    std::vector<TextId> refusals;
    EditInfoDialog dialog(nullptr, request, [&](TextId id) { refusals.push_back(id); });
    dialog.show();
    // QApplication::focusWidget() reports a widget only while a window of the program is active,
    // so the focus checks below depend on this and on the wait that follows.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    fill(dialog);
    // Emptied one after another from the last one checked: each refusal names the first still empty.
    struct Case {
        QLineEdit* emptied;
        TextId message;
    };
    // The reverse of the order in which OK checks the fields. Nothing is refilled between rounds:
    // the first round lacks only the category, the second also the description, and in the last
    // one all four are empty and the file name must be named.
    const Case cases[] = {{dialog.categoryField(), TextId::EnterCategoryNumber},
                          {dialog.descriptionField(), TextId::EnterDescription},
                          {dialog.titleField(), TextId::EnterTitle},
                          {dialog.fileNameField(), TextId::EnterFileName}};
    for (const Case& c : cases) {
        c.emptied->clear();
        dialog.titleField()->setFocus(); // somewhere else than the field when it is not the title
        if (c.emptied == dialog.titleField())
            dialog.fileNameField()->setFocus();
        // Drops the message of the round before, so that the comparison also proves that just one
        // refusal came from this accept().
        refusals.clear();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(refusals, std::vector<TextId>{c.message});
        EXPECT_EQ(QApplication::focusWidget(), c.emptied);
    }
    // With the four fields filled again the same dialog closes, although no directory was chosen.
    fill(dialog);
    refusals.clear();
    dialog.accept();
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(EntryDialogs, TheGroupWindowAsksForTitleAndDescriptionOnly)
{
    EntryFormRequest request;
    request.kind = EntryKind::group;
    request.groups = {{"Start", 1}};
    request.securityLevels = {{"ga", 16}};
    std::vector<TextId> refusals;
    EditGroupDialog dialog(nullptr, request, [&](TextId id) { refusals.push_back(id); });
    // A field or button that this window does not have is reported as a null pointer, so code
    // shared by the entry windows must test for it.
    EXPECT_FALSE(dialog.fileNameField());
    EXPECT_FALSE(dialog.categoryField());
    EXPECT_FALSE(dialog.browseButton());
    // The first accept() meets two empty fields and reports only the title, the second reports the
    // description, and the third goes through. Hence two refusals in all.
    dialog.accept();
    dialog.titleField()->setText("Group");
    dialog.accept();
    dialog.descriptionField()->setText("A group");
    // Position 0 is the row for no group, so position 1 is "Start", whose number is 1.
    dialog.groupBox()->setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(refusals, (std::vector<TextId>{TextId::EnterTitle, TextId::EnterDescription}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.values().group, 1);
}

TEST(EntryDialogs, TheButtonsSelectWhatTheyFoundOrMade)
{
    EntryFormRequest request = bookRequest();
    std::vector<int> browsedFrom;
    // Receives the number of the selected directory and returns a file with its directory as a
    // row. 101 is not among the rows of the request, so the dialog has to add it before it can
    // select it.
    request.browse = [&](int directory) -> std::optional<BrowsedFile> {
        browsedFrom.push_back(directory);
        return BrowsedFile{"chosen.zzt", {"\\tmp\\new\\", 101}};
    };
    request.newDirectory = [] { return std::optional<ChoiceRow>(ChoiceRow{"$+HOME.\\more\\", 102}); };
    std::vector<int> groupFrom;
    request.newGroup = [&](int group) {
        groupFrom.push_back(group);
        return std::optional<ChoiceRow>(ChoiceRow{"Start / Fresh", 9});
    };
    EditProgramDialog dialog(nullptr, request, {});
    dialog.directoryBox()->setCurrentIndex(dialog.directoryBox()->findData(1));
    dialog.browseButton()->click();
    EXPECT_EQ(browsedFrom, std::vector<int>{1});
    EXPECT_EQ(dialog.fileNameField()->text().toStdString(), "chosen.zzt");
    EXPECT_EQ(dialog.directoryBox()->currentText().toStdString(), "\\tmp\\new\\");
    EXPECT_EQ(dialog.values().directory, 101);
    // Counted after the first browse, when the new directory is already listed; a second browse
    // with the same result must leave the count alone.
    const int rows = dialog.directoryBox()->count();
    dialog.browseButton()->click(); // the same directory again is not listed twice
    EXPECT_EQ(dialog.directoryBox()->count(), rows);

    dialog.newDirectoryButton()->click();
    EXPECT_EQ(dialog.values().directory, 102);
    // The selected group's number goes to the callback as the place for the new group: 1 goes in,
    // and the returned row 9 becomes the selection.
    dialog.groupBox()->setCurrentIndex(dialog.groupBox()->findData(1));
    dialog.newGroupButton()->click();
    EXPECT_EQ(groupFrom, std::vector<int>{1});
    EXPECT_EQ(dialog.values().group, 9);
}

TEST(EntryDialogs, ThroughThePortOkGivesTheValuesAndCancelNothing)
{
    QtUserInterface ui;
    EntryFormRequest request = bookRequest();
    request.values.title = "Old title";
    whenModalShows([](QWidget* modal) {
        auto* dialog = dynamic_cast<EditInfoDialog*>(modal);
        ASSERT_TRUE(dialog);
        fill(*dialog);
        dialog->findChild<QPushButton*>("ok")->click();
    });
    const auto values = ui.editEntry(request);
    ASSERT_TRUE(values);
    // fill() wrote over the preset "Old title", so the answer comes from the fields and not from
    // the request.
    EXPECT_EQ(values->title, "New book");

    whenModalShows([](QWidget* modal) { modal->findChild<QPushButton*>("cancel")->click(); });
    EXPECT_FALSE(ui.editEntry(request));

    // An empty field keeps the window open with a message box over it.
    request.kind = EntryKind::program;
    QString shown;
    whenModalShows([&](QWidget* modal) {
        // Becomes null by itself when the window is destroyed, so the delayed call below cannot
        // reach a window that is gone.
        QPointer<QWidget> window = modal;
        // The message box opens while OK is being pressed: watch for it first.
        auto* watch = new QTimer;
        QObject::connect(watch, &QTimer::timeout, [watch, window, &shown] {
            // Until the message box opens, the active modal window is the entry window; the cast
            // then gives null and the timer simply tries again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the box is answered, so it cannot fire again. deleteLater() is used
            // because this code runs inside the timer's own signal.
            watch->stop();
            watch->deleteLater();
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
            // Cancel is put off to the next turn of the event loop, as the OK press that opened
            // the box has not returned yet.
            QTimer::singleShot(0, [window] {
                if (window)
                    window->findChild<QPushButton*>("cancel")->click();
            });
        });
        // Has to run before OK is pressed, since that press does not return until the box is
        // answered.
        watch->start(10);
        modal->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_FALSE(ui.editEntry(request));
    EXPECT_EQ(shown.toStdString(), libraxis::text(TextId::EnterFileName));
}

TEST(EntryDialogs, TheNewContainerWindowGivesArchiveOrDirectoryAndPath)
{
    QtUserInterface ui;
    struct Case {
        bool directory;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        whenModalShows([&](QWidget* modal) {
            auto* dialog = dynamic_cast<ArchiveOrDirectoryEntryDlg*>(modal);
            ASSERT_TRUE(dialog);
            // The archive is the preset choice. The first case leaves it alone and the second has
            // to switch over, so both answers are covered.
            EXPECT_TRUE(dialog->archiveButton()->isChecked());
            EXPECT_TRUE(dialog->pathField()->text().isEmpty());
            if (c.directory)
                dialog->directoryButton()->setChecked(true);
            dialog->pathField()->setText("$+HOME.\\more");
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        const auto answer = ui.askContainerPath();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->directory, c.directory);
        EXPECT_EQ(answer->path, "$+HOME.\\more");
    }
    whenModalShows([](QWidget* modal) { modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); });
    EXPECT_FALSE(ui.askContainerPath());
}

TEST(EntryDialogs, TheCopyBookWindowOffersTheDirectoriesAndTakesOnlyANamedOne)
{
    QtUserInterface ui;
    const CopyBookRequest request{"Guide (guide.inf)", "/lib/books/", {"/lib/data/", "/lib/books/"}};
    whenModalShows([](QWidget* modal) {
        auto* dialog = dynamic_cast<CopyBookDlg*>(modal);
        ASSERT_TRUE(dialog);
        QPushButton* ok = modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(dialog->directoryBox()->count(), 2);
        // The box opens on the first listed directory and not on "/lib/books/", which the request
        // names separately and also lists.
        EXPECT_EQ(dialog->directoryBox()->currentText(), "/lib/data/");
        // Blanks alone do not count as a name, so OK is disabled.
        dialog->directoryBox()->setEditText("  ");
        EXPECT_FALSE(ok->isEnabled());
        // A directory outside the offered ones is allowed, and it is returned as typed, without a
        // slash added at the end.
        dialog->directoryBox()->setEditText("/lib/new");
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    EXPECT_EQ(ui.askCopyBookTarget(request), std::optional<std::string>("/lib/new"));
    whenModalShows([](QWidget* modal) { modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); });
    EXPECT_EQ(ui.askCopyBookTarget(request), std::nullopt);
}

// A request with four rows, three of level 1 and one of level 2, whose callbacks read and write
// the fixture. Tests adjust the request before they build the dialog from it.
class BookSelection : public ::testing::Test {
protected:
    BookSelection()
    {
        request.title = "Mark Books Deleted";
        request.actionLabel = "&Delete";
        for (const char* title : {"Zebra", "Alpha", "Service", "Beta"}) {
            BookRow row;
            row.title = title;
            row.fileName = QString(title).toLower().toStdString() + ".zzt";
            request.rows.push_back(row);
        }
        // Apart from allDocuments, a row passes when "the filter is customer" and "the level is 1"
        // are both true or both false. Row 2 with level 2 fails under customerDocuments (true
        // against false) and passes under serviceDocuments (false against false); row 0 does the
        // opposite.
        request.passesFilter = [this](std::size_t row, AccessType filter) {
            return filter == allDocuments || (filter == customerDocuments) == (levels[row] == 1);
        };
        // Each call is logged, including the one for row 3, Beta, which answers 0 for not done.
        request.act = [this](std::size_t row) {
            acted.push_back(row);
            return row == 3 ? 0 : 1;
        };
    }

    // Indexed by the row's position in request.rows, like the numbers in acted and listedRows().
    std::vector<int> levels{1, 1, 2, 1};
    std::vector<std::size_t> acted;
    BookSelectRequest request;
};

TEST_F(BookSelection, ListsWhatItsFilterPassesInItsSortOrder)
{
    BookSelectDlg dialog(nullptr, request);
    EXPECT_EQ(dialog.listedRows(), (std::vector<std::size_t>{0, 1, 3})); // customer documents first
    dialog.setFilter(allDocuments);
    EXPECT_EQ(dialog.listedRows(), (std::vector<std::size_t>{0, 1, 2, 3}));
    dialog.setSort(BookRowModel::title);
    // Still the request's own row numbers, now ordered by title: Alpha 1, Beta 3, Service 2, Zebra
    // 0.
    EXPECT_EQ(dialog.listedRows(), (std::vector<std::size_t>{1, 3, 2, 0}));
    // The menus choose the same.
    auto* menus = dialog.findChild<QMenuBar*>();
    ASSERT_TRUE(menus);
    QMenu* documents = dialog.findChild<QMenu*>("documentsMenu");
    ASSERT_TRUE(documents);
    documents->actions().at(1)->trigger(); // service
    EXPECT_EQ(dialog.listedRows(), std::vector<std::size_t>{2});
    dialog.findChild<QMenu*>("viewMenu")->actions().at(1)->trigger();
    // The dialog is not shown in this test, so isVisible() would be false for any child;
    // isVisibleTo() asks whether the view would appear together with the dialog.
    EXPECT_TRUE(dialog.detailsView()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.actionButton()->text().toStdString(), "&Delete");
    EXPECT_FALSE(dialog.actionButton()->isEnabled()); // nothing selected
}

TEST_F(BookSelection, TheActionRunsOnEachSelectedRowAndRemovesThoseItDid)
{
    request.multipleSelection = true;
    request.removeAfterAction = true;
    BookSelectDlg dialog(nullptr, request);
    // selectRow() counts positions in the list, not rows of the request. The customer filter lists
    // 0, 1 and 3, so position 2 is row 3.
    dialog.selectRow(0);
    dialog.selectRow(2, true); // Beta, which the action refuses
    dialog.selectRow(1, true);
    ASSERT_TRUE(dialog.actionButton()->isEnabled());
    dialog.actionButton()->click();
    // The action follows the order of the list, although the rows were selected in the order 0, 2,
    // 1. Row 3 stays listed afterwards because its action answered 0, and it is no longer
    // selected.
    EXPECT_EQ(acted, (std::vector<std::size_t>{0, 1, 3}));
    EXPECT_EQ(dialog.listedRows(), std::vector<std::size_t>{3});
    EXPECT_TRUE(dialog.detailsView()->selectionModel()->selectedRows().isEmpty());
}

TEST_F(BookSelection, SelectionIsSingleUnlessTheOpenerAsksForMore)
{
    for (const bool multiple : {false, true}) {
        request.multipleSelection = multiple;
        // Both rounds share the fixture, so the log of the first would otherwise count in the
        // second.
        acted.clear();
        BookSelectDlg dialog(nullptr, request);
        dialog.show(); // in the name view: a click selects a row's first column only
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QListView* view = dialog.listView();
        // visualRect() gives coordinates of the viewport, so the click must be sent to the
        // viewport and not to the view itself.
        const auto click = [view](int row, Qt::KeyboardModifiers keys) {
            const QRect rect = view->visualRect(view->model()->index(row, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, rect.center());
        };
        click(0, Qt::NoModifier);
        // With Ctrl held the second click adds a row if several are allowed; in single selection
        // just one row remains, so the action runs once.
        click(1, Qt::ControlModifier);
        dialog.actionButton()->click();
        EXPECT_EQ(acted.size(), multiple ? 2u : 1u);
        // Without removeAfterAction the rows stay.
        EXPECT_EQ(dialog.listedRows().size(), 3u);
    }
}

} // namespace
} // namespace libraxis
