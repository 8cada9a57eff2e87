/*
 * Builds a fresh installation in a temporary directory for each test: the constructor writes the
 * books, a packed container and two data files, and keeps the settings text in memory. start()
 * then writes that text, queues the answer to the bookshelf list and brings the frame up, so
 * settings, gated and chooserAnswer must be changed before it is called. Tests queue the user's
 * answers in ui and read back from it what the window asked or said. The helpers that read the
 * tree, tabs, titles and tool bar go through frame, which is null until start() has run.
 */
#pragma once
// The main window over a small installation, started through the real
// start-up sequence, for the tests that drive the window.

#include "ui/MainFrame.h"

#include <gtest/gtest.h>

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

namespace libraxis::test {

// An installation of three bookshelves (the third without its data file)
// and four categories, started through the real start-up sequence.
class MainWindow : public ::testing::Test {
protected:
    // dir is declared before recorder and home, so it exists when they take their paths from it.
    // GoogleTest does not allow its ASSERT macros in a constructor, hence the EXPECT checks here.
    MainWindow()
        : recorder(dir / "viewers"), home("LIBRAXIS_HOME", dir / "install"), help("HELP", std::nullopt),
          ipf("IPF_PATH32", std::nullopt), bookshelfVariable("BOOKSHELF", std::nullopt)
    {
        test::makeDirectories(dir / "install/data");
        writeFile(dir / "install/books/zebra.zzt", "zebra");
        writeFile(dir / "install/books/alpha.zzt", "alpha");
        // Lies outside install/books, so the installation has this book only inside pack.lcp.
        writeFile(dir / "packing/packed.zzt", "packed");
        LXSCompressedFile lcp;
        EXPECT_EQ(lcp.Create((dir / "install/books/pack.lcp").c_str()), NoError);
        EXPECT_EQ(lcp.AddFile((dir / "packing/packed.zzt").c_str(), 0), NoError);
        lcp.Close();

        BookshelfRecord manuals;
        auto* start = group(manuals, 1, "Start", "Getting started", 1, nullptr);
        // The one book with a publication number, so it is the only line in the order list test.
        book(manuals, 2, "zebra.zzt", "Zebra guide", 1, SecurityLevel::ga, start)->pubNumber = "Z-1";
        book(manuals, 3, "alpha.zzt", "alpha notes", 1, SecurityLevel::ga, start);
        book(manuals, 4, "service.zzt", "Service manual", 1, SecurityLevel::service, start);
        auto* nested = group(manuals, 5, "Nested", "Nested group", 1, start);
        book(manuals, 6, "deep.zzt", "Deep book", 1, SecurityLevel::ga, nested);
        auto* other = group(manuals, 7, "Other", "Service things", 1, nullptr);
        book(manuals, 8, "other.zzt", "Other service", 2, SecurityLevel::service, other);
        auto* gone = group(manuals, 9, "Gone", "Deleted things", 1, nullptr);
        // A deleted book as the sole member of a live group.
        book(manuals, 10, "gone.zzt", "Gone book", 1, SecurityLevel::ga, gone)->status = DBRecord::deleted;
        // The only entry of category 4, and deleted, whereas category 3 has no entry at all: two
        // different ways for a category to have nothing to show.
        book(manuals, 11, "old.zzt", "Old book", 4, SecurityLevel::ga, nullptr)->status = DBRecord::deleted;
        auto* packed = book(manuals, 12, "packed.zzt", "Packed book", 1, SecurityLevel::ga, nullptr);
        // Index 1 matches the settings line that starts with A and 1 and names pack.lcp. The other
        // books keep index 0, the books directory.
        packed->containerIndex = 1;
        packed->compressed = 1;
        save(manuals, "manuals.lbs");
        BookshelfRecord tools;
        book(tools, 1, "alpha.zzt", "Tool book", 1, SecurityLevel::ga, nullptr);
        save(tools, "tools.lbs");

        // Stays in memory until start() writes it, so a test can replace it first. The number that
        // opens each category line is the one passed to group() and book().
        settings = "Version 9\n[Categories]\n"
                   "1\t16\tGuides|Guides for everyone|255 0 0|\n"
                   "2\t128\tService|Service notes|0 0 255|\n"
                   "3\t16\tEmpty|Nothing here|0 0 0|\n"
                   "4\t16\tOld|Old things|0 128 0|\n"
                   "[Manuals:Manual shelf]\n$+HOME.\\data\\manuals.lbs\n\n1\tactive\n"
                   "D\t0\t$+HOME.\\books\\\nA\t1\tU\t$+HOME.\\books\\pack.lcp\n\n"
                   "[Tools:Tool shelf]\n$+HOME.\\data\\tools.lbs\n\n2\tactive\nD\t0\t$+HOME.\\books\\\n\n"
                   "[Broken:Broken shelf]\n$+HOME.\\data\\missing.lbs\n\n3\tactive\n\n";
    }

    ~MainWindow() override
    {
        // The gate must open before the wait, or readers held by it could not finish and the wait
        // would run into its limit of one minute.
        recorder.openGate();
        EXPECT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
    }

    // The shelf takes ownership in addRecord. The returned pointer is borrowed, to serve as a
    // parent or to set more fields before save().
    GroupRecord* group(BookshelfRecord& shelf, int number, const std::string& title, const std::string& description,
                       unsigned category, GroupRecord* parent)
    {
        auto* entry = new GroupRecord(&shelf);
        entry->entryNumber = number;
        entry->title = title;
        entry->description = description;
        entry->category = category;
        entry->parentGroup = parent;
        shelf.addRecord(std::unique_ptr<DBRecord>(entry));
        return entry;
    }

    // Ownership is as in group(). Publication number, status and container are left to the caller,
    // who must set them before save() turns the records into text.
    BookRecord* book(BookshelfRecord& shelf, int number, const std::string& fileName, const std::string& title,
                     unsigned category, SecurityLevel level, GroupRecord* parent)
    {
        auto* entry = new BookRecord(&shelf);
        entry->entryNumber = number;
        entry->fileName = fileName;
        entry->title = title;
        entry->description = "about " + title;
        entry->category = category;
        entry->securityLevel = level;
        entry->parentGroup = parent;
        shelf.addRecord(std::unique_ptr<DBRecord>(entry));
        return entry;
    }

    // Returns void because the ASSERT macros need it. A failed one leaves only this function: the
    // data file is not written, but the constructor goes on.
    void save(BookshelfRecord& shelf, const std::string& name)
    {
        std::string text;
        ASSERT_EQ(shelf.writeHeader(text), NoError);
        ASSERT_EQ(shelf.writeAllRecords(text), NoError);
        writeFile(dir / ("install/data/" + name), text);
    }

    // Starts the window as the program does, choosing the first bookshelf.
    MainFrame& start()
    {
        // Overwrites whatever an earlier window stored, so a test that restarts must first read
        // the file back into settings.
        writeFile(dir / "install/bin/libraxis.ini", settings);
        // Queued ahead of the start-up, because the list asks for its answer while the calls below
        // are still running.
        ui.listAnswers.push_back(chooserAnswer);
        frame = std::make_unique<MainFrame>(&ui);
        Application& app = frame->application();
        EXPECT_EQ(runStartup(app, *frame, dir / "install/bin/libraxis", {}), StartupOutcome::Interactive);
        app.viewers().add(std::make_unique<Viewer>("zzt", recorder.program("reader", gated)));
        frame->setInitialBookshelf();
        return *frame;
    }

    // Shows the window as the active one, once the start-up picture has gone.
    bool showActive()
    {
        if (auto* splash = frame->findChild<QWidget*>("splash"))
            splash->close();
        // The qualified call goes straight to the show of QMainWindow, past any that MainFrame
        // itself declares.
        frame->QMainWindow::show();
        frame->activateWindow();
        // False when the window has not become active within Qt's time limit, so callers have to
        // check the result.
        return QTest::qWaitForWindowActive(frame.get());
    }

    // Reads column 0 of the direct children only; the default parent gives the top level, and
    // nested rows need a call with their own parent.
    static std::vector<std::string> texts(QAbstractItemModel* model, const QModelIndex& parent = {})
    {
        std::vector<std::string> result;
        for (int row = 0; row < model->rowCount(parent); ++row)
            result.push_back(model->index(row, 0, parent).data().toString().toStdString());
        return result;
    }
    std::vector<std::string> tabs() const
    {
        std::vector<std::string> result;
        for (int index = 0; index < frame->categoryTabs()->count(); ++index)
            result.push_back(frame->categoryTabs()->tabText(index).toStdString());
        return result;
    }
    // Searches all levels from the first row and stops at the first exact match, so of two equal
    // titles the upper one wins. An unknown title gives an invalid index.
    QModelIndex treeRow(const std::string& title) const
    {
        const auto found = frame->treeModel()->match(frame->treeModel()->index(0, 0), Qt::DisplayRole,
                                                     QString::fromStdString(title), 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    DBRecord* entry(const std::string& title) const
    {
        return entryAt(treeRow(title));
    }
    std::string treeTitle() const { return frame->treeTitle()->text().toStdString(); }
    std::string contentsTitle() const { return frame->contentsTitle()->text().toStdString(); }
    std::vector<QAction*> toolBarButtons() const
    {
        const QList<QAction*> actions = frame->bookshelfToolBar()->actions();
        return std::vector<QAction*>(actions.begin(), actions.end());
    }

    // Members are destroyed from the bottom up: frame goes first, while the ui it points to and
    // the directory still exist.
    test::TempDir dir;
    test::IsolatedDesktop desktop;
    test::RecordingViewers recorder;
    test::ScopedEnv home, help, ipf, bookshelfVariable;
    ScriptedUserInterface ui;
    std::string settings;
    bool gated = false;
    // What the user answers when the bookshelf list opens at start.
    std::optional<ListAnswer> chooserAnswer = ListAnswer{{0}, false};
    std::unique_ptr<MainFrame> frame;
};

} // namespace libraxis::test
