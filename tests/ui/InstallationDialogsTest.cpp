/*
 * Opens the installation windows without a user and checks what they show and what they answer.
 * Windows reached through QtUserInterface hold up their caller until they close, so a test first
 * hands whenModalShows a handler, then makes the call. The handler finds widgets by object name,
 * presses buttons and leaves what it saw in local variables, which the test compares once the call
 * has returned. A handler also has to close its window, or the call would not come back. Other
 * tests build a dialog directly and read its labels, tables and buttons without showing it.
 */
#include "ui/Dialogs.h"
#include "ui/InstallationDialogs.h"
#include "ui/QtUserInterface.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "support/ModalWindows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace libraxis {
namespace {

// A release confirmation from one release to the next, its status OK.
ReleaseConfirmationRequest releaseChange(std::string currentName, std::string currentDate, std::string newName,
                                         std::string newDate)
{
    // Members not set here, such as previousOK, signature, chain and releaseNotesPath, keep what
    // the request starts with. A test that needs them sets them on the returned object.
    ReleaseConfirmationRequest request;
    request.currentName = std::move(currentName);
    request.currentDate = std::move(currentDate);
    request.newName = std::move(newName);
    request.newDate = std::move(newDate);
    request.status = "OK";
    return request;
}

using test::whenModalShows;

// Looks through the children of the window at any depth. A missing button is recorded as a failure
// but does not end the test, so the caller must check for null before using the result.
QPushButton* button(QWidget* window, const char* name)
{
    // EXPECT is used below because gtest's ASSERT macros can stand only in functions that return
    // void.
    auto* found = window->findChild<QPushButton*>(name);
    EXPECT_TRUE(found) << name;
    return found;
}

// A missing label counts as a failure of its own, so a comparison with an empty text cannot hide
// that the label is not there.
std::string labelText(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(name);
    EXPECT_TRUE(label) << name;
    return label ? label->text().toStdString() : std::string();
}

// The two windows that hold OK back after an installation that did not end
// well, opened through the port; each answers with the status it closed with.
struct GuardedWindow {
    // Used only in the trace that says which window a failure belongs to.
    const char* name;
    // Blocks until the window is closed. An empty result means that it was cancelled.
    std::function<std::optional<std::string>(QtUserInterface&, bool previousOK, const std::string& status)> open;
    // Whether the Reset button is disabled once it has been pressed. The two windows differ in
    // this, so the expectation is part of the table.
    bool resetDisablesItself;
};

// Bringing both windows to one signature lets the same cases run against them. The lambdas capture
// nothing and get the user interface passed in on each call.
const GuardedWindow guardedWindows[] = {
    {"release confirmation",
     [](QtUserInterface& ui, bool previousOK, const std::string& status) {
         // Names and dates are fillers here; the cases depend on the status and on previousOK.
         ReleaseConfirmationRequest request = releaseChange("Release 1", "01/02/25", "Release 2", "01/02/26");
         request.status = status;
         request.previousOK = previousOK;
         return ui.confirmRelease(request);
     },
     false},
    {"package locations",
     [](QtUserInterface& ui, bool previousOK, const std::string& status) -> std::optional<std::string> {
         // The answer also carries the two directories. They are dropped here, so that both
         // windows can be compared with the same expected status.
         const auto answer = ui.askPackageLocations({"/srv/packages/", "/tmp/work/", status}, previousOK);
         return answer ? std::optional<std::string>(answer->status) : std::nullopt;
     },
     true},
};

// What the handler presses in the open window. The trace prints the number of the value, so
// "action 1" stands for ResetThenOk.
enum class Action { Ok, ResetThenOk, Cancel, ResetThenCancel };

// Runs five cases against each of the two windows, ten openings in all. previousOK decides which
// of OK and Reset is enabled at first; Reset sets the status to OK and gives the OK button back.
TEST(InstallationDialogs, OkWaitsForAResetAfterAnInstallationThatDidNotEndWell)
{
    struct Case {
        bool previousOK;
        std::string status;
        Action action;
        std::optional<std::string> expected;
    };
    // In the fourth case the window opens with "Failed: disk full" and OK disabled. Reset turns
    // the label to "OK" and enables the button, and pressing it closes the window with "OK", not
    // with the status that was passed in.
    const Case cases[] = {
        {true, "OK", Action::Ok, "OK"},
        {true, "OK", Action::Cancel, std::nullopt},
        // OK is disabled: pressing it leaves the window open, Cancel then closes it.
        {false, "Failed: disk full", Action::Ok, std::nullopt},
        {false, "Failed: disk full", Action::ResetThenOk, "OK"},
        {false, "Aborted", Action::ResetThenCancel, std::nullopt},
    };
    QtUserInterface ui;
    for (const GuardedWindow& window : guardedWindows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(window.name) + ", status " + c.status + ", action " +
                         std::to_string(int(c.action)));
            // Starts as false, so a handler that never ran, or that gave up early, fails the case.
            bool openedRight = false;
            // Starts as true, because it is written only in a case that presses OK while the
            // button is disabled.
            bool okIgnoredWhileDisabled = true;
            std::string statusAfterReset;
            bool okAfterReset = false;
            bool resetAfterReset = false;
            // Has to be registered before window.open below, which does not return while the
            // window is up. Capturing by reference is sound because these locals outlive that
            // call.
            whenModalShows([&](QWidget* modal) {
                QPushButton* ok = button(modal, "ok");
                QPushButton* reset = button(modal, "reset");
                QPushButton* cancel = button(modal, "cancel");
                if (!ok || !reset || !cancel) {
                    // Without a button to press the window would stay open and block the test, so
                    // it is rejected directly.
                    static_cast<QDialog*>(modal)->reject();
                    return;
                }
                EXPECT_EQ(modal->windowTitle().toStdString(), messageBoxTitle());
                // Exactly one of the two buttons may be enabled: with previousOK true that is OK,
                // with false it is Reset.
                openedRight = ok->isEnabled() == c.previousOK && reset->isEnabled() == !c.previousOK &&
                    labelText(modal, "status") == c.status;
                if (c.action == Action::ResetThenOk || c.action == Action::ResetThenCancel) {
                    reset->click();
                    statusAfterReset = labelText(modal, "status");
                    okAfterReset = ok->isEnabled();
                    resetAfterReset = reset->isEnabled();
                }
                if (c.action == Action::Ok || c.action == Action::ResetThenOk) {
                    // Qt ignores click() on a disabled button, so the window must still be visible
                    // afterwards.
                    ok->click();
                    if (!ok->isEnabled())
                        okIgnoredWhileDisabled = modal->isVisible();
                }
                // Presses Cancel for the two cancelling actions and also for a window that a
                // disabled OK left open. Without it the case "Failed: disk full" with Action::Ok
                // would never return.
                if (modal->isVisible())
                    cancel->click();
            });
            EXPECT_EQ(window.open(ui, c.previousOK, c.status), c.expected);
            EXPECT_TRUE(openedRight);
            EXPECT_TRUE(okIgnoredWhileDisabled);
            if (c.action == Action::ResetThenOk || c.action == Action::ResetThenCancel) {
                EXPECT_EQ(statusAfterReset, "OK");
                EXPECT_TRUE(okAfterReset);
                // After the reset the button stays enabled in the release confirmation and is
                // disabled in the package locations.
                EXPECT_EQ(resetAfterReset, !window.resetDisablesItself);
            }
        }
    }
}

// The dialogs are never shown: their labels are filled on construction. Dates such as "03/01/25"
// come out as they were given.
TEST(InstallationDialogs, ReleaseConfirmationShowsBothReleases)
{
    const ReleaseConfirmationRequest known = releaseChange("Base 3.1", "03/01/25", "Base 3.2", "09/01/25");
    NewReleaseProcessingDlg dialog(nullptr, known);
    EXPECT_EQ(labelText(&dialog, "newName"), "Base 3.2");
    EXPECT_EQ(labelText(&dialog, "newDate"), "09/01/25");
    EXPECT_EQ(labelText(&dialog, "currentName"), "Base 3.1");
    EXPECT_EQ(labelText(&dialog, "currentDate"), "03/01/25");

    // A first installation has no current release. Its two labels must still exist, since
    // labelText fails on a missing one, but they stay empty.
    const ReleaseConfirmationRequest first = releaseChange("", "", "Base 1.0", "01/01/24");
    NewReleaseProcessingDlg firstRelease(nullptr, first);
    EXPECT_EQ(labelText(&firstRelease, "currentName"), "");
    EXPECT_EQ(labelText(&firstRelease, "currentDate"), "");
}

// The installed release and every release of the chain, dates as the locale writes them.
TEST(InstallationDialogs, ReleaseConfirmationListsTheChainInTheLocalesDates)
{
    // A default-constructed QLocale is a copy of the current default. It is kept because
    // setDefault acts on the whole process and would reach the tests that run later.
    const QLocale previous;
    // Must come before the dialog is built, as the dates are written into the labels at that time.
    // The German short form turns 2026-06-01 into 01.06.26.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ReleaseConfirmationRequest request = releaseChange("Release 1", "2026-01-01", "Release 2", "2026-06-01");
    request.installed = {"ABC0100", "Release 1", "2026-01-01"};
    // The second date cannot be read as a date and has to appear in the table unchanged.
    request.chain = {{"ABC0200", "Release 2", "2026-06-01"}, {"ABC0300", "Release 3", "not a date"}};
    NewReleaseProcessingDlg dialog(nullptr, request);
    // The label joins the release ID and the name with a space.
    EXPECT_EQ(labelText(&dialog, "installedRelease"), "ABC0100 Release 1");
    EXPECT_EQ(labelText(&dialog, "installedDate"), "01.01.26");
    EXPECT_EQ(labelText(&dialog, "newDate"), "01.06.26");
    auto* chain = dialog.findChild<QTableWidget*>("chain");
    ASSERT_TRUE(chain);
    // Guards the item() calls below, which give null for a row that does not exist.
    ASSERT_EQ(chain->rowCount(), 2);
    // Column 0 holds the release ID, column 1 the name and column 2 the date.
    EXPECT_EQ(chain->item(0, 0)->text().toStdString(), "ABC0200");
    EXPECT_EQ(chain->item(0, 2)->text().toStdString(), "01.06.26");
    EXPECT_EQ(chain->item(1, 1)->text().toStdString(), "Release 3");
    EXPECT_EQ(chain->item(1, 2)->text().toStdString(), "not a date");
    QLocale::setDefault(previous);
}

// The button goes by whether the path names an existing file. An empty path and the path of a file
// that was not written both leave it disabled.
TEST(InstallationDialogs, ReleaseNotesAreOfferedOnlyWhenTheFileExists)
{
    test::TempDir dir;
    const std::string notes = dir / "README.TXT";
    test::writeFile(notes, "What is new\n");
    struct Case {
        std::string path;
        bool enabled;
    };
    const Case cases[] = {{notes, true}, {dir / "MISSING.TXT", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> shown;
        ReleaseConfirmationRequest request = releaseChange("", "", "Base 1.0", "01/01/24");
        request.releaseNotesPath = c.path;
        // Takes the place of the viewer: it notes the path it was given and returns true to say
        // that the notes were shown.
        NewReleaseProcessingDlg dialog(nullptr, request, [&](const std::string& path) {
            shown.push_back(path);
            return true;
        });
        EXPECT_EQ(dialog.releaseNotesButton()->isEnabled(), c.enabled);
        // The list is new in each turn of the loop, so one click must leave exactly one path in
        // it.
        if (c.enabled && dialog.releaseNotesButton()->isEnabled()) {
            dialog.releaseNotesButton()->click();
            EXPECT_EQ(shown, std::vector<std::string>{c.path});
        }
    }
}

// A callback that returns false stands for notes that could not be shown, and the dialog then
// reports this in a message box.
TEST(InstallationDialogs, ReleaseNotesWithoutAViewerGiveAWarning)
{
    test::TempDir dir;
    const std::string notes = dir / "README.TXT";
    test::writeFile(notes, "What is new\n");
    ReleaseConfirmationRequest request = releaseChange("", "", "Base 1.0", "01/01/24");
    request.releaseNotesPath = notes;
    NewReleaseProcessingDlg dialog(nullptr, request, [](const std::string&) { return false; });
    std::string warning;
    // Registered before the click, since the click opens the warning and returns when that box is
    // closed.
    whenModalShows([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warning = box->text().toStdString();
            box->button(QMessageBox::Ok)->click();
        } else {
            // Closes an unexpected window too; the warning then stays empty and the comparison
            // below fails.
            static_cast<QDialog*>(modal)->reject();
        }
    });
    dialog.releaseNotesButton()->click();
    EXPECT_EQ(warning, replace(libraxis::text(TextId::NoViewer), "%s", notes));
}

// Two windows are nested here: showProcessingSummary opens the summary, whose Details button opens
// the log. Each has a handler of its own, and the inner one runs while the outer one is still
// waiting in its click.
TEST(InstallationDialogs, SummaryShowsTheCountsAndItsDetailsListTheUpdateLog)
{
    test::TempDir dir;
    const std::string log = dir / "REL0200.log";
    // Three header lines come first, then one line per change with its ID, title, result and an
    // optional message, separated by tabs. The header names REL0100 although the file is called
    // REL0200.log, so the release label shows which of the two is used.
    test::writeFile(log, "2026-01-02 10:00:00\n"
                         "user mode\n"
                         "REL0100|01/02/26|OK|\n"
                         "C1\tAdd the manual\tapplied\n"
                         "C2\tReplace the guide\tfailed\tThe book b was not found.\t\n"
                         "C3\tOnly over 3.1\tRejected: Required change id X not found in VID file\n");
    QtUserInterface ui;
    std::map<std::string, std::string> counts;
    std::string status;
    bool detailsEnabled = false;
    std::vector<std::vector<std::string>> rows;
    std::string release;
    whenModalShows([&](QWidget* modal) {
        auto* summary = dynamic_cast<PostProcessingDlg*>(modal);
        if (!summary) {
            // Closes a window of another type so that the call can return; the counts then stay
            // empty and the test fails.
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        EXPECT_EQ(summary->windowTitle().toStdString(), messageBoxTitle());
        for (const char* name : {"commands", "skipped", "rejected", "failed"})
            counts[name] = summary->shownCount(name);
        status = summary->statusText();
        detailsEnabled = summary->detailsButton()->isEnabled();
        // Set from inside the outer handler, just before the click that needs it, so that it meets
        // the details window and not the summary.
        whenModalShows([&](QWidget* inner) {
            if (auto* details = dynamic_cast<DetailsDlg*>(inner)) {
                EXPECT_TRUE(details->logRead());
                release = labelText(details, "releaseID");
                QTableWidget* table = details->table();
                for (int row = 0; row < table->rowCount(); ++row) {
                    rows.emplace_back();
                    for (int column = 0; column < table->columnCount(); ++column)
                        rows.back().push_back(table->item(row, column)->text().toStdString());
                }
            }
            // Stands outside the condition, so the inner window is closed whatever its type.
            static_cast<QDialog*>(inner)->reject();
        });
        summary->detailsButton()->click();
        // Possible only after the details are closed; it lets showProcessingSummary return.
        summary->closeButton()->click();
    });
    // The numbers stand for commands, skipped, rejected and failed in this order. They all differ,
    // so two swapped counts would be noticed.
    ui.showProcessingSummary({"Failed: The book b was not found.", 12, 3, 1, 10, {log}});

    EXPECT_EQ(counts, (std::map<std::string, std::string>{
                          {"commands", "12"}, {"skipped", "3"}, {"rejected", "1"}, {"failed", "10"}}));
    EXPECT_EQ(status, "Failed: The book b was not found.");
    EXPECT_TRUE(detailsEnabled);
    EXPECT_EQ(release, "REL0100");
    // Every row has four cells. C1 and C3 carry no message and get an empty last cell, and the tab
    // at the end of the C2 line adds no fifth one.
    const std::vector<std::vector<std::string>> expected = {
        {"C1", "Add the manual", "applied", ""},
        {"C2", "Replace the guide", "failed", "The book b was not found."},
        {"C3", "Only over 3.1", "Rejected: Required change id X not found in VID file", ""},
    };
    EXPECT_EQ(rows, expected);
}

// With several logs the details have one page per file, in the order of the paths. The page title
// is the file name without its extension: REL0200.log gives "REL0200", although its header names
// REL0100.
TEST(InstallationDialogs, TheDetailsShowTheUpdateLogOfEachRelease)
{
    test::TempDir dir;
    const std::string second = dir / "REL0200.log";
    const std::string third = dir / "REL0300.log";
    test::writeFile(second, "2026-01-02 10:00:00\nuser mode\nREL0100|01/02/26|OK|\nC1\tAdd the manual\tapplied\n");
    test::writeFile(third, "2026-01-02 10:00:05\nuser mode\nREL0200|02/01/26|OK|\n"
                           "C2\tReplace the guide\tapplied\nC3\tAdd the notes\tapplied\n");
    ProcessingSummary summary{"OK", 3, 0, 0, 0, {}};
    summary.updateLogPaths = {second, third};
    QtUserInterface ui;
    bool detailsEnabled = false;
    std::vector<std::string> pages;
    std::vector<std::vector<std::string>> changeIds;
    whenModalShows([&](QWidget* modal) {
        auto* shown = dynamic_cast<PostProcessingDlg*>(modal);
        if (!shown) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        detailsEnabled = shown->detailsButton()->isEnabled();
        whenModalShows([&](QWidget* inner) {
            if (auto* details = dynamic_cast<DetailsDlg*>(inner)) {
                // The index picks the page for logTitle, logRead and table alike. One inner list
                // is added per page, so a change on the wrong page shows in the comparison.
                for (int log = 0; log < details->logCount(); ++log) {
                    pages.push_back(details->logTitle(log));
                    EXPECT_TRUE(details->logRead(log));
                    changeIds.emplace_back();
                    for (int row = 0; row < details->table(log)->rowCount(); ++row)
                        changeIds.back().push_back(
                            details->table(log)->item(row, DetailsDlg::changeIdColumn)->text().toStdString());
                }
            }
            static_cast<QDialog*>(inner)->reject();
        });
        shown->detailsButton()->click();
        shown->closeButton()->click();
    });
    ui.showProcessingSummary(summary);
    EXPECT_TRUE(detailsEnabled);
    EXPECT_EQ(pages, (std::vector<std::string>{"REL0200", "REL0300"}));
    // The first log holds one change and the second two, and neither page repeats the other's.
    EXPECT_EQ(changeIds, (std::vector<std::vector<std::string>>{{"C1"}, {"C2", "C3"}}));
}

// The Details button depends on whether a path was given, not on whether the file exists. A
// missing file is reported later, by the details window itself.
TEST(InstallationDialogs, DetailsAreOfferedOnlyWithAnUpdateLogAndSayWhenItIsMissing)
{
    PostProcessingDlg withoutLog(nullptr, {"OK", 0, 0, 0, 0, {}});
    EXPECT_FALSE(withoutLog.detailsButton()->isEnabled());

    test::TempDir dir;
    const std::string missing = dir / "REL0300.log";
    PostProcessingDlg withLog(nullptr, {"OK", 1, 0, 0, 0, {missing}});
    EXPECT_TRUE(withLog.detailsButton()->isEnabled());

    // A log that cannot be found gives an empty table and a message with its path in place of %s.
    DetailsDlg details(nullptr, missing);
    EXPECT_FALSE(details.logRead());
    EXPECT_EQ(details.table()->rowCount(), 0);
    EXPECT_EQ(details.message(), replace(libraxis::text(TextId::FileNotFound), "%s", missing));
}

// Changes both directories in the open window and expects the new ones in the answer, while the
// status comes back as it went in.
TEST(InstallationDialogs, PackageLocationsComeBackAsEdited)
{
    QtUserInterface ui;
    std::string shownPackages;
    std::string shownWork;
    whenModalShows([&](QWidget* modal) {
        auto* packages = modal->findChild<QLineEdit*>("packageDirectory");
        auto* work = modal->findChild<QLineEdit*>("workDirectory");
        if (!packages || !work) {
            ADD_FAILURE() << "no directory entries";
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        // Read before setText below replaces the texts; the directories passed in could not be
        // checked afterwards.
        shownPackages = packages->text().toStdString();
        shownWork = work->text().toStdString();
        packages->setText("/media/packages");
        work->setText("/var/tmp/unpacked");
        if (QPushButton* ok = button(modal, "ok"))
            ok->click();
    });
    const auto answer = ui.askPackageLocations({"/srv/packages/", "/tmp/work/", "OK"}, true);
    EXPECT_EQ(shownPackages, "/srv/packages/");
    EXPECT_EQ(shownWork, "/tmp/work/");
    // The lines below dereference the answer, so the test has to stop here if the window was
    // cancelled.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->packageDirectory, "/media/packages");
    EXPECT_EQ(answer->workDirectory, "/var/tmp/unpacked");
    EXPECT_EQ(answer->status, "OK");
}

// Headings and cells are copied into strings while the window is open. The dates are expected as
// they were passed in, "20260101" without any formatting.
TEST(InstallationDialogs, InstalledReleasesShowOneRowPerReleaseUnderTheirHeadings)
{
    QtUserInterface ui;
    std::vector<std::vector<std::string>> shown;
    std::vector<std::string> headings;
    whenModalShows([&](QWidget* modal) {
        auto* table = modal->findChild<QTableWidget*>("releases");
        if (table) {
            for (int column = 0; column < table->columnCount(); ++column)
                headings.push_back(table->horizontalHeaderItem(column)->text().toStdString());
            for (int row = 0; row < table->rowCount(); ++row) {
                shown.emplace_back();
                for (int column = 0; column < table->columnCount(); ++column)
                    shown.back().push_back(table->item(row, column)->text().toStdString());
            }
        } else {
            ADD_FAILURE() << "no release table";
        }
        // Placed after both branches, so the window closes even when the table was not found.
        static_cast<QDialog*>(modal)->reject();
    });
    ui.showInstalledReleases({{"ABC0100", "Release one", "20260101"}, {"XYZ0200", "Unknown", "20260301"}});
    EXPECT_EQ(headings, (std::vector<std::string>{libraxis::text(TextId::ColumnReleaseId), libraxis::text(TextId::ColumnName), libraxis::text(TextId::ColumnInstalledOn)}));
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"ABC0100", "Release one", "20260101"},
                                                            {"XYZ0200", "Unknown", "20260301"}}));
}

// Shown only when the installation checks signatures, wrapped so that a long
// list of changed files keeps the window on the screen.
TEST(InstallationDialogs, ReleaseConfirmationNamesWhoSignedTheMediumOnlyWhenSignaturesAreChecked)
{
    ReleaseConfirmationRequest request = releaseChange("Release 1", "2026-01-01", "Release 2", "2026-06-01");
    NewReleaseProcessingDlg unchecked(nullptr, request);
    // Without a signature text the label is not created at all, rather than being left empty.
    EXPECT_EQ(unchecked.findChild<QLabel*>("signature"), nullptr);

    // The same request is used again with this one member changed, so the label can come from
    // nothing else.
    request.signature = "Signed by Acme Docs";
    NewReleaseProcessingDlg checked(nullptr, request);
    auto* label = checked.findChild<QLabel*>("signature");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Signed by Acme Docs");
    EXPECT_TRUE(label->wordWrap());
}

} // namespace
} // namespace libraxis
