// The window of the search component driven with the keys: searching as the
// user types, the scopes the context offers, the results grouped by book and
// sortable, Enter opening a place, errors of the database shown with what to
// check; and the component itself loaded as the search command loads it.

#include "common/TextId.h"
#include "search/SearchHandOver.h"
#include "searchcomponent/SearchWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVariant>

namespace libraxis {
namespace {

class FakeSearchHost final : public SearchHost {
public:
    bool offersScope(const std::string& context, SearchScope scope) override
    {
        return scope != SearchScope::bookshelf || context.find("\tManuals\t") != std::string::npos;
    }
    SearchAnswer find(const std::string& context, SearchScope scope, const std::string& pattern,
                      std::size_t limit) override
    {
        asked.push_back(pattern + "@" + std::to_string(int(scope)));
        lastContext = context;
        lastLimit = limit;
        if (!failure.empty())
            return {{}, false, failure, "check the server"};
        SearchAnswer answer;
        for (const SearchPlace& place : places)
            if (pattern == "pum*" || pattern == "pump*")
                answer.places.push_back(place);
        return answer;
    }
    bool open(const SearchPlace& place) override
    {
        opened.push_back(place.bookTitle + "@" + std::to_string(place.page));
        return true;
    }
    std::string text(TextId id) override { return "T" + std::to_string(static_cast<unsigned long>(id)) + " %s %s %d %d"; }

    std::vector<SearchPlace> places{
        {"pump", 1, 1, 4, 0, 4, "Manual shelf", "Pump guide"},
        {"pump", 1, 1, 9, 0, 4, "Manual shelf", "Pump guide"},
        {"pumping", 2, 5, 2, 0, 7, "Tool shelf", "Pump tools"},
    };
    std::vector<std::string> asked;
    std::vector<std::string> opened;
    std::string lastContext;
    std::size_t lastLimit = 0;
    std::string failure;
};

const std::string userContext = "2\t1\tManuals\t1\t0";

std::vector<std::string> rowsOf(QStandardItemModel* model, const QModelIndex& parent = {}, int column = 1)
{
    std::vector<std::string> rows;
    for (int row = 0; row < model->rowCount(parent); ++row)
        rows.push_back(model->index(row, column, parent).data().toString().toStdString());
    return rows;
}

TEST(SearchWindow, SearchesAsTheUserTypesAndGroupsThePlacesByBook)
{
    FakeSearchHost host;
    SearchWindow window(nullptr, host, userContext);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The scopes the context offers: the whole library first.
    ASSERT_EQ(window.scopeBox()->count(), 3);
    EXPECT_EQ(window.scopeBox()->currentData().toInt(), int(SearchScope::library));

    QTest::keyClicks(window.patternField(), "pum");
    // Searched after a pause, once for the whole word typed so far, as a beginning.
    QTRY_COMPARE(int(host.asked.size()), 1);
    EXPECT_EQ(host.asked.front(), "pum*@2");
    EXPECT_EQ(host.lastContext, userContext);
    EXPECT_EQ(host.lastLimit, SearchWindow::placesShown);
    EXPECT_EQ(rowsOf(window.model()), (std::vector<std::string>{"Pump guide", "Pump tools"}));
    const QModelIndex guide = window.model()->index(0, 0);
    EXPECT_EQ(rowsOf(window.model(), guide, 2), (std::vector<std::string>{"4", "9"}));
    EXPECT_EQ(window.model()->index(0, 3).data().toString(), "2"); // places of the book
    EXPECT_TRUE(window.status()->text().startsWith("T12229"));

    // Sortable: by book title, descending.
    window.results()->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(rowsOf(window.model()), (std::vector<std::string>{"Pump tools", "Pump guide"}));
    // By page, descending, inside each book.
    window.results()->sortByColumn(2, Qt::DescendingOrder);
    const QModelIndex guideAgain = window.model()->match(window.model()->index(0, 1), Qt::DisplayRole, "Pump guide")
                                       .value(0).siblingAtColumn(0);
    EXPECT_EQ(rowsOf(window.model(), guideAgain, 2), (std::vector<std::string>{"9", "4"}));
}

TEST(SearchWindow, TheKeysMoveThroughTheResultsAndEnterOpensThePlace)
{
    FakeSearchHost host;
    SearchWindow window(nullptr, host, userContext);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.patternField()->setFocus();
    QTest::keyClicks(window.patternField(), "pump");
    // Down from the field runs the search at once and goes to the results.
    QTest::keyClick(window.patternField(), Qt::Key_Down);
    EXPECT_TRUE(window.results()->hasFocus());
    EXPECT_EQ(host.asked, std::vector<std::string>{"pump*@2"});
    // On the book row: Enter opens its first place.
    QTest::keyClick(window.results(), Qt::Key_Return);
    EXPECT_EQ(host.opened, std::vector<std::string>{"Pump guide@4"});
    // Down to its second place, Enter opens that page; the window stays.
    QTest::keyClick(window.results(), Qt::Key_Down);
    QTest::keyClick(window.results(), Qt::Key_Down);
    QTest::keyClick(window.results(), Qt::Key_Return);
    EXPECT_EQ(host.opened, (std::vector<std::string>{"Pump guide@4", "Pump guide@9"}));
    EXPECT_TRUE(window.isVisible());

    // Another scope searches again for the same word.
    window.scopeBox()->setCurrentIndex(window.scopeBox()->findData(int(SearchScope::bookshelf)));
    EXPECT_EQ(host.asked.back(), "pump*@0");
    // Emptying the field empties the results.
    window.patternField()->clear();
    window.searchNow();
    EXPECT_EQ(window.model()->rowCount(), 0);
}

TEST(SearchWindow, ADatabaseErrorIsShownWithWhatToCheckAndNoBookshelfScopeWithoutABookshelf)
{
    FakeSearchHost host;
    host.failure = "could not connect to server";
    SearchWindow window(nullptr, host, "2\t1\t\t0\t0");
    EXPECT_EQ(window.scopeBox()->findData(int(SearchScope::bookshelf)), -1);
    window.patternField()->setText("valve*");
    window.searchNow();
    EXPECT_EQ(window.model()->rowCount(), 0);
    EXPECT_TRUE(window.status()->text().contains("could not connect to server"));
    EXPECT_TRUE(window.status()->text().contains("check the server"));
    EXPECT_FALSE(window.tryAgainButton()->isHidden());
    // Typing on does not ask the database again while it failed ...
    window.patternField()->setText("valves");
    window.searchNow();
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_TRUE(window.status()->text().contains("could not connect to server"));
    // ... until the user tries again, with the text typed by then.
    host.failure.clear();
    QTest::mouseClick(window.tryAgainButton(), Qt::LeftButton);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked.back(), "valves*@2");
    EXPECT_TRUE(window.tryAgainButton()->isHidden());
    EXPECT_FALSE(window.status()->text().contains("could not connect to server"));
}

TEST(SearchComponent, TheBuiltComponentOpensItsWindowOverTheHostOfTheWindowItIsHanded)
{
    FakeSearchHost host;
    QWidget owner;
    owner.setProperty(searchHostProperty, QVariant::fromValue<void*>(static_cast<SearchHost*>(&host)));
    bool sawWindow = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window)
            return;
        sawWindow = window->objectName() == "searchWindow";
        if (auto* field = window->findChild<QLineEdit*>("pattern"))
            field->setText("pump*");
        QTimer::singleShot(400, window, [window] { window->reject(); });
    });
    EXPECT_TRUE(runSearchComponent(LIBRAXIS_SEARCH_COMPONENT, &owner, userContext));
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(host.asked, std::vector<std::string>{"pump*@2"});
    // Without a host the component does nothing.
    QWidget stranger;
    EXPECT_TRUE(runSearchComponent(LIBRAXIS_SEARCH_COMPONENT, &stranger, userContext));
}

} // namespace
} // namespace libraxis
