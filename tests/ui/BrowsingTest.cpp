// Browsing the main window as a user does: what a restart brings back, the
// focus and selection at start, sorting by a column heading, opening groups
// from the contents, the category tab keys, and what the window says about
// the mode and about an empty view.

#include "common/TextId.h"
#include "ui/MainWindowFixture.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QSplitter>
#include <QStackedWidget>

namespace libraxis {
namespace {

using test::MainWindow;

// Reads column 0 of the top-level rows in the model's order; rows below a parent are not visited.
std::vector<std::string> rowTexts(QAbstractItemModel* model)
{
    std::vector<std::string> result;
    for (int row = 0; row < model->rowCount(); ++row)
        result.push_back(model->index(row, 0).data().toString().toStdString());
    return result;
}

TEST_F(MainWindow, ARestartShowsTheWindowAsItWasLeft)
{
    start();
    frame->QMainWindow::show();
    // Sizes are settled only once the window is really on screen, so the resize and the splitter
    // wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->resize(900, 640);
    frame->libraryView().splitter()->setSizes({250, 650});
    // "Nested" lies inside "Start", so the outer group is opened first and both levels have to be
    // remembered.
    frame->treeView()->expand(treeRow("Start"));
    frame->treeView()->expand(treeRow("Nested"));

    // Another bookshelf and back: the groups open in the first are open again.
    toolBarButtons().at(1)->trigger();
    EXPECT_EQ(frame->application().library().getSystem(), "Tools");
    toolBarButtons().at(0)->trigger();
    ASSERT_EQ(frame->application().library().getSystem(), "Manuals");
    EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Start")));
    EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Nested")));

    frame->categoryTabs()->setCurrentIndex(1); // "Old": its tree has none of those groups
    // The splitter may adjust the sizes asked for, for instance to make room for its handle. What
    // it really took is read back here and compared after the restart, not 250 and 650.
    const QList<int> split = frame->libraryView().splitter()->sizes();
    EXPECT_TRUE(frame->close());
    // Destroying the frame after closing it leaves the next start() with a new one, which can know
    // the old state only from what was stored.
    frame.reset();

    start();
    // The ui object outlives the frame, so its lists span both runs: index 0 is the first start,
    // index 1 the restart.
    ASSERT_EQ(ui.lists.size(), 2u);
    EXPECT_EQ(ui.lists[0].preselected, std::vector<std::size_t>{}) << "nothing was shown before the first run";
    EXPECT_EQ(ui.lists[1].preselected, std::vector<std::size_t>{0}) << "the bookshelf shown last";
    EXPECT_EQ(ui.lists[1].prompt, libraxis::text(TextId::ChooseBookshelfToShow));
    frame->QMainWindow::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(frame->size(), QSize(900, 640));
    EXPECT_EQ(frame->libraryView().splitter()->sizes(), split);
    EXPECT_EQ(frame->categoryTabs()->tabText(frame->categoryTabs()->currentIndex()).toStdString(), "Old");
    // The window was closed on "Old", whose tree lacks these groups. Going back to the first tab
    // shows that closing there did not lose what was open here.
    frame->categoryTabs()->setCurrentIndex(0);
    EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Start")));
    EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Nested")));
}

TEST_F(MainWindow, AtStartTheFirstRowIsSelectedAndTheArrowKeysWork)
{
    start();
    // Keyboard focus needs an active window, so the focus and key checks below depend on this.
    ASSERT_TRUE(showActive());
    EXPECT_EQ(frame->selectedTreeEntry(), entry("Start"));
    EXPECT_TRUE(frame->treeView()->hasFocus());
    EXPECT_EQ(rowTexts(frame->contentsModel()), (std::vector<std::string>{"Zebra guide", "alpha notes", "Nested"}));
    // "Start" is still closed, so Down skips what is inside it and lands on the next top-level
    // entry, "Packed book", not on "Zebra guide".
    QTest::keyClick(frame->treeView(), Qt::Key_Down);
    EXPECT_EQ(frame->selectedTreeEntry(), entry("Packed book"));
}

TEST_F(MainWindow, SortAndTabChangesKeepTheOpenGroupsAndTheSelection)
{
    start();
    frame->treeView()->expand(treeRow("Start"));
    // The selected book lies inside "Start", so the sort has to bring back both the open group and
    // an entry within it.
    ASSERT_TRUE(frame->selectInTree(entry("alpha notes")));
    EXPECT_TRUE(frame->command(commandNumber(CommandId::sortByTitle)));
    // The row is looked up again for each check, because a model index should not be kept across a
    // change of the model.
    EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Start")));
    EXPECT_EQ(frame->selectedTreeEntry(), entry("alpha notes"));

    frame->categoryTabs()->setCurrentIndex(1);
    frame->categoryTabs()->setCurrentIndex(0);
    EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Start")));
    // The opposite direction: the group was remembered as open a moment ago, and the next sort
    // must not open it again.
    frame->treeView()->collapse(treeRow("Start"));
    EXPECT_TRUE(frame->command(commandNumber(CommandId::sortNone)));
    EXPECT_FALSE(frame->treeView()->isExpanded(treeRow("Start"))) << "a closed group stays closed";
}

TEST_F(MainWindow, AClickOnAColumnHeadingSortsByThatColumn)
{
    start();
    frame->QMainWindow::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Selecting a group with several entries gives the contents rows whose order can be compared
    // at the end.
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    QHeaderView* header = frame->detailsTreeView()->header();
    // Headings are read from the model, so the cases find their column by its text and do not
    // depend on the order of the columns.
    const auto headingOf = [&](int section) {
        return frame->contentsModel()->headerData(section, Qt::Horizontal).toString().toStdString();
    };
    for (int section = 0; section < header->count(); ++section)
        EXPECT_FALSE(headingOf(section).empty()) << "column " << section << " has a heading";

    struct Case {
        std::string heading;
        CommandId sort;               // the sort item checked afterwards
        std::string indicatorHeading; // the column that shows the sort
    };
    // The cases build on each other and their order matters: the revision case expects the
    // document number sort which the case before it left behind.
    const Case cases[] = {
        {libraxis::text(TextId::ColumnDescription), CommandId::sortByDescription, libraxis::text(TextId::ColumnDescription)},
        {libraxis::text(TextId::ColumnTitle), CommandId::sortByTitle, libraxis::text(TextId::ColumnTitle)},
        {libraxis::text(TextId::ColumnPubNumber), CommandId::sortByDocumentNumber, libraxis::text(TextId::ColumnPubNumber)},
        // The revision has no order of its own: nothing changes.
        {libraxis::text(TextId::ColumnRevision), CommandId::sortByDocumentNumber, libraxis::text(TextId::ColumnPubNumber)},
    };
    for (const Case& c : cases) {
        // -1 stands for a heading that was not found; the assertion below then stops the test
        // before a position is worked out from it.
        int section = -1;
        for (int at = 0; at < header->count(); ++at)
            if (headingOf(at) == c.heading)
                section = at;
        ASSERT_GE(section, 0) << c.heading;
        // Click in the middle of the section, since QHeaderView takes a press near a border as the
        // start of a resize. The viewport position also allows for a scrolled header.
        const QPoint middle(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        EXPECT_TRUE(frame->menuAction(c.sort)->isChecked()) << "after a click on " << c.heading;
        EXPECT_TRUE(header->isSortIndicatorShown());
        // QHeaderView moves its indicator to the section clicked by itself, so the revision case
        // also proves that it is put back on the document number.
        EXPECT_EQ(headingOf(header->sortIndicatorSection()), c.indicatorHeading) << "after a click on " << c.heading;
    }
    // Sorted by title, byte-wise: upper case first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    // "N" (0x4E), "Z" (0x5A), "a" (0x61): the group "Nested" is sorted among the books and gets no
    // place of its own.
    EXPECT_EQ(rowTexts(frame->contentsModel()), (std::vector<std::string>{"Nested", "Zebra guide", "alpha notes"}));
}

TEST_F(MainWindow, AGroupInTheContentsOpensOnADoubleClickOrEnter)
{
    start();
    frame->QMainWindow::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Each way of opening is a function on the view, so both run through the same steps and the
    // same checks.
    struct Case {
        const char* how;
        std::function<void(QTreeView*, const QModelIndex&)> act;
    };
    const Case cases[] = {
        {"double click",
         [](QTreeView* view, const QModelIndex& index) {
             // The point is taken once, so both clicks hit the same spot. The single click comes
             // first, as it does when a user double-clicks.
             const QPoint at = view->visualRect(index).center();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
         }},
        {"Enter",
         [](QTreeView* view, const QModelIndex& index) {
             // Return acts on the current row, so the row is set before the key is sent.
             view->setCurrentIndex(index);
             view->setFocus();
             QTest::keyClick(view, Qt::Key_Return);
         }},
    };
    for (const Case& c : cases)
        for (const bool parentOpen : {false, true}) {
            // With its parent open in the tree, a click on the group selects it there already.
            frame->treeView()->collapseAll();
            // A pass ends with "Nested" expanded, so without the collapse above the next one would
            // start with its result already there. Two ways of opening and two states of the
            // parent make four passes.
            if (parentOpen)
                frame->treeView()->expand(treeRow("Start"));
            // The pass before left "Nested" selected; the contents list it as a row only while
            // "Start" is selected.
            ASSERT_TRUE(frame->selectInTree(entry("Start")));
            const int row = frame->contentsModel()->rowOf(entry("Nested"));
            ASSERT_GE(row, 0);
            c.act(frame->detailsTreeView(), frame->contentsModel()->index(row, 0));
            EXPECT_EQ(frame->selectedTreeEntry(), entry("Nested")) << c.how << parentOpen;
            EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Nested"))) << c.how << parentOpen;
            EXPECT_EQ(rowTexts(frame->contentsModel()), std::vector<std::string>{"Deep book"}) << c.how << parentOpen;
        }
    EXPECT_TRUE(recorder.records().empty()) << "opening a group starts no viewer";
}

TEST_F(MainWindow, OpenIsEnabledOnlyForWhatCanBeOpened)
{
    start();
    // One pointer serves for both selections: the mode stays the same, and the action's enabled
    // state has to follow the selection.
    QAction* open = frame->menuAction(CommandId::open);
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    EXPECT_FALSE(open->isEnabled()) << "a group";
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    EXPECT_TRUE(open->isEnabled()) << "a book";
    QAction* exit = frame->menuAction(CommandId::exit);
    ASSERT_TRUE(exit);
    // Only the presence of Ctrl+Q is checked, as the action may carry further shortcuts.
    EXPECT_TRUE(exit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
}

TEST_F(MainWindow, CtrlTabStepsThroughTheCategoryTabsRound)
{
    start();
    ASSERT_TRUE(showActive());
    ASSERT_EQ(tabs(), (std::vector<std::string>{"Guides", "Old"}));
    // With two tabs the index goes from 0 to 1, and the second press wraps round from the last tab
    // to 0.
    QTest::keyClick(frame->treeView(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame->categoryTabs()->currentIndex(), 1);
    QTest::keyClick(frame->treeView(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame->categoryTabs()->currentIndex(), 0);
    // Qt reports Tab with Shift held as Key_Backtab, so that key is sent. Stepping back from index
    // 0 wraps to the last tab, 1.
    QTest::keyClick(frame->treeView(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame->categoryTabs()->currentIndex(), 1);
}

TEST_F(MainWindow, TheTitleAndTheAboutWindowNameTheMode)
{
    start();
    EXPECT_EQ(frame->windowTitle().toStdString(), windowTitle()) << "mode user needs no mention";
    // The mode is entered on the running application, so the title has to change in place; the
    // checks below mean nothing if this fails.
    ASSERT_TRUE(test::enterMode(frame->application(), ui, Mode::service));
    EXPECT_NE(frame->windowTitle().toStdString().find(AccessControl::getModeAsString(Mode::service)),
              std::string::npos);

    EXPECT_TRUE(frame->command(commandNumber(CommandId::about)));
    ASSERT_EQ(ui.abouts.size(), 1u);
    EXPECT_EQ(ui.abouts[0].mode, AccessControl::getModeAsString(Mode::service));
    EXPECT_NE(ui.abouts[0].program.find(std::string(PRODUCTNAME())), std::string::npos);
    // Version and release share one string, and the line break between them shows that both are
    // there.
    EXPECT_NE(ui.abouts[0].version.find('\n'), std::string::npos) << "version and release";
}

TEST_F(MainWindow, WithNoBookshelfShownTheWindowSaysHowToChooseOne)
{
    // Set before start(), because the bookshelf list is shown and answered during it.
    chooserAnswer = std::nullopt; // the bookshelf list is cancelled
    start();
    // The stack is found by its type and holds the hint as one of its pages, so comparing the
    // current page tells which is shown.
    auto* stack = frame->libraryView().findChild<QStackedWidget*>();
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->currentWidget(), frame->libraryView().emptyHint());
    EXPECT_EQ(frame->libraryView().emptyHint()->text().toStdString(), libraxis::text(TextId::NoBookshelfShownHint));
    // The second button chooses a bookshelf without the list, and the hint has to give way to the
    // view.
    toolBarButtons().at(1)->trigger();
    EXPECT_NE(stack->currentWidget(), frame->libraryView().emptyHint());
}

TEST_F(MainWindow, ATextCutShortShowsInFullAsAToolTip)
{
    start();
    ASSERT_TRUE(showActive());
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    QTreeView* details = frame->detailsTreeView();
    int column = -1;
    for (int section = 0; section < details->header()->count(); ++section)
        if (frame->contentsModel()->headerData(section, Qt::Horizontal).toString().toStdString() == libraxis::text(TextId::ColumnDescription))
            column = section;
    ASSERT_GE(column, 0);
    // Sets the column to the given width, asks for the tool tip of its first row and returns the
    // text, or an empty string if none appears.
    const auto toolTipAt = [&](int width) {
        QToolTip::hideText(); // none shown before
        // QToolTip hides with a short delay, so wait until it is gone; a tip left from the first
        // call could otherwise be taken for an answer to the second.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        details->setColumnWidth(column, width);
        // The cell is measured after the width is set, since its centre moves with the width.
        const QPoint cell = details->visualRect(frame->contentsModel()->index(0, column)).center();
        // The event is built and sent straight to the viewport, where item views handle tool tips,
        // so neither a real pointer nor the hover delay is involved.
        QHelpEvent event(QEvent::ToolTip, cell, details->viewport()->mapToGlobal(cell));
        QApplication::sendEvent(details->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    // At 20 pixels the description of the first row is cut short and shown in full; at 400 it
    // fits.
    EXPECT_EQ(toolTipAt(20), "about Zebra guide");
    EXPECT_EQ(toolTipAt(400), "") << "a text that fits needs no tool tip";
}

} // namespace
} // namespace libraxis
