/*
 * Builds the sample installation with its own script in a temporary directory, starts a MainFrame
 * on it and checks what the window then shows. A scripted user interface answers the questions
 * that startup asks and records lists and messages for the tests to read. Each test calls start()
 * first, because the frame does not exist before, and then reads tabs and tree rows back as plain
 * strings. The later tests also open an entry through a fake launcher, switch modes and look at
 * the favorites menu.
 */
#include "ui/MainFrame.h"

#include "installation/ReleaseInstaller.h"
#include "common/ResourceTexts.h"
#include "changes/CommandProcessor.h"
#include "library/BookshelfRecord.h"
#include "viewing/ItemOpener.h"

#include "viewing/ViewingTestSupport.h"
#include "ui/WindowTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QAbstractItemModel>
#include <QTabBar>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>

namespace libraxis {
namespace {

// The sample installation that the run command starts on, built by its script
// and shown in mode user and in mode service.
class SampleInstallation : public ::testing::Test {
protected:
    // The directory is declared before the environment members, so its path is ready when
    // LIBRAXIS_HOME is set from it. The variables are in place before the script or the frame
    // runs.
    SampleInstallation()
        : home("LIBRAXIS_HOME", dir / "sample"), help("HELP", std::nullopt), ipf("IPF_PATH32", std::nullopt),
          bookshelfVariable("BOOKSHELF", std::nullopt)
    {
        // The single quotes keep a path with spaces in one piece for the shell. The script's
        // normal output is dropped, so its exit status is what tells success.
        const std::string command = std::string("PATH=/usr/bin:/bin /bin/bash '") + LIBRAXIS_SAMPLE + "/make-sample.sh' '" + (dir / "sample") +
                                    "' '" + LIBRAXIS_LXSTOOL + "' >/dev/null";
        // A fatal assertion cannot be used in a constructor, so after a failed script the test
        // body still runs and fails further on.
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Startup runs first and the first bookshelf is opened after it. The fixture keeps ownership
    // of the returned frame, and a second call would replace it.
    MainFrame& start(std::vector<std::string> arguments = {})
    {
        // The answer must be queued before startup, so that it is there when the bookshelf list is
        // shown. Index 0 is the first row, "Product handbooks".
        ui.listAnswers.push_back(ListAnswer{{0}, false});
        frame = std::make_unique<MainFrame>(&ui);
        EXPECT_EQ(runStartup(frame->application(), *frame, dir / "sample/bin/libraxis", arguments),
                  StartupOutcome::Interactive);
        frame->setInitialBookshelf();
        return *frame;
    }

    // Reads the labels from left to right. It needs start() to have run, since frame is null until
    // then.
    std::vector<std::string> tabs() const
    {
        std::vector<std::string> result;
        for (int index = 0; index < frame->categoryTabs()->count(); ++index)
            result.push_back(frame->categoryTabs()->tabText(index).toStdString());
        return result;
    }
    // Lists one level of the tree, without descending. The default invalid index stands for the
    // top level, and the index of a group gives its direct children.
    std::vector<std::string> rows(const QModelIndex& parent = {}) const
    {
        std::vector<std::string> result;
        for (int row = 0; row < frame->treeModel()->rowCount(parent); ++row)
            result.push_back(frame->treeModel()->index(row, 0, parent).data().toString().toStdString());
        return result;
    }

    // Members are destroyed in reverse order: the frame goes first, while the user interface it
    // points to still exists, and the directory goes last.
    test::TempDir dir;
    test::IsolatedDesktop desktop;
    test::ScopedEnv home, help, ipf, bookshelfVariable;
    ScriptedUserInterface ui;
    std::unique_ptr<MainFrame> frame;
};

TEST_F(SampleInstallation, ShowsItsBookshelvesCategoriesAndGroups)
{
    start();
    EXPECT_EQ(ui.lists.at(0).rows,
              (std::vector<std::string>{"Product handbooks", "Tools and programs", "Older documents"}));
    EXPECT_EQ(frame->bookshelfToolBar()->actions().size(), 3);
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Guides", "Tutorials"}));
    EXPECT_EQ(rows(), std::vector<std::string>{"Getting started"});
    const QModelIndex start = frame->treeModel()->index(0, 0);
    EXPECT_EQ(rows(start), (std::vector<std::string>{"Welcome", "Quick start", "Reference"}));
    // Row 2 is "Reference", a group inside the group, so this checks the second level of nesting.
    EXPECT_EQ(rows(frame->treeModel()->index(2, 0, start)),
              (std::vector<std::string>{"Command reference", "Packed guide"}));
    frame->categoryTabs()->setCurrentIndex(1);
    // The index is fetched anew, because after the change of tab row 0 is the group of another
    // category.
    EXPECT_EQ(rows(frame->treeModel()->index(0, 0)),
              (std::vector<std::string>{"First tutorial", "Sample data", "Examples"}));
    EXPECT_EQ(frame->categoryLabel()->text().toStdString(), "Step-by-step tutorials");
}

// The sample has an installed release, and its program entry runs itself.
TEST_F(SampleInstallation, ListsItsReleaseAndRunsItsProgram)
{
    start();
    Application& app = frame->application();
    CommandProcessor processor(app.changeContext());
    ReleaseInstaller installer(app.installationContext(), processor);
    const std::vector<InstalledReleaseRow> releases = installer.installedReleases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].releaseID, "LXS0100");
    EXPECT_EQ(releases[0].name, "Libraxis sample library 1.0");

    test::FakeLauncher launcher;
    BookshelfRecord* tools = app.library().findBookshelf("Tools");
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->load(), NoError);
    DBRecord* hello = tools->findRecord(std::string_view("hello.sh"));
    ASSERT_NE(hello, nullptr);
    ViewingContext context = app.viewingContext();
    ItemOpener opener(context);
    // Drops what startup may have reported, so that the check at the end covers just the opening
    // of the program.
    ui.messages.clear();
    EXPECT_EQ(opener.openItem(hello), 1);
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].program, dir / "sample/programs/hello.sh");
    EXPECT_TRUE(ui.messages.empty());
}

// "All documents" shows every category in use that the mode may see: a
// distributor never sees internal or service documents.
TEST_F(SampleInstallation, TheAllDocumentsFilterShowsWhatTheModeMaySee)
{
    struct Case {
        Mode mode;
        std::vector<std::string> tabs;
    };
    // The modes are entered one after the other in the same window, so a case also shows that
    // nothing is left over from the mode before it.
    const Case cases[] = {
        {Mode::user, {"Guides", "Tutorials"}},
        {Mode::distributor, {"Guides", "Tutorials", "Distributor"}},
        {Mode::internal, {"Guides", "Tutorials", "Internal", "Distributor"}},
        {Mode::service, {"Guides", "Tutorials", "Service", "Internal", "Distributor"}},
        {Mode::maint, {"Guides", "Tutorials", "Service", "Internal", "Distributor"}},
    };
    start();
    for (const Case& c : cases) {
        ASSERT_TRUE(test::enterMode(frame->application(), ui, c.mode)) << int(c.mode);
        frame->command(31021);
        EXPECT_EQ(tabs(), c.tabs) << "mode " << int(c.mode);
    }
    // A filter of a level above the mode shows what the mode may see instead.
    ASSERT_TRUE(test::enterMode(frame->application(), ui, Mode::distributor));
    // The loop ended in mode maint, which has a "Service" tab. Back in distributor, asking for
    // service documents falls back to allDocuments and gives the same three tabs as the
    // distributor case above.
    frame->command(31002); // service documents
    EXPECT_EQ(frame->libraryView().filter(), allDocuments);
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Guides", "Tutorials", "Distributor"}));
}

// The favorites the sample ships are there from the start, and the book of
// one of them shows its mark.
TEST_F(SampleInstallation, ItsFavoritesAreListedAndMarkedFromTheStart)
{
    start();
    QMenu* menu = frame->menu(MenuPlace::favorites);
    ASSERT_TRUE(menu);
    // The menu is never popped up here, so the signal that Qt sends before showing it is sent by
    // hand.
    Q_EMIT menu->aboutToShow();
    std::vector<std::string> listed;
    for (const QAction* action : menu->actions())
        if (action->objectName().startsWith("favorite"))
            listed.push_back(action->text().toStdString());
    EXPECT_EQ(listed, std::vector<std::string>{"&1 Quick start"});
    // Row 1 of the first group is "Quick start", the book that the favorite names. Its mark is
    // checked through the accessible description.
    const QModelIndex quickStart = frame->treeModel()->index(1, 0, frame->treeModel()->index(0, 0));
    EXPECT_EQ(quickStart.data(Qt::AccessibleDescriptionRole).toString().toStdString(), libraxis::text(TextId::FavoritesIsFavorite));
    EXPECT_TRUE(std::filesystem::exists(dir / "sample/bin/ipf.ini"));
}

} // namespace
} // namespace libraxis
