// What the search window may show: the context text read back, the
// visibility and scope rules, and the places a search answers on a small
// database, never one of a book above the user's level.

#include "search/ScopedSearch.h"
#include "search/SearchTables.h"
#include "support/SearchTestDatabase.h"

#include <gtest/gtest.h>

#include <map>

namespace libraxis {
namespace {

using test::SearchEngine;

// Writer and reader are checked against each other first: a context with no field left at an
// obvious default is written out and parsed back. The literal strings further down then fix the
// layout itself, five fields separated by tabs, so a change made to both functions alike would
// still be noticed.
TEST(SearchContextText, IsReadBackIntoItsFieldsAndRefusedWhenMalformed)
{
    SearchContext context;
    context.mode = Mode::service;
    context.accessType = 5;
    context.systemName = "Manuals";
    context.categoryId = 3;
    context.pdfSearchIndexes = true;
    const std::optional<SearchContext> read = parseSearchContext(searchContextText(context));
    // An ASSERT rather than an EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mode, Mode::service);
    EXPECT_EQ(read->accessType, 5);
    EXPECT_EQ(read->systemName, "Manuals");
    EXPECT_EQ(read->categoryId, 3u);
    EXPECT_TRUE(read->pdfSearchIndexes);
    // No bookshelf shown: an empty third field.
    ASSERT_TRUE(parseSearchContext("2\t1\t\t0\t0"));
    EXPECT_EQ(parseSearchContext("2\t1\t\t0\t0")->systemName, "");

    // Each string spoils the valid line "2\t1\tA\t3\t0" in one way: empty, a field short, a sixth
    // field, mode 9, access types 0 and 6 (1 and 5 are accepted above), a mode that is no number,
    // a negative category, a last field other than 0 or 1, and a space after the mode.
    for (const char* malformed : {"", "2\t1\tA\t3", "2\t1\tA\t3\t0\t9", "9\t1\tA\t3\t0", "2\t0\tA\t3\t0",
                                  "2\t6\tA\t3\t0", "x\t1\tA\t3\t0", "2\t1\tA\t-1\t0", "2\t1\tA\t3\t2", "2 \t1\tA\t3\t0"})
        EXPECT_FALSE(parseSearchContext(malformed)) << malformed;
}

TEST(SearchScopeRules, NothingAboveTheUsersLevelOrOutsideTheFilterShows)
{
    // The context names the shelf "Manuals" and bookOf says "manuals", so the bookshelf check
    // further down passes only if system names are compared without regard to case.
    const auto contextOf = [](Mode mode, int access) {
        SearchContext context;
        context.mode = mode;
        context.accessType = access;
        context.systemName = "Manuals";
        context.categoryId = 2;
        return context;
    };
    const auto bookOf = [](SecurityLevel level) {
        SearchBook book;
        book.bookshelfSystemName = "manuals";
        book.level = level;
        book.category = 2;
        return book;
    };
    // Two conditions meet here. The mode sets the highest level that shows, and the access type
    // narrows the choice below it: a service user with access 2 does not get a ga book, while
    // access 5 leaves just the mode's limit.
    struct Case {
        Mode mode;
        int access;
        SecurityLevel level;
        bool visible;
    } cases[] = {
        {Mode::user, 1, SecurityLevel::ga, true},
        {Mode::user, 1, SecurityLevel::service, false},
        // A user's context naming "all" still sees only what a user may.
        {Mode::user, 5, SecurityLevel::internal, false},
        {Mode::user, 5, SecurityLevel::ga, true},
        {Mode::distributor, 5, SecurityLevel::distributor, true},
        {Mode::distributor, 5, SecurityLevel::service, false},
        {Mode::service, 5, SecurityLevel::service, true},
        {Mode::service, 2, SecurityLevel::ga, false},
        {Mode::maint, 4, SecurityLevel::internal, true},
    };
    // Library scope asks for no particular shelf or category, so mode, access type and level
    // decide these results.
    for (const Case& c : cases)
        EXPECT_EQ(isBookInScope(contextOf(c.mode, c.access), SearchScope::library, bookOf(c.level)), c.visible)
            << int(c.mode) << " " << c.access << " " << int(c.level);

    // The deleted mark hides a book even from maint mode with access 5, and even at the ga level.
    SearchBook deleted = bookOf(SecurityLevel::ga);
    deleted.deleted = true;
    EXPECT_FALSE(isBookVisible(contextOf(Mode::maint, 5), deleted));

    // This book differs from the context in both shelf (Tools) and category (7 instead of 2), so
    // it must fail both narrow scopes and still pass the library scope.
    SearchBook elsewhere = bookOf(SecurityLevel::ga);
    elsewhere.bookshelfSystemName = "Tools";
    elsewhere.category = 7;
    const SearchContext user = contextOf(Mode::user, 1);
    EXPECT_TRUE(isBookInScope(user, SearchScope::bookshelf, bookOf(SecurityLevel::ga)));
    EXPECT_FALSE(isBookInScope(user, SearchScope::bookshelf, elsewhere));
    EXPECT_TRUE(isBookInScope(user, SearchScope::category, bookOf(SecurityLevel::ga)));
    EXPECT_FALSE(isBookInScope(user, SearchScope::category, elsewhere));
    EXPECT_TRUE(isBookInScope(user, SearchScope::library, elsewhere));
    // An empty shelf name is not a wildcard: with no shelf in the context, the bookshelf scope
    // admits nothing.
    SearchContext noShelf = user;
    noShelf.systemName.clear();
    EXPECT_FALSE(isBookInScope(noShelf, SearchScope::bookshelf, elsewhere));
}

// Fixture with a small search database and, in books, the library knowledge that goes with it.
// SetUp writes strings and their places to the store; found() runs a search and lets it look up
// books in the map, so the level rules are tested without a real library.
class ScopedSearchTest : public test::SearchDatabaseTest {
protected:
    void SetUp() override
    {
        SearchDatabaseTest::SetUp();
        // The rows below are written through store, so nothing more is done once ended() is true.
        if (ended())
            return;
        // Bookshelf 1 "Manuals": book 1 for everyone, book 2 for service; bookshelf 2 "Tools": book 1.
        books[{1, 1}] = SearchBook{"Manuals", "Manual shelf", "Pump guide", SecurityLevel::ga, 1, false};
        // The values are the shelf's system name, the shelf's title, the book's title, its level,
        // its category and the deleted mark.
        books[{1, 2}] = SearchBook{"Manuals", "Manual shelf", "Pump service", SecurityLevel::service, 1, false};
        books[{2, 1}] = SearchBook{"Tools", "Tool shelf", "Pump tools", SecurityLevel::ga, 2, false};
        // The place() calls refer to these strings by number. Of the six places, three belong to
        // ga books, two to the service book and one to a shelf missing from the map.
        addString(1, "pump");
        addString(2, "pumping");
        place(1, 1, 1, 4);
        place(1, 1, 2, 7); // the service book
        place(2, 1, 2, 8); // the service book
        place(1, 2, 1, 1);
        place(2, 2, 1, 3);
        place(1, 9, 9, 1); // a bookshelf the library does not know
        store->commit();
    }

    void addString(long long id, const std::string& name)
    {
        Searchstrings row(SearchstringsDataId(id), store.get());
        row.setName(name);
        row.setCount(1);
        row.add();
    }
    // Offset and length are fixed because the tests here compare page, title and string alone.
    void place(long long id, long long shelf, long long book, long long page)
    {
        MapTable row(MapTableDataId(id), store.get());
        row.setBookshelf(shelf);
        row.setBook(book);
        row.setPage(page);
        row.setOffset(0);
        row.setLength(4);
        row.add();
    }

    // Gives the places as "shelf title|book title|page|string" in the order of the answer, so the
    // callers' comparisons check the order too. The context is fixed to shelf "Manuals" and
    // category 1, which makes the bookshelf and category scopes both mean the books of shelf 1.
    std::vector<std::string> found(Mode mode, int access, SearchScope scope, const std::string& pattern,
                                   std::size_t limit = 100, bool* truncated = nullptr)
    {
        SearchContext context;
        context.mode = mode;
        context.accessType = access;
        context.systemName = "Manuals";
        context.categoryId = 1;
        const SearchAnswer answer = findPlacesInScope(
            *store, context, scope, pattern, limit, [this](long long shelf, long long book) -> std::optional<SearchBook> {
                // A pair missing from the map, such as shelf 9 with book 9, is answered with
                // nullopt. The counts expected below show that such a place is left out of the
                // answer.
                const auto at = books.find({shelf, book});
                return at == books.end() ? std::nullopt : std::optional<SearchBook>(at->second);
            });
        // Written on every call that passes a pointer, so one variable can serve several calls in
        // a row.
        if (truncated)
            *truncated = answer.truncated;
        std::vector<std::string> places;
        for (const SearchPlace& p : answer.places)
            places.push_back(p.bookshelfName + "|" + p.bookTitle + "|" + std::to_string(p.page) + "|" + p.string);
        return places;
    }

    std::map<std::pair<long long, long long>, SearchBook> books;
};

TEST_P(ScopedSearchTest, AUserNeverGetsAPlaceOfABookAboveTheUsersLevel)
{
    // The capital pattern must find lower-case strings. Pages 7 and 8 of the service book are
    // dropped, which leaves three places.
    EXPECT_EQ(found(Mode::user, 1, SearchScope::library, "PUMP*"),
              (std::vector<std::string>{"Manual shelf|Pump guide|4|pump", "Tool shelf|Pump tools|1|pump",
                                        "Tool shelf|Pump tools|3|pumping"}));
    // Even a context that asks for every level.
    EXPECT_EQ(found(Mode::user, 5, SearchScope::library, "*").size(), 3u);
    // A service user sees the service book's places, by page.
    EXPECT_EQ(found(Mode::service, 5, SearchScope::bookshelf, "pump*"),
              (std::vector<std::string>{"Manual shelf|Pump guide|4|pump", "Manual shelf|Pump service|7|pump",
                                        "Manual shelf|Pump service|8|pumping"}));
}

TEST_P(ScopedSearchTest, TheScopeAndTheLimitNarrowTheAnswer)
{
    EXPECT_EQ(found(Mode::user, 1, SearchScope::bookshelf, "pump*"),
              (std::vector<std::string>{"Manual shelf|Pump guide|4|pump"}));
    // "p?mping" matches just "pumping", and in category 1 that string stands only in the service
    // book. The user therefore gets nothing, while maint mode below gets page 8.
    EXPECT_EQ(found(Mode::user, 1, SearchScope::category, "p?mping"),
              (std::vector<std::string>{}));
    EXPECT_EQ(found(Mode::maint, 5, SearchScope::category, "p?mping"),
              (std::vector<std::string>{"Manual shelf|Pump service|8|pumping"}));
    // Three places match for this user. A limit of 2 cuts the answer and must say so; a limit of 3
    // fits exactly and must not be reported as a cut.
    bool truncated = false;
    EXPECT_EQ(found(Mode::user, 1, SearchScope::library, "pump*", 2, &truncated).size(), 2u);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(found(Mode::user, 1, SearchScope::library, "pump*", 3, &truncated).size(), 3u);
    EXPECT_FALSE(truncated);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScopedSearchTest,
                         ::testing::Values(SearchEngine::Embedded, SearchEngine::PostgreSql),
                         [](const auto& info) { return test::engineName(info.param); });

} // namespace
} // namespace libraxis
