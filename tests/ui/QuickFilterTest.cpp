// The quick filter of the main window: which entries a text keeps, and the
// field driven with the keys (Ctrl+F, typing, Escape) on a shown bookshelf.

#include "ui/MainWindowFixture.h"
#include "ui/QuickFilter.h"

#include <QLineEdit>

namespace libraxis {
namespace {

using test::MainWindow;

TEST(QuickFilter, MatchesTitleFileNameDocumentNumberOrDescriptionWithoutRegardToCase)
{
    GroupRecord group;
    group.title = "Pumps";
    group.description = "Everything about pumps";
    BookRecord member;
    member.title = "Seals";
    member.parentGroup = &group;
    BookRecord book;
    book.title = "Hydraulic Guide";
    book.fileName = "hyd_guide.pdf";
    book.description = "Valves and hoses";
    book.pubNumber = "HX-42";

    struct Case {
        const char* text;
        bool book;
        bool member;
    } cases[] = {
        {"", true, true},             // inactive: everything
        {"hydraulic", true, false},   // title, other case
        {"HYD_GUIDE", true, false},   // file name
        {"hx-4", true, false},        // document number
        {"hoses", true, false},       // description
        {"pumps", false, true},       // the member of a matching group
        {"seals", false, true},       // the member's own title
        {"nothing", false, false},
    };
    for (const Case& c : cases) {
        QuickFilter filter;
        filter.setText(c.text);
        EXPECT_EQ(filter.matches(book), c.book) << c.text;
        EXPECT_EQ(filter.matches(member), c.member) << c.text;
        // A group is left for its members to decide.
        EXPECT_TRUE(filter.keeps(group)) << c.text;
    }
}

TEST_F(MainWindow, CtrlFNarrowsTreeAndContentsAndEscapeClearsTheFilter)
{
    start();
    ASSERT_TRUE(showActive());
    const std::vector<std::string> everything = texts(frame->treeModel());
    QLineEdit* field = frame->libraryView().quickFilterField();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isVisible());

    QTest::keyClick(frame->treeView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());

    // Typing narrows at once: only the zebra guide, inside its open group.
    QTest::keyClicks(field, "ZEBRA");
    EXPECT_EQ(texts(frame->treeModel()), std::vector<std::string>{"Start"});
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Start")), std::vector<std::string>{"Zebra guide"});
    EXPECT_TRUE(frame->treeView()->isExpanded(treeRow("Start")));

    // The document number, and the contents of the group shown in the tree.
    field->clear();
    QTest::keyClicks(field, "z-1");
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Start")), std::vector<std::string>{"Zebra guide"});
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    EXPECT_EQ(frame->contentsModel()->entries(), std::vector<DBRecord*>{entry("Zebra guide")});

    // A matching group keeps its members, nested ones too.
    field->clear();
    QTest::keyClicks(field, "nested");
    EXPECT_EQ(texts(frame->treeModel(), treeRow("Nested")), std::vector<std::string>{"Deep book"});

    // Nothing found: an empty tree, no crash.
    field->clear();
    QTest::keyClicks(field, "no such thing");
    EXPECT_EQ(frame->treeModel()->rowCount(), 0);

    // Escape gives everything back and hides the field; the groups the user
    // had not opened are closed again.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(frame->libraryView().quickFilter().text().empty());
    EXPECT_EQ(texts(frame->treeModel()), everything);
    EXPECT_FALSE(frame->treeView()->isExpanded(treeRow("Start")));
}

} // namespace
} // namespace libraxis
