// What a user meets first: the splash, the desktop's view of the program, the
// change-password window, and the sample installation opening each mode with
// its documented password, all through the real windows.

#include "app/Startup.h"
#include "common/Branding.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "support/ModalWindows.h"
#include "ui/Dialogs.h"
#include "ui/MainFrame.h"
#include "ui/ProgramIdentity.h"
#include "ui/QtUserInterface.h"
#include "ui/SplashWindow.h"
#include "viewing/ViewingTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace libraxis {
namespace {

using test::whenModalShows;

// Acts on the next modal window of type W (another modal may be open below it).
template <typename W>
void whenModalOfTypeShows(std::function<void(W*)> act)
{
    // A modal dialog blocks its caller in an event loop of its own, so the action has to be set up
    // beforehand and run from a timer inside that loop. Every 10 ms the timer looks at the active
    // modal window; the cast gives null when there is none or it has another type, and the timer
    // tries again.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* modal = dynamic_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before acting, because the action may open a further modal window whose
            // event loop would otherwise fire this timer again. The timer has no parent and so
            // deletes itself.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

// --- the change-password window --------------------------------------------

TEST(ChangePasswordWindow, OkWaitsForBothFieldsAndAMismatchKeepsTheWindowAndItsFields)
{
    QtUserInterface ui;
    std::vector<std::string> steps;
    // Only registers the action; it runs later, while askNewPassword below blocks with the dialog
    // open.
    whenModalOfTypeShows<ChangePasswordDlg>([&](ChangePasswordDlg* dialog) {
        auto* first = dialog->findChild<QLineEdit*>("first");
        auto* second = dialog->findChild<QLineEdit*>("second");
        QPushButton* ok = dialog->okButton();
        ASSERT_TRUE(first && second && ok);
        // Which fields hold text, and whether OK may be pressed.
        const struct {
            const char* first;
            const char* second;
            bool enabled;
        } cases[] = {
            {"", "", false}, {"s", "", false}, {"", "s", false}, {"secret", "secret", true}, {"secret", "", false},
        };
        // The order of the cases matters: the last one leaves "secret" in the first field and
        // nothing in the second, and the steps after the loop start from that state.
        for (const auto& c : cases) {
            first->setText(c.first);
            second->setText(c.second);
            EXPECT_EQ(ok->isEnabled(), c.enabled) << "'" << c.first << "' '" << c.second << "'";
        }
        // Enter on the empty repetition does not close the window either.
        QTest::keyClick(second, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());

        // Two different texts: message 10219 over the window, which stays open with both texts.
        QTest::keyClicks(second, "secreT");
        // Registered before the click on OK, since that click does not return until the message
        // box has been closed.
        whenModalOfTypeShows<QMessageBox>([&](QMessageBox* box) {
            steps.push_back("message: " + box->text().toStdString());
            EXPECT_EQ(box->windowTitle().toStdString(), messageBoxTitle());
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(first->text().toStdString(), "secret");
        EXPECT_EQ(second->text().toStdString(), "secreT");
        // Selected text is replaced by the next key typed. Without the selection, typing "secret"
        // would give "secreTsecret" and the two fields would differ again.
        EXPECT_TRUE(second->hasSelectedText()) << "the repetition is ready to be typed again";
        steps.push_back("still open");

        // Typing the repetition again closes it with the password.
        QTest::keyClicks(second, "secret");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(ui.askNewPassword(), "secret");
    // The exact list also proves that the message came once, before the check that the window was
    // open, and that the second press of OK brought no other.
    EXPECT_EQ(steps, (std::vector<std::string>{"message: " + libraxis::text(TextId::PasswordsDiffer), "still open"}));
}

TEST(ChangePasswordWindow, CancelGivesNoPassword)
{
    QtUserInterface ui;
    whenModalOfTypeShows<ChangePasswordDlg>([](ChangePasswordDlg* dialog) {
        // Text is entered before the dialog is rejected, so the empty answer comes from cancelling
        // and not from an empty field.
        dialog->findChild<QLineEdit*>("first")->setText("typed");
        dialog->reject();
    });
    EXPECT_FALSE(ui.askNewPassword());
}

// --- the splash -----------------------------------------------------------------

QImage filled(QSize size, QColor colour)
{
    // The 32-bit format without alpha lets a pixel read back later be compared exactly with the
    // fill colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class Splash : public ::testing::Test {
protected:
    // The current splash is state shared by the whole program, so one left open by a test would be
    // seen by the next.
    ~Splash() override
    {
        // No splash outlives its test.
        if (SplashWindow* open = SplashWindow::current())
            open->close();
        // Deferred deletions normally wait for an event loop, and none runs between tests, so they
        // are carried out here explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    test::TempDir dir;
};

TEST_F(Splash, ShowsTheInstallationsPictureOrTheProgramsOwn)
{
    const QImage own = SplashWindow::programPicture().toImage();
    ASSERT_FALSE(own.isNull()) << "the program's own picture is a resource";
    ASSERT_TRUE(filled({300, 180}, QColor(10, 200, 30)).save(QString::fromStdString(dir / "splash.bmp"), "BMP"));
    test::writeFile(dir / "not-a-picture.bmp", "text, not a bitmap\n");
    // A missing file, an empty path and an unreadable picture must each fall back to the program's
    // own picture, recognised here by its size. Only the valid bitmap gives 300 by 180.
    const struct {
        const char* name;
        std::string path;
        QSize size;
    } cases[] = {
        {"the installation's bitmap", dir / "splash.bmp", {300, 180}},
        {"no bitmap", dir / "missing.bmp", own.size()},
        {"no path", "", own.size()},
        {"a file that is no picture", dir / "not-a-picture.bmp", own.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplashWindow::pictureFrom(c.path).size(), c.size);
    }
    // The size alone would not show that the file's content was used, so one pixel is compared
    // too.
    EXPECT_EQ(SplashWindow::pictureFrom(dir / "splash.bmp").toImage().pixelColor(5, 5), QColor(10, 200, 30));
}

TEST_F(Splash, TwoLinesOverTheLowerEdgeOfThePictureCentredOnTheScreen)
{
    ASSERT_TRUE(filled({420, 260}, QColor(10, 200, 30)).save(QString::fromStdString(dir / "splash.bmp"), "BMP"));
    SplashWindow* splash = showSplashWindow(nullptr, "Welcome", "ABC0300   Release 3", dir / "splash.bmp", 7);
    ASSERT_EQ(SplashWindow::current(), splash);
    EXPECT_TRUE(splash->isWindow());
    EXPECT_EQ(splash->size(), QSize(420, 260)) << "the window takes the picture's size";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Halving odd widths and heights rounds the two centres, so a distance of up to 2 pixels,
    // horizontal and vertical added together, is accepted.
    EXPECT_LE((splash->geometry().center() - screen.center()).manhattanLength(), 2);

    // The first line above the second, both across the picture's lower edge
    // with the picture showing below them.
    const QRect first = splash->lineRect(0), second = splash->lineRect(1);
    // QRect's bottom() is the last row inside the rectangle, so adding 1 gives the first row below
    // it; the two bands must touch without a gap or an overlap.
    EXPECT_EQ(first.bottom() + 1, second.top());
    // Four rows of picture stay free under the second band. With a height of 260 the band ends at
    // row 255 and rows 256 to 259 show the picture.
    EXPECT_EQ(second.bottom() + 1 + 4, splash->height());
    EXPECT_GE(first.height(), 20);
    const QImage shown = splash->grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(10, 200, 30));
    // Column 1 lies at the left edge, away from the centred text, so it shows the plain band
    // colour.
    EXPECT_EQ(shown.pixelColor(1, first.center().y()), QColor(51, 51, 153));
    EXPECT_EQ(shown.pixelColor(1, second.center().y()), QColor(51, 51, 153));
    // Row 258 of 260, inside the four-row strip under the bands.
    EXPECT_EQ(shown.pixelColor(1, splash->height() - 2), QColor(10, 200, 30));
    // White text in the middle of each band.
    for (const QRect& band : {first, second}) {
        bool white = false;
        // Searches the middle row of the band for one bright pixel. The band colour has a
        // lightness of (153 + 51) / 2 = 102, so a value above 200 can only come from the text, and
        // the threshold leaves room for smoothed letter edges.
        for (int x = band.left(); x <= band.right() && !white; ++x)
            white = shown.pixelColor(x, band.center().y()).lightness() > 200;
        EXPECT_TRUE(white);
    }
    EXPECT_EQ(splash->firstLine().toStdString(), "Welcome");
    EXPECT_EQ(splash->secondLine().toStdString(), "ABC0300   Release 3");
}

TEST_F(Splash, ALineWiderThanThePictureWidensTheWindowInsteadOfBeingCut)
{
    ASSERT_TRUE(filled({120, 90}, Qt::gray).save(QString::fromStdString(dir / "splash.bmp"), "BMP"));
    // Sixty capital W's need far more than the picture's 120 pixels, which forces the window to
    // grow.
    const QString line(60, QChar('W'));
    SplashWindow* splash = showSplashWindow(nullptr, "short", line.toStdString(), dir / "splash.bmp", 7);
    QFont font = splash->font();
    // The expected width is measured with the splash's own font at 10 points, so the comparison
    // follows whatever font the machine provides.
    font.setPointSize(10);
    EXPECT_GT(splash->width(), 120);
    EXPECT_GE(splash->lineRect(1).width(), QFontMetrics(font).horizontalAdvance(line));
}

TEST_F(Splash, ClosesOnAClickOnAKeyReleaseAndAfterItsTime)
{
    enum class Way { click, keyRelease, timer };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"click", Way::click}, {"key release", Way::keyRelease}, {"timer", Way::timer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the timer case gets a time of 0 seconds. The other two get 600, so that the time
        // running out cannot be mistaken for the click or the key closing the window.
        SplashWindow* splash = showSplashWindow(nullptr, "first", "second", "", c.way == Way::timer ? 0 : 600);
        // A QPointer turns null when its object is destroyed, which lets the end of the loop tell
        // a deleted window from one that is merely hidden.
        QPointer<SplashWindow> watched(splash);
        switch (c.way) {
        case Way::click:
            QTest::mouseClick(splash, Qt::LeftButton);
            break;
        case Way::keyRelease:
            // Press and release are sent separately, as a combined key click would not show which
            // of the two closes the window.
            QTest::sendKeyEvent(QTest::KeyAction::Press, splash, Qt::Key_Space, ' ', Qt::NoModifier);
            EXPECT_TRUE(splash->isVisible()) << "the press alone leaves it open";
            QTest::sendKeyEvent(QTest::KeyAction::Release, splash, Qt::Key_Space, ' ', Qt::NoModifier);
            break;
        case Way::timer:
            // Waiting here also lets events be processed, without which the timer could not fire.
            waitUntilSplashClosed(); // the timer of 0 seconds closes it
            break;
        }
        EXPECT_EQ(SplashWindow::current(), nullptr);
        // Closing takes effect in two steps: the window stops being the current splash at once,
        // and the object goes when its deferred deletion is carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched.isNull());
    }
}

TEST_F(Splash, TheFirstWindowAfterItWaitsUntilItHasClosed)
{
    QtUserInterface ui;
    SplashWindow* splash = showSplashWindow(nullptr, "first", "second", "", 600);
    std::vector<std::string> order;
    // The user clicks the splash once the program waits for it.
    QTimer::singleShot(0, splash, [&order, splash] {
        order.push_back("splash clicked");
        QTest::mouseClick(splash, Qt::LeftButton);
    });
    whenModalShows([&](QWidget* modal) {
        // Records whether a splash still existed at the moment the message appeared, which is the
        // order under test.
        order.push_back(SplashWindow::current() ? "message over the splash" : "message after the splash");
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    // Blocks until both the splash and the message have been dealt with by the actions set up
    // above.
    messageBox(ui, TextId::FunctionNotAvailable, MessageStyle::information());
    EXPECT_EQ(order, (std::vector<std::string>{"splash clicked", "message after the splash"}));
}

// --- the desktop's view of the program ----------------------------------------

TEST(DesktopIdentity, NameIconAndEveryDialogTitledWithTheProgram)
{
    presentProgramToDesktop("1.2.3");
    const std::string program = messageBoxTitle();
    EXPECT_EQ(program, std::string(PROGRAMNAME()));
    EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), program);
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "libraxis");
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), "1.2.3");
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // The icon must give a picture at each of these sizes, from small title bars to large desktop
    // views.
    for (int size : {16, 32, 48, 256})
        EXPECT_FALSE(icon.pixmap(size, size).isNull()) << size;

    // A dialog with a title of its own gets the program name after a dash, while one with an empty
    // title, or with the program name as title, shows the name once. The "password" and "add
    // favorite" dialogs are of the same class and cover both sides of that rule.
    const std::string ending = " \u2014 " + program;
    ChangePasswordDlg changePassword(nullptr);
    LiteStartupDlg lite(nullptr, false);
    FindBookshelfFileDlg findFile(nullptr);
    OneLineEntryDlg password(program, "Password:", nullptr);
    OneLineEntryDlg addFavorite("Add Favorite", "Name", nullptr);
    ListDlg untitledList(nullptr, "", "");
    ListDlg packages(nullptr, "Choose the packages to apply", "");
    MyMessageBox twoButtons(nullptr, program, "?", "Yes", "No");
    ProgressBar2 progress(nullptr, "Applying the change file");
    const struct {
        const char* name;
        QWidget* window;
        std::string title;
    } cases[] = {
        {"change password", &changePassword, "Change Password" + ending},
        {"lite start-up", &lite, program},
        {"bookshelf file", &findFile, program},
        {"password", &password, program},
        {"own title", &addFavorite, "Add Favorite" + ending},
        {"list without a title", &untitledList, program},
        {"list with a title", &packages, "Choose the packages to apply" + ending},
        {"two buttons", &twoButtons, program},
        {"progress", &progress, "Applying the change file" + ending},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.window->windowTitle().toStdString(), c.title) << c.name;
}

// --- the sample installation on a first start ---------------------------------

class SampleFirstStart : public ::testing::Test {
protected:
    // Points the home variable at the sample's directory and gives the other three no value, so
    // settings of the machine running the tests do not reach the program. The directory itself is
    // made afterwards, in the body.
    SampleFirstStart()
        : home("LIBRAXIS_HOME", dir / "sample"), help("HELP", std::nullopt), ipf("IPF_PATH32", std::nullopt),
          bookshelfVariable("BOOKSHELF", std::nullopt)
    {
        // The script gets a fixed search path, and the single quotes keep paths with spaces in one
        // piece. Normal output is discarded, but error output still appears in the test log.
        const std::string command = std::string("PATH=/usr/bin:/bin /bin/bash '") + LIBRAXIS_SAMPLE +
                                    "/make-sample.sh' '" + (dir / "sample") + "' '" + LIBRAXIS_LXSTOOL + "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    ~SampleFirstStart() override
    {
        // The splash is a child of the main frame, so it is closed here, before the members and
        // with them the frame are destroyed.
        if (SplashWindow* open = SplashWindow::current())
            open->close();
    }

    // Runs one complete start with scripted answers: a list answer choosing entry 0 is queued
    // first, since start-up may ask before this method returns. The frame is kept in the fixture
    // so that the test can look at the application after the start.
    StartupOutcome start(ScriptedUserInterface& ui, std::vector<std::string> arguments)
    {
        ui.listAnswers.push_back(ListAnswer{{0}, false});
        frame = std::make_unique<MainFrame>(&ui);
        return runStartup(frame->application(), *frame, dir / "sample/bin/libraxis", arguments);
    }

    test::TempDir dir;
    test::IsolatedDesktop desktop; // a registry of its own, empty: a first start
    test::ScopedEnv home, help, ipf, bookshelfVariable;
    // Declared last and therefore destroyed first, while the sample directory, the registry and
    // the environment variables are still in place.
    std::unique_ptr<MainFrame> frame;
};

TEST_F(SampleFirstStart, EachProtectedModeOpensWithItsDocumentedPasswordWithoutAWarning)
{
    // The passwords the README and the user guide give for the sample.
    const struct {
        const char* argument;
        const char* password;
        Mode mode;
    } cases[] = {
        {"A", "admin", Mode::admin},         {"D", "distributor", Mode::distributor},
        {"I", "internal", Mode::internal},   {"S", "service", Mode::service},
        {"M", "maint", Mode::maint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        ScriptedUserInterface ui;
        // The wrong password comes first, so each mode proves both that it is protected and that
        // it asks again. The single message expected below then shows that the second answer was
        // accepted.
        ui.passwordAnswers = {std::string("wrong"), std::string(c.password)};
        EXPECT_EQ(start(ui, {c.argument}), StartupOutcome::Interactive);
        EXPECT_EQ(frame->application().access().mode(), c.mode);
        EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::WrongPassword}) << "only the wrong password is said";
        // Takes this mode's window down while the user interface it was built on still exists, and
        // before the next round builds another.
        frame.reset();
    }
}

TEST_F(SampleFirstStart, TheSplashNamesTheModeAndTheInstalledRelease)
{
    ScriptedUserInterface ui;
    EXPECT_EQ(start(ui, {"U"}), StartupOutcome::Interactive);
    // This mode gets no password answers and must start without any message at all.
    EXPECT_TRUE(ui.messages.empty());
    SplashWindow* splash = SplashWindow::current();
    ASSERT_TRUE(splash);
    // As a child of the frame, the splash goes when the frame does.
    EXPECT_EQ(splash->parentWidget(), frame.get());
    EXPECT_EQ(splash->firstLine().toStdString(), replaceCompanyMacro(libraxis::text(TextId::SplashUser)));
    EXPECT_EQ(splash->secondLine().toStdString(), splashSecondLine(frame->application()));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the line begins with this release; anything else gives npos.
    EXPECT_EQ(splash->secondLine().toStdString().rfind("LXS0100   ", 0), 0u) << "the sample's installed release";
}

} // namespace
} // namespace libraxis
