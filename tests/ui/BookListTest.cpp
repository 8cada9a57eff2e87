// Find Book, Book Index and Maintain List: which entries each list selects,
// over every active bookshelf; the options kept for the run; a cancelled
// filling; opening an entry from a list; and the windows driven with keys.

#include "common/TextId.h"
#include "ui/BookList.h"
#include "ui/BookListDialogs.h"
#include "ui/MainWindowFixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace libraxis {
namespace {

using test::MainWindow;

// The index is zero-based; in the lists below column 0 holds the bookshelf and column 1 the title.
// A row too short for it makes at() throw, so the test fails instead of comparing garbage.
std::vector<std::string> column(const BookListRequest& list, std::size_t at)
{
    std::vector<std::string> cells;
    for (const auto& row : list.rows)
        cells.push_back(row.at(at));
    return cells;
}

TEST(FindBookMatch, FollowsTheOptionsInTheirOrderWithWildcardsAndCase)
{
    // The book's fields have no search word in common, so a match tells which option was
    // consulted: "valves" can only come from the description, "rev b" only from the revision.
    BookRecord book;
    book.title = "Hydraulic Pump";
    book.description = "Seals and valves";
    book.revision = "Rev B";
    book.pubNumber = "HX-42";
    GroupRecord group;
    group.title = "Pumps";
    group.description = "All pumps";
    // Both copies keep the title "Hydraulic Pump", so the text would match; only the level or the
    // status can turn them away.
    BookRecord secret = book;
    secret.securityLevel = SecurityLevel::service;
    BookRecord deleted = book;
    deleted.status = DBRecord::deleted;

    // The flags after the text are positional: title, description, revision, publication number,
    // keywords, case. {"valves", false, true} thus searches the description alone. Reordering the
    // fields of FindBookFields would silently change what these cases test.
    struct Case {
        FindBookFields options;
        bool book;
        bool group;
    } cases[] = {
        {{"pump", true}, true, true},
        {{"PUMP", true, false, false, false, false, true}, false, false}, // case-sensitive
        {{"Pump", true, false, false, false, false, true}, true, true},
        {{"valves", true}, false, false},                      // the title only
        {{"valves", false, true}, true, false},
        {{"rev b", false, false, true}, true, false},           // revision: books only
        {{"hx-?2", false, false, false, true}, true, false},   // a wildcard in the text
        {{"hx", false, false, false, false, true}, false, false}, // the keywords option matches nothing
        {{"", true}, true, true},                               // an empty text finds every title
    };
    const LevelFilter user(customerDocuments, Mode::user);
    for (const Case& c : cases) {
        EXPECT_EQ(MatchStringFunc(book, c.options, user), c.book) << c.options.text;
        EXPECT_EQ(MatchStringFunc(group, c.options, user), c.group) << c.options.text;
    }
    // Nothing the user may not see, nothing deleted.
    EXPECT_FALSE(MatchStringFunc(secret, {"pump", true}, LevelFilter(allDocuments, Mode::user)));
    // Level and text are the same as in the check before, so the mode alone decides here. The
    // deleted record is refused even in mode maint.
    EXPECT_TRUE(MatchStringFunc(secret, {"pump", true}, LevelFilter(allDocuments, Mode::service)));
    EXPECT_FALSE(MatchStringFunc(deleted, {"pump", true}, LevelFilter(allDocuments, Mode::maint)));
}

TEST(BookListSelections, ActiveBooksAndMaintainedEntries)
{
    // The records keep their defaults except for the one field under test, so these checks also
    // rely on a new record being active, visible to a customer and marked for maintenance.
    BookRecord book;
    GroupRecord group;
    BookRecord service;
    service.securityLevel = SecurityLevel::service;
    BookRecord gone;
    gone.status = DBRecord::deleted;
    const LevelFilter user(customerDocuments, Mode::user);
    EXPECT_TRUE(ShowActiveBooksFunc(book, user));
    EXPECT_FALSE(ShowActiveBooksFunc(group, user));
    EXPECT_FALSE(ShowActiveBooksFunc(service, user));
    EXPECT_FALSE(ShowActiveBooksFunc(gone, user));
    EXPECT_TRUE(ShowMaintainFunc(group));
    group.maintain = 0;
    EXPECT_FALSE(ShowMaintainFunc(group));
    EXPECT_FALSE(ShowMaintainFunc(gone));
}

TEST_F(MainWindow, BookIndexListsTheVisibleBooksOfEveryBookshelfAndOpensThem)
{
    start();
    ASSERT_TRUE(frame->menuAction(CommandId::bookIndex)->isEnabled());
    // The answer is queued before the command because the list is filled, shown and answered while
    // the command runs. Rows count from 0, so row 4 is the fifth title expected below, "Tool
    // book".
    ui.bookListOpens.push_back({4}); // the book of the other bookshelf
    frame->menuAction(CommandId::bookIndex)->trigger();
    ASSERT_EQ(ui.bookLists.size(), 1u);
    const BookListRequest& list = ui.bookLists.front();
    EXPECT_EQ(list.title, libraxis::text(TextId::BookIndexTitle));
    // Without a sort the books stand in bookshelf order: four from Manuals, then the one from
    // Tools. The bookshelf Broken is visited, as the status lines show, but adds no row.
    EXPECT_EQ(column(list, 1),
              (std::vector<std::string>{"Zebra guide", "alpha notes", "Deep book", "Packed book", "Tool book"}));
    EXPECT_EQ(column(list, 0).back(), "Tool shelf");
    EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"Status"});
    EXPECT_EQ(ui.statusLines, (std::vector<std::string>{"Bookshelf: Manuals", "Bookshelf: Tools", "Bookshelf: Broken"}));
    // The bookshelf shown is still the first.
    EXPECT_EQ(frame->application().library().getSystem(), "Manuals");
    // Wait for the launch to be recorded before looking at it. The single record must carry the
    // document of the book in Tools, although Manuals is the bookshelf shown.
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{dir / "install/books/alpha.zzt"});
}

TEST_F(MainWindow, BookIndexTakesTheWindowsSortAndACancelledFillingShowsWhatWasCollected)
{
    start();
    // The sort has to be set before the list is asked for. Byte-wise, "Z" (0x5A) comes before "a"
    // (0x61), which puts "Zebra guide" ahead of "alpha notes".
    frame->command(commandNumber(CommandId::sortByTitle));
    frame->menuAction(CommandId::bookIndex)->trigger();
    ASSERT_EQ(ui.bookLists.size(), 1u);
    // Texts sort byte-wise, as the window's sort does.
    EXPECT_EQ(column(ui.bookLists[0], 1),
              (std::vector<std::string>{"Deep book", "Packed book", "Tool book", "Zebra guide", "alpha notes"}));
    // An empty note means the filling ran to its end; the same field carries the cancelled text
    // further down.
    EXPECT_TRUE(ui.bookLists[0].note.empty());

    ui.cancelProgressAfterSteps = 1;
    // The first index has already counted steps in this test, so the count goes back to 0;
    // otherwise the limit of 1 would not be measured from the start of the second filling.
    ui.progressSteps = 0;
    frame->menuAction(CommandId::bookIndex)->trigger();
    ASSERT_EQ(ui.bookLists.size(), 2u);
    // Cancelled after the first bookshelf: its books, unsorted.
    EXPECT_EQ(column(ui.bookLists[1], 1),
              (std::vector<std::string>{"Zebra guide", "alpha notes", "Deep book", "Packed book"}));
    EXPECT_EQ(ui.bookLists[1].note, libraxis::text(TextId::FindBookCancelled));
}

TEST_F(MainWindow, FindBookKeepsItsOptionsForTheRunAndListsWhatMatches)
{
    start();
    // The text is in capitals and the case flag is left off, so "BOOK" must still find "Deep
    // book". Only one answer is queued: the second find gets none, which counts as Cancel.
    ui.findBookAnswers.push_back(FindBookFields{"BOOK", true});
    frame->menuAction(CommandId::findBook)->trigger();
    ASSERT_EQ(ui.bookLists.size(), 1u);
    EXPECT_EQ(ui.bookLists[0].title, libraxis::text(TextId::BooksFoundTitle));
    EXPECT_EQ(column(ui.bookLists[0], 1), (std::vector<std::string>{"Deep book", "Packed book", "Tool book"}));
    // The next find starts from the last one's options; Cancel lists nothing.
    frame->command(commandNumber(CommandId::findBookAgain));
    // A preset is recorded each time the window opens, the first time included, so index 1 belongs
    // to the second find.
    ASSERT_EQ(ui.findBookPresets.size(), 2u);
    EXPECT_EQ(ui.findBookPresets[1], (FindBookFields{"BOOK", true}));
    EXPECT_EQ(ui.bookLists.size(), 1u);
}

TEST_F(MainWindow, MaintainListIsOfModeMaintAndOpensNothing)
{
    start();
    EXPECT_EQ(frame->menuAction(CommandId::maintainList), nullptr);
    // The menu follows the mode at once, so the action is looked up again after the change: absent
    // before, present now.
    frame->notifier().modeChanged(Mode::maint);
    ASSERT_NE(frame->menuAction(CommandId::maintainList), nullptr);
    // A row is queued for opening although this list comes without an open function, which is
    // checked below.
    ui.bookListOpens.push_back({0});
    frame->menuAction(CommandId::maintainList)->trigger();
    ASSERT_EQ(ui.bookLists.size(), 1u);
    EXPECT_EQ(ui.bookLists[0].title, libraxis::text(TextId::MaintainListTitle));
    EXPECT_FALSE(ui.bookLists[0].open);
    // Groups too, deleted entries not; whatever the level.
    const std::vector<std::string> titles = column(ui.bookLists[0], 1);
    // Single titles are looked up instead of comparing the whole list, so the order and the other
    // entries are left open.
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Start"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Service manual"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Gone book"), titles.end());
}

TEST(BookListWindows, TheFindWindowReturnsItsFieldsAndTheListSortsAndOpensByKey)
{
    // The title and keywords flags start set, the case flag clear. Text, description and case are
    // then edited, so the result must mix kept and changed fields.
    FindBookDlg find(nullptr, FindBookFields{"old", true, false, false, false, true, false});
    EXPECT_EQ(find.textField()->text(), "old");
    find.textField()->setText("pump");
    find.descriptionBox()->setChecked(true);
    find.caseBox()->setChecked(true);
    // The keywords option, which the window does not show, stays as it was.
    EXPECT_EQ(find.fields(), (FindBookFields{"pump", true, true, false, false, true, true}));

    // Declared before the request and the window because the callback holds a reference to it and
    // must not outlive it.
    std::vector<std::size_t> opened;
    BookListRequest request{"Books", {"Bookshelf", "Title"}, {{"B", "zeta"}, {"A", "alpha"}, {"C", "mid"}}, {},
                            [&opened](std::size_t row) { opened.push_back(row); }};
    ViewAllBooksDlg list(nullptr, request);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // Sorting by title shows alpha, mid, zeta, which are rows 1, 2 and 0 of the request. Shown and
    // requested positions therefore differ in each row.
    list.table()->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(list.table()->item(0, 1)->text(), "alpha");
    list.table()->setFocus();
    list.table()->setCurrentCell(0, 0);
    // Return opens the first row shown, alpha, request row 1. Down moves to mid, and Enter, the
    // keypad key, opens request row 2.
    QTest::keyClick(list.table(), Qt::Key_Return);
    QTest::keyClick(list.table(), Qt::Key_Down);
    QTest::keyClick(list.table(), Qt::Key_Enter);
    // The rows of the request, whatever the order shown; the window stays.
    EXPECT_EQ(opened, (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(list.isVisible());
}

} // namespace
} // namespace libraxis

namespace libraxis {
namespace {

using test::MainWindow;

TEST_F(MainWindow, SearchHasItsShortcutAndIsNotOfModeLite)
{
    start();
    QAction* search = frame->menuAction(CommandId::search);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(search->shortcut(), QKeySequence("Ctrl+Shift+F"));
    frame->notifier().modeChanged(Mode::lite);
    // Looked up anew, not through the pointer from before the mode change. A null result means
    // that the menu lacks the command altogether, not that it is greyed out.
    EXPECT_EQ(frame->menuAction(CommandId::search), nullptr);
}

} // namespace
} // namespace libraxis
