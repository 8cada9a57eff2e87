/*
 * Drives the Qt windows of the user interface without a person at the screen. Most tests hand
 * whenModalShows a callback and then call a QtUserInterface method that blocks while its window is
 * open; the callback fills in the window and closes it, and the method returns the answer to be
 * checked. The callback has to be registered before the blocking call and has to end the window,
 * or the call would not return. Widgets are mostly found by object name, so renaming one in a
 * dialog breaks these tests.
 */
#include "ui/Dialogs.h"
#include "ui/QtUserInterface.h"

#include "common/ResourceTexts.h"
#include "support/ModalWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace libraxis {
namespace {

using test::whenModalShows;

TEST(QtMessageBoxes, CarryTheStandardTitleAndAnswerWithTheButtonPressed)
{
    QtUserInterface ui;
    struct Case {
        MessageStyle style;
        QMessageBox::StandardButton press;
        MessageResult expected;
    };
    const Case cases[] = {
        {MessageStyle::error(), QMessageBox::Ok, MessageResult::Ok},
        {MessageStyle::question(), QMessageBox::Yes, MessageResult::Yes},
        {MessageStyle::question(), QMessageBox::No, MessageResult::No},
        {{MessageIcon::Warning, MessageButtons::RetryCancel, MessageResult::Cancel}, QMessageBox::Retry,
         MessageResult::Retry},
    };
    for (const Case& c : cases) {
        QString title;
        QString text;
        whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            // Copied out while the box exists; the comparison waits until messageBox has returned.
            title = box->windowTitle();
            text = box->text();
            box->button(c.press)->click();
        });
        EXPECT_EQ(messageBox(ui, TextId::FunctionNotAvailable, c.style), c.expected);
        EXPECT_EQ(title.toStdString(), messageBoxTitle());
        EXPECT_EQ(text.toStdString(), libraxis::text(TextId::FunctionNotAvailable));
    }
}

TEST(QtDialogs, TwoButtonQuestionAnswersOneOrTwo)
{
    QtUserInterface ui;
    for (const int button : {1, 2}) {
        whenModalShows([button](QWidget* modal) {
            // The object name carries the answer: "button1" must give 1 and "button2" must give 2.
            modal->findChild<QPushButton*>(QString("button%1").arg(button))->click();
        });
        EXPECT_EQ(ui.askTwoButtons({"Title", "Replace the file?", "Replace", "CD", 2}), button);
    }
}

TEST(QtDialogs, ListOpensWithItsPreselectionAndCheckBox)
{
    QtUserInterface ui;
    bool checkShown = false;
    whenModalShows([&](QWidget* modal) {
        auto* check = modal->findChild<QCheckBox*>("check");
        checkShown = check->isVisible();
        check->setChecked(true);
        // accept() belongs to QDialog, and the callback only gets a QWidget, hence the cast.
        static_cast<QDialog*>(modal)->accept();
    });
    const auto answer = ui.chooseFromList({"Bookshelves", {"one", "two", "three"}, "Also the deleted ones", {1}, ""});
    ASSERT_TRUE(answer);
    // The callback touches nothing but the check box, so the selected row can only come from the
    // preselection. Rows count from zero: 1 is "two".
    EXPECT_EQ(answer->selected, std::vector<std::size_t>{1});
    EXPECT_TRUE(answer->checked);
    EXPECT_TRUE(checkShown);

    whenModalShows([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(ui.chooseFromList({"Bookshelves", {"one"}, "", {}, ""}));
}

TEST(QtDialogs, EnterChoosesTheRowWithTheFocusWhenNothingIsPreselected)
{
    QtUserInterface ui;
    whenModalShows([](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>("list");
        // The focus on the second row, nothing selected: as after moving with the arrow keys.
        list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::NoUpdate);
        list->setFocus();
        // The key alone must close the window, as the callback does not call accept(). The row
        // then has to come from the current index, since the selection is empty.
        QTest::keyClick(list, Qt::Key_Return);
    });
    const auto answer = ui.chooseFromList({"Bookshelves", {"one", "two", "three"}, "", {}, ""});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->selected, std::vector<std::size_t>{1});
}

TEST(QtDialogs, OneLineEntryStartsWithItsPresetAndGivesNothingWhenCancelled)
{
    QtUserInterface ui;
    whenModalShows([](QWidget* modal) {
        auto* entry = modal->findChild<QLineEdit*>("entry");
        EXPECT_EQ(entry->text().toStdString(), "/media/cdrom");
        entry->setText("/mnt/disc");
        static_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(ui.askLine({"Location", "Where is the CD?", "/media/cdrom", TextId::None}), "/mnt/disc");
    whenModalShows([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    // Cancel gives no value at all, which a caller can tell apart from an empty line that was
    // confirmed.
    EXPECT_EQ(ui.askLine({"Location", "Where is the CD?", "", TextId::None}), std::nullopt);
}

TEST(QtDialogs, TheLocationWindowIsTitledWithTheProgramAndBrowsesForAFolder)
{
    test::TempDir dir;
    // Both folders must exist: the chooser opens in one and accepts the other, and QFileDialog
    // does not accept a missing directory in this mode.
    test::makeDirectories(dir / "preset");
    test::makeDirectories(dir / "picked");
    QtUserInterface ui;
    QString title;
    QString chooserStart;
    std::string afterBrowse;
    whenModalShows([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* browse = modal->findChild<QPushButton*>("browse");
        // A missing button is handled by hand because an ASSERT would leave the callback with the
        // window still open, and askLocation would go on waiting. The chooser below is treated the
        // same way.
        if (!browse) {
            ADD_FAILURE() << "no Browse button";
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        // The desktop's folder chooser opens at the entered folder.
        whenModalShows([&](QWidget* chooser) {
            auto* folders = qobject_cast<QFileDialog*>(chooser);
            if (!folders) {
                ADD_FAILURE() << "no folder chooser";
                static_cast<QDialog*>(chooser)->reject();
                return;
            }
            chooserStart = folders->directory().absolutePath();
            EXPECT_EQ(folders->fileMode(), QFileDialog::Directory);
            folders->setDirectory(QString::fromStdString(dir / "picked"));
            static_cast<QDialog*>(folders)->accept(); // QFileDialog::accept, through the public base
        });
        // Blocks until the chooser is closed, so the callback for the chooser had to be registered
        // first. By the next line the picked folder must already stand in the entry.
        browse->click();
        afterBrowse = modal->findChild<QLineEdit*>("entry")->text().toStdString();
        static_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(ui.askLocation({"File Extraction Location", "Location unless modified by user", dir / "preset"}),
              dir / "picked");
    EXPECT_EQ(title, programTitle("File Extraction Location"));
    EXPECT_EQ(chooserStart.toStdString(), dir / "preset");
    EXPECT_EQ(afterBrowse, dir / "picked");

    // A chooser closed without a choice leaves the entry; Cancel gives nothing.
    whenModalShows([&](QWidget* modal) {
        auto* location = static_cast<LocationDlg*>(modal);
        // Replaces the desktop's chooser with one that returns an empty string, the sign for no
        // choice. No second window opens, so no nested callback is needed.
        location->setFolderChooser([](QWidget*, const QString&, const QString&) { return QString(); });
        location->browseButton()->click();
        afterBrowse = location->getEntry();
        location->reject();
    });
    EXPECT_EQ(ui.askLocation({"Group Extraction Location", "", dir / "preset"}), std::nullopt);
    EXPECT_EQ(afterBrowse, dir / "preset");
}

// This window is shown without blocking, so the test can act on it directly. Neither Cancel nor a
// close request hides it: whoever does the work has to look at cancelled() and take the window
// down.
TEST(QtDialogs, CancellingTheProgressWindowOnlyRaisesItsFlag)
{
    ProgressBar2 progress(nullptr, "Status");
    progress.show();
    progress.setRange(0, 3);
    progress.step();
    EXPECT_FALSE(progress.cancelled());
    progress.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_TRUE(progress.cancelled());
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(progress.close()); // the close request is a cancel too
    EXPECT_TRUE(progress.isVisible());
}

// Three windows follow one another: a password window with "secret" and "other", the message box
// about the difference, and a password window with "secret" twice. The count covers the password
// windows alone, hence 2.
TEST(QtDialogs, NewPasswordIsAskedAgainUntilBothEntriesAgree)
{
    QtUserInterface ui;
    int windows = 0;
    // Held in a std::function so that the callback can name itself and register again for the
    // window that comes next.
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::Ok)->click();
            whenModalShows(answer);
            return;
        }
        ++windows;
        modal->findChild<QLineEdit*>("first")->setText("secret");
        modal->findChild<QLineEdit*>("second")->setText(windows == 1 ? "other" : "secret");
        // Registered before accept(), because the message box opens while accept() is still
        // running. The second round agrees and expects no further window.
        if (windows == 1)
            whenModalShows(answer);
        static_cast<QDialog*>(modal)->accept();
    };
    whenModalShows(answer);
    EXPECT_EQ(ui.askNewPassword(), "secret");
    EXPECT_EQ(windows, 2);
}

} // namespace
} // namespace libraxis
