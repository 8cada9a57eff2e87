/*
 * Drives the favorites, comment, document colour and save-file windows with real widgets, either
 * by building a dialog directly or by calling QtUserInterface. In the second case a test first
 * gives whenModalShows a function that plays the user, because the call on ui answers only once
 * the window has been closed. The favorites tests share a fixture whose rows the dialogs read and
 * change through the callbacks of a FavoritesRequest, so the rows shown can be checked against
 * what the callbacks did.
 */
#include "ui/AnnotationDialogs.h"
#include "ui/QtUserInterface.h"

#include "common/ResourceTexts.h"
#include "support/ModalWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <optional>
#include <string>
#include <vector>

namespace libraxis {
namespace {

using test::whenModalShows;

// Reads the cells through the view's own model, so the rows come in the order the user sees, after
// any sorting.
std::vector<std::vector<std::string>> shownRows(QTreeView* list)
{
    std::vector<std::vector<std::string>> rows;
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < model->columnCount(); ++column)
            rows.back().push_back(model->index(row, column).data().toString().toStdString());
    }
    return rows;
}

// Two favorites; the window's button renames (edit) or removes (delete) the row it is given.
struct FavoritesWindowTest : ::testing::Test {
    // The callbacks capture the fixture and look at its members when they are called. A dialog
    // therefore gets the current rows each time it asks, and the request must not outlive the
    // fixture.
    FavoritesRequest request(FavoritesAction action)
    {
        FavoritesRequest result;
        result.action = action;
        result.title = "Favorites";
        result.rows = [this] { return rows; };
        result.act = [this](std::size_t row) {
            // Recorded before the range check, so that a call with a row that does not exist still
            // shows up in acted.
            acted.push_back(row);
            if (row >= rows.size())
                return;
            if (removes)
                rows.erase(rows.begin() + long(row));
            else
                rows[row].name = "Renamed";
        };
        return result;
    }

    std::vector<FavoriteRow> rows{{"Install guide", "Manuals", "Installation Guide", ""},
                                  {"Chapter", "Manuals", "Reference", "5"}};
    // The rows act was called with, in order. Each is an index into rows at the time of the call,
    // not a position in a sorted list.
    std::vector<std::size_t> acted;
    // Read when act runs, so it has to be set before the button is used and not necessarily before
    // request() is called.
    bool removes = false;
};

TEST_F(FavoritesWindowTest, ListTheFavoritesUnderTheirHeadings)
{
    const FavoritesRequest open = request(FavoritesAction::open);
    OpenFavoritesDlg dialog(nullptr, open);
    QTreeView* list = dialog.list();
    std::vector<std::string> headings;
    for (int column = 0; column < list->model()->columnCount(); ++column)
        headings.push_back(list->model()->headerData(column, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headings, (std::vector<std::string>{libraxis::text(TextId::ColumnName), "Bookshelf", "Book", "Page"}));
    EXPECT_EQ(shownRows(list), (std::vector<std::vector<std::string>>{
                                   {"Install guide", "Manuals", "Installation Guide", ""},
                                   {"Chapter", "Manuals", "Reference", "5"}}));
    EXPECT_EQ(dialog.actionButton()->text().toStdString(), "Open");
    // All three dialogs get the same open request, so these texts must come from the dialog class
    // and not from the request's action.
    EXPECT_EQ(EditFavoritesDlg(nullptr, open).actionButton()->text().toStdString(), "Edit");
    EXPECT_EQ(DeleteFavoritesDlg(nullptr, open).actionButton()->text().toStdString(), "Delete");

    // A click on a heading sorts; the button still acts on the favorite shown selected.
    list->header()->setSortIndicator(0, Qt::AscendingOrder);
    EXPECT_EQ(shownRows(list).front().front(), "Chapter");
    // Sorted by name, "Chapter" stands first although it is the second of the rows. Selecting
    // shown row 0 must therefore give row 1.
    list->setCurrentIndex(list->model()->index(0, 0));
    EXPECT_EQ(dialog.selectedRow(), std::optional<std::size_t>(1));
}

TEST_F(FavoritesWindowTest, TheButtonEnterAndDoubleClickActOnlyOnASelectedFavorite)
{
    enum class Trigger { button, enter, doubleClick };
    for (const Trigger trigger : {Trigger::button, Trigger::enter, Trigger::doubleClick}) {
        SCOPED_TRACE(int(trigger));
        // The three rounds share one fixture, and the round before has renamed the first row and
        // filled acted, so both are put back.
        acted.clear();
        rows[0].name = "Install guide";
        const FavoritesRequest edit = request(FavoritesAction::edit);
        EditFavoritesDlg dialog(nullptr, edit);
        dialog.show();
        // The mouse round needs a window that is laid out, because it takes the click position
        // from visualRect.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto fire = [&] {
            switch (trigger) {
            case Trigger::button:
                dialog.actionButton()->click();
                break;
            case Trigger::enter:
                QTest::keyClick(dialog.list(), Qt::Key_Return);
                break;
            case Trigger::doubleClick: {
                // visualRect answers in viewport coordinates, so the mouse events go to the
                // viewport and not to the list around it.
                const QRect rect = dialog.list()->visualRect(dialog.list()->model()->index(0, 0));
                // A double click comes after the click of its first press.
                QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, rect.center());
                QTest::mouseDClick(dialog.list()->viewport(), Qt::LeftButton, {}, rect.center());
                break;
            }
            }
        };
        // A double click selects the row with its own first press, so firing without a selection
        // can be tried only with the button and Enter.
        if (trigger != Trigger::doubleClick) {
            // Nothing selected: nothing happens, and the button says so by being disabled.
            EXPECT_FALSE(dialog.actionButton()->isEnabled());
            fire();
            EXPECT_TRUE(acted.empty());
        }
        dialog.selectRow(0);
        EXPECT_TRUE(dialog.actionButton()->isEnabled());
        fire();
        // Exactly one call is expected, also from the double click, whose first press is a click
        // of its own and must not act.
        EXPECT_EQ(acted, std::vector<std::size_t>{0});
        // The window stays open and shows the favorite as it is now.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(shownRows(dialog.list()).at(0).at(0), "Renamed");
    }
}

TEST_F(FavoritesWindowTest, DeletingShowsTheRestAndKeepsASelection)
{
    removes = true;
    const FavoritesRequest remove = request(FavoritesAction::remove);
    DeleteFavoritesDlg dialog(nullptr, remove);
    // Deleting row 1 leaves one favorite, which becomes the selected one as row 0. The second
    // click needs no new selection and deletes it, so act sees 1 and then 0, and the empty list
    // disables the button.
    dialog.selectRow(1);
    dialog.actionButton()->click();
    EXPECT_EQ(shownRows(dialog.list()).size(), 1u);
    EXPECT_EQ(dialog.selectedRow(), std::optional<std::size_t>(0));
    dialog.actionButton()->click();
    EXPECT_TRUE(shownRows(dialog.list()).empty());
    EXPECT_FALSE(dialog.actionButton()->isEnabled());
    EXPECT_EQ(acted, (std::vector<std::size_t>{1, 0}));
}

TEST_F(FavoritesWindowTest, OpenAnswersTheChosenFavoriteAndNothingOnCancel)
{
    QtUserInterface ui;
    // Has to be set up before showFavorites, which does not return while the window is open.
    whenModalShows([](QWidget* modal) {
        auto* dialog = dynamic_cast<OpenFavoritesDlg*>(modal);
        ASSERT_TRUE(dialog);
        QTest::keyClick(dialog->list(), Qt::Key_Return); // nothing selected: stays open
        EXPECT_TRUE(dialog->isVisible());
        dialog->selectRow(1);
        QTest::keyClick(dialog->list(), Qt::Key_Return);
    });
    EXPECT_EQ(ui.showFavorites(request(FavoritesAction::open)), std::optional<std::size_t>(1));

    whenModalShows([](QWidget* modal) {
        auto* dialog = dynamic_cast<OpenFavoritesDlg*>(modal);
        ASSERT_TRUE(dialog);
        // A favorite is selected before closing, so the empty answer shows that a selection alone
        // is not taken as a choice.
        dialog->selectRow(0);
        modal->findChild<QPushButton*>("close")->click();
    });
    EXPECT_EQ(ui.showFavorites(request(FavoritesAction::open)), std::nullopt);
}

TEST(CommentWindow, ShowsTheCommentAndAnswersWithTheEditsOnOkOnly)
{
    CommentFields fields;
    fields.title = "Guide";
    fields.documentNumber = "DOC-1";
    fields.revision = "C";
    fields.fileName = "guide.pdf";
    // True stands for Yes and false for No, so question 0 starts with its yes button checked and
    // question 1 with its no button.
    fields.answers = {true, false, true, true, true, true};
    fields.remarks[1] = "unclear";
    fields.comment = "Keep";

    // Both rounds make the same edits and differ only in the last button, so the empty answer of
    // the second round is due to Cancel and not to a lack of changes.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        QtUserInterface ui;
        std::vector<std::string> shown;
        whenModalShows([&](QWidget* modal) {
            auto* dialog = dynamic_cast<CommentDlg*>(modal);
            ASSERT_TRUE(dialog);
            for (const char* name : {"title", "documentNumber", "revision", "fileName"})
                shown.push_back(dialog->findChild<QLabel*>(name)->text().toStdString());
            EXPECT_TRUE(dialog->yesButton(0)->isChecked());
            EXPECT_TRUE(dialog->noButton(1)->isChecked());
            EXPECT_EQ(dialog->remarkEntry(1)->text().toStdString(), "unclear");
            EXPECT_EQ(dialog->commentEntry()->text().toStdString(), "Keep");
            // The two clicks change one answer from Yes to No and another from No to Yes, which
            // covers both directions. Remark 5 is that of the last of the six questions.
            dialog->noButton(0)->click();
            dialog->yesButton(1)->click();
            dialog->remarkEntry(5)->setText("six");
            dialog->commentEntry()->setText("Needs an index");
            modal->findChild<QPushButton*>(ok ? "ok" : "cancel")->click();
        });
        const std::optional<CommentFields> answer = ui.editComment(fields);
        // The function above ran inside editComment, so shown is already filled here, in the order
        // of the label names.
        EXPECT_EQ(shown, (std::vector<std::string>{"Guide", "DOC-1", "C", "guide.pdf"}));
        if (!ok) {
            EXPECT_EQ(answer, std::nullopt);
            continue;
        }
        // Starting from the original fields also checks that what was not edited, such as the
        // remark "unclear", comes back unchanged.
        CommentFields expected = fields;
        expected.answers = {false, true, true, true, true, true};
        expected.remarks[5] = "six";
        expected.comment = "Needs an index";
        EXPECT_EQ(answer, expected);
    }
}

TEST(DocumentColoursWindow, ChangesASwatchInTheColourWindowAndAnswersOnOkOnly)
{
    // By position these are hypertext, match foreground and window background. The fourth has no
    // colour set.
    const ColorChoices colors{RgbColor{255, 0, 0}, RgbColor{0, 0, 0}, RgbColor{255, 255, 255}, std::nullopt};
    struct Case {
        bool chooseInColourWindow;
        bool ok;
    };
    // The third case accepts a new colour in the colour window and then cancels the document
    // window, which must drop that colour as well.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(std::to_string(c.chooseInColourWindow) + std::to_string(c.ok));
        QtUserInterface ui;
        QColor before;
        // Two windows are nested here. The outer function prepares the inner one and only then
        // clicks the swatch's button, because that click opens the colour window. The dialog
        // pointer is captured by value, since it is a local variable of the outer function.
        whenModalShows([&](QWidget* modal) {
            auto* dialog = dynamic_cast<DocColorsDlg*>(modal);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->getHypertextColor(), QColor(255, 0, 0));
            EXPECT_EQ(dialog->getWindowBackgroundColor(), QColor(255, 255, 255));
            before = dialog->getMatchForegroundColor();
            // The colour window opens preset with the swatch's colour.
            whenModalShows([&, dialog](QWidget* chooser) {
                auto* colours = qobject_cast<QColorDialog*>(chooser);
                ASSERT_TRUE(colours);
                EXPECT_EQ(colours->currentColor(), before);
                // Set in every case, so that rejecting the colour window has a changed colour to
                // throw away.
                colours->setCurrentColor(QColor(10, 20, 30));
                if (c.chooseInColourWindow)
                    colours->accept();
                else
                    colours->reject();
                // The click on OK or Cancel waits for the event loop, so the colour window can
                // finish closing and the document window can take over its result first. The case
                // is copied because the function runs later, and with dialog as context it does
                // not run once the dialog is gone.
                QTimer::singleShot(0, dialog, [dialog, c] {
                    dialog->findChild<QPushButton*>(c.ok ? "ok" : "cancel")->click();
                });
            });
            dialog->changeButton(DocColorsDlg::matchForeground)->click();
        });
        const auto answer = ui.editDocumentColors(colors);
        if (!c.ok) {
            EXPECT_EQ(answer, std::nullopt);
            continue;
        }
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)[0], (RgbColor{255, 0, 0}));
        // Only the match foreground may change: to 10, 20, 30 when the colour window was accepted,
        // otherwise it stays black.
        EXPECT_EQ((*answer)[1], (c.chooseInColourWindow ? RgbColor{10, 20, 30} : RgbColor{0, 0, 0}));
        EXPECT_EQ((*answer)[2], (RgbColor{255, 255, 255}));
    }
}

TEST(SaveFileWindow, ProposesTheNameAndAnswersThePathChosen)
{
    test::TempDir dir;
    QtUserInterface ui;
    for (const bool save : {true, false}) {
        QString proposed;
        whenModalShows([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            // The proposed path is split by the dialog: its directory is opened and its file name
            // is preselected.
            EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.path());
            proposed = dialog->selectedFiles().value(0);
            // QFileDialog makes accept() protected, so it is called through QDialog, where it is
            // public. It is virtual, so the file dialog's own version still runs.
            if (save)
                static_cast<QDialog*>(dialog)->accept();
            else
                dialog->reject();
        });
        const auto answer = ui.askSaveFileName({"Export Comments", dir / "COMMENTS.TXT", "Text files (*.txt *.TXT)"});
        // The name is proposed in both rounds, but cancelling must not answer with it.
        EXPECT_EQ(proposed.toStdString(), dir / "COMMENTS.TXT");
        EXPECT_EQ(answer, save ? std::optional<std::string>(dir / "COMMENTS.TXT") : std::nullopt);
    }
}

} // namespace
} // namespace libraxis
