// The search tables on both engines: the embedded SQLite file and PostgreSQL
// through ODBC. Every case runs on each.

#include "search/SearchHits.h"
#include "search/SearchTables.h"
#include "support/SearchTestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace libraxis {
namespace {

using test::SearchEngine;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Fixture whose helpers write rows through the same row classes that the tests examine. They do
// not commit, so what they add belongs to the open transaction until a test commits or rolls back.
class SearchTablesTest : public test::SearchDatabaseTest {
protected:
    // The identifier is the row's key: adding the same one twice raises IDAAccessError, which
    // several tests below rely on.
    void addString(long long id, const std::string& name, long long count)
    {
        Searchstrings row(SearchstringsDataId(id), store.get());
        row.setName(name);
        row.setCount(count);
        row.add();
    }

    // Unlike addString, this may be called repeatedly with one identifier. The identifier is that
    // of the string, and a string can have many places.
    void addPlace(long long id, long long shelf, long long book, long long page, long long offset = 0, long long length = 0)
    {
        MapTable row(MapTableDataId(id), store.get());
        row.setBookshelf(shelf);
        row.setBook(book);
        row.setPage(page);
        row.setOffset(offset);
        row.setLength(length);
        row.add();
    }

    // Counts the rows through a manager, with the identifier bound to the question mark, so the
    // result reflects the table and not an object's memory.
    std::size_t placesOf(long long id)
    {
        MapTableManagerBase places(store.get());
        places.select("MapStringsToBooks.StringID = ?", {id});
        return places.count();
    }

};

TEST_P(SearchTablesTest, NamesLongerThanFiftyCharactersAreStoredCutAndReported)
{
    struct Case {
        std::size_t length;
        bool truncated;
    };
    // 50 is the longest name that fits and 51 the shortest that does not. The length also serves
    // as the row's key, which keeps the four cases from colliding.
    for (const Case c : {Case{1, false}, Case{50, false}, Case{51, true}, Case{254, true}}) {
        SCOPED_TRACE(c.length);
        const std::string name(c.length, 'n');
        Searchstrings row(SearchstringsDataId(static_cast<long long>(c.length)), store.get());
        if (c.truncated) {
            // The exception reports the cut but does not refuse the name: the object keeps the
            // first 50 characters, and the add() below stores them.
            try {
                row.setName(name);
                ADD_FAILURE() << "no error for a long name";
            } catch (const IDAAttributeError& error) {
                EXPECT_EQ(error.text(), "Name Attribute was truncated.");
                EXPECT_EQ(error.errorId(), 118);
            }
        } else {
            EXPECT_NO_THROW(row.setName(name));
        }
        row.setCount(0);
        row.add();
        // Read through a second object, so that the name compared comes from the table and not
        // from the object that wrote it.
        Searchstrings stored(SearchstringsDataId(static_cast<long long>(c.length)), store.get());
        stored.retrieve();
        // For the short names substr gives the whole name, so one comparison covers both kinds of
        // case.
        EXPECT_EQ(stored.getName(), name.substr(0, 50));
    }
}

TEST_P(SearchTablesTest, RowsAreAddedRetrievedUpdatedRekeyedAndDeleted)
{
    addString(7, "Pump", 1);
    Searchstrings row(SearchstringsDataId(7), store.get());
    row.retrieve();
    EXPECT_EQ(row.getName(), "Pump");
    EXPECT_EQ(row.getCount(), 1);

    row.setCount(3);
    row.update();
    // The plain update above writes the columns under key 7; this overload moves the row to key 8.
    // The object must follow the row, or its next operation would address a key that is gone.
    row.update(SearchstringsDataId(8));
    EXPECT_EQ(row.dataId().getId(), 8);

    // A count of 3 under key 8 shows that the earlier update travelled with the row. The failing
    // read of key 7 shows that the row was moved and not copied.
    Searchstrings moved(SearchstringsDataId(8), store.get());
    moved.retrieve();
    EXPECT_EQ(moved.getCount(), 3);
    Searchstrings old(SearchstringsDataId(7), store.get());
    EXPECT_THROW(old.retrieve(), IDAAccessError);

    moved.del();
    // The object outlives its row; reading it again is an error rather than a return of the old
    // values.
    EXPECT_THROW(moved.retrieve(), IDAAccessError);
}

TEST_P(SearchTablesTest, AFailedStatementIsAnAccessErrorNamingTheOperation)
{
    addString(1, "Pump", 0);
    try {
        addString(1, "Again", 0);
        FAIL() << "a second row with the same key was added";
    } catch (const IDAAccessError& error) {
        // Just the start of the text is compared, so what follows the operation's name may differ
        // from one engine to the other.
        EXPECT_THAT(error.text(), StartsWith("Error occurred during add."));
    }
    // A failed change of key keeps the present key.
    addString(2, "Valve", 0);
    // This row was added on the same store right after the failed add, so the test also needs the
    // store to go on working after an error.
    Searchstrings row(SearchstringsDataId(2), store.get());
    row.retrieve();
    EXPECT_THROW(row.update(SearchstringsDataId(1)), IDAAccessError);
    // The object takes the new key only once the statement has succeeded. Had it changed to 1, a
    // later update or del would hit the row "Pump".
    EXPECT_EQ(row.dataId().getId(), 2);
}

TEST_P(SearchTablesTest, ReadOnlyAndUnretrievableObjectsRefuseTheirOperations)
{
    struct Case {
        const char* text;
        long number;
        // Holding the call as a function lets one loop check all the operations. Both forms of
        // update must give the same text and number.
        std::function<void(Searchstrings&)> operation;
    };
    const Case cases[] = {
        {"add cannot be used on a readonly object.", 101, [](Searchstrings& r) { r.add(); }},
        {"del cannot be used on a readonly object.", 105, [](Searchstrings& r) { r.del(); }},
        {"update cannot be used on a readonly object.", 103, [](Searchstrings& r) { r.update(); }},
        {"update cannot be used on a readonly object.", 103, [](Searchstrings& r) { r.update(SearchstringsDataId(9)); }},
    };
    addString(4, "Pump", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Searchstrings row(SearchstringsDataId(4), store.get());
        // The name is changed before the object becomes read-only. If an operation reached the
        // table in spite of the mark, "Changed" or a missing row would show up in the check after
        // the loop.
        row.setName("Changed");
        row.setReadOnly(true);
        try {
            c.operation(row);
            // ADD_FAILURE records the failure and carries on, so the remaining operations are
            // still tried.
            ADD_FAILURE() << "the operation ran";
        } catch (const IDAAccessError& error) {
            EXPECT_EQ(error.text(), c.text);
            EXPECT_EQ(error.errorId(), c.number);
        }
    }
    Searchstrings unchanged(SearchstringsDataId(4), store.get());
    unchanged.retrieve();
    EXPECT_EQ(unchanged.getName(), "Pump");

    // The row exists and was read a moment ago, so the error below can come only from the mark on
    // the object, not from a missing row.
    unchanged.setRetrievable(false);
    try {
        unchanged.retrieve();
        FAIL();
    } catch (const IDAAccessError& error) {
        EXPECT_EQ(error.text(), "This object cannot be retrieved.");
        EXPECT_EQ(error.errorId(), 120);
    }
}

TEST_P(SearchTablesTest, DeletingAMappingRowDeletesEveryPlaceOfTheString)
{
    addPlace(5, 1, 10, 1);
    addPlace(5, 1, 11, 2);
    addPlace(5, 2, 10, 3);
    addPlace(6, 1, 10, 4);
    // The object is neither retrieved nor given a shelf or book; the string's identifier alone
    // selects the rows. All three places of string 5 go, while string 6 keeps its place although
    // it is in the same book 10 of shelf 1.
    MapTable(MapTableDataId(5), store.get()).del();
    EXPECT_EQ(placesOf(5), 0u);
    EXPECT_EQ(placesOf(6), 1u);
}

TEST_P(SearchTablesTest, MappingRowsKeepTheirColumnsAndAmbiguousUpdatesChangeNothing)
{
    // The column values all differ, so two columns swapped in a statement or in reading would be
    // caught.
    addPlace(3, 2, 40, 7, 123, 9);
    MapTable row(MapTableDataId(3), store.get());
    row.retrieve();
    EXPECT_EQ(row.getBookshelf(), 2);
    EXPECT_EQ(row.getBook(), 40);
    EXPECT_EQ(row.getPage(), 7);
    EXPECT_EQ(row.getOffset(), 123);
    EXPECT_EQ(row.getLength(), 9);

    // String 3 has one place at this point, so an update by string identifier is unambiguous and
    // goes through.
    row.setOffset(124);
    row.update();
    row.retrieve();
    EXPECT_EQ(row.getOffset(), 124);

    // The second place for string 3 makes the next update ambiguous, because its identifier now
    // matches two rows.
    addPlace(3, 2, 41, 1, 1, 1);
    row.setBook(99);
    try {
        row.update();
        FAIL() << "an update by string identifier changed several places";
    } catch (const IDAAccessError& error) {
        EXPECT_EQ(error.text(), "Multiple rows affected by update.");
    }
    // The error alone would not prove that nothing was written. Looking for the new book number 99
    // shows that neither of the two rows kept the change.
    MapTableManagerBase places(store.get());
    places.select("MapStringsToBooks.Book = ?", {99});
    EXPECT_EQ(places.count(), 0u);
}

TEST_P(SearchTablesTest, SelectAppendsWhereAndTheConditionRefreshAppendsItUnchanged)
{
    addString(7, "Seven", 1);
    addString(8, "Eight", 2);

    SearchstringsManagerBase strings(store.get());
    // select() puts the word WHERE before the condition itself, whereas refresh() appends its text
    // as it stands, so a caller of refresh() must write WHERE. Giving either one the other's form
    // would make a broken statement.
    strings.select("SearchStrings.Id = ?", {7});
    EXPECT_EQ(store->lastStatement(), " SELECT Id, Name, Count FROM SearchStrings WHERE SearchStrings.Id = ?");
    ASSERT_EQ(strings.count(), 1u);
    EXPECT_EQ(strings.items()[0].getName(), "Seven");
    EXPECT_EQ(strings.items()[0].getCount(), 1);

    // Without a condition the whole table is read. The count goes from 1 to 2 and then back to 1,
    // so a new read replaces the earlier rows and does not add to them.
    strings.refresh();
    EXPECT_EQ(strings.count(), 2u);
    strings.refresh("WHERE Count > ?", {1});
    ASSERT_EQ(strings.count(), 1u);
    EXPECT_EQ(strings.items()[0].dataId().getId(), 8);

    // Selected rows work on the manager's data store.
    Searchstrings selected = strings.items()[0];
    // The copy is updated without being handed a store, which works only because the manager gave
    // its rows one.
    selected.setCount(5);
    selected.update();
    Searchstrings check(SearchstringsDataId(8), store.get());
    check.retrieve();
    EXPECT_EQ(check.getCount(), 5);

    try {
        strings.select("NoSuchColumn = ?", {1});
        FAIL();
    } catch (const IDAAccessError& error) {
        EXPECT_THAT(error.text(), StartsWith("Error occurred during select."));
    }
    // The list held one row before the failed select. It must be empty now, so that old rows
    // cannot be taken for the answer.
    EXPECT_EQ(strings.count(), 0u);
}

TEST_P(SearchTablesTest, StatementsOfTheCallerAreRunWithBoundNumbers)
{
    addPlace(1, 2, 3, 1);
    addPlace(1, 2, 4, 1);
    addPlace(2, 2, 3, 1);
    // The numbers are bound to the question marks in order: string 1, shelf 2, book 3. The place
    // of string 1 in book 4 stays, hence the count of 1.
    store->executeSQL("DELETE FROM MapStringsToBooks WHERE (StringID = ?) AND (Bookshelf = ?) AND (Book = ?)", {1, 2, 3});
    EXPECT_EQ(placesOf(1), 1u);
    // This statement names no string and removes a whole book. It takes the last place of string
    // 2, which the first statement had left alone.
    store->executeSQL(
        "DELETE FROM MapStringsToBooks WHERE (MapStringsToBooks.Bookshelf = ?) AND (MapStringsToBooks.Book = ?)", {2, 3});
    EXPECT_EQ(placesOf(2), 0u);
    EXPECT_THROW(store->executeSQL("DELETE FROM NoSuchTable"), IDAAccessError);
}

TEST_P(SearchTablesTest, OnlyCommittedChangesOutliveTheConnection)
{
    addString(1, "Kept", 0);
    store->commit();
    // Added after the commit, so it belongs to a new transaction that disconnect() ends without
    // saving.
    addString(2, "Lost", 0);
    store->disconnect();

    // A separate store on the same source sees what was really saved, not what the first
    // connection had pending.
    SearchstringsDatastore again(database->source());
    again.connect();
    SearchstringsManagerBase strings(&again);
    strings.refresh();
    ASSERT_EQ(strings.count(), 1u);
    EXPECT_EQ(strings.items()[0].getName(), "Kept");
}

TEST_P(SearchTablesTest, ARecordThatFailsInsideASavepointLeavesTheTransactionUsable)
{
    // One savepoint for each record. Releasing it keeps the record's rows in the transaction, and
    // rolling back to it removes them without touching earlier records.
    store->setSavepoint();
    addString(1, "Kept", 0);
    store->releaseSavepoint();
    store->setSavepoint();
    addString(2, "Undone", 0);
    // The duplicate key fails here, after "Undone" was added successfully. The rollback below must
    // take both away, since a record counts as a whole.
    EXPECT_THROW(addString(1, "Duplicate", 0), IDAAccessError);
    store->rollbackToSavepoint();
    store->setSavepoint();
    addString(3, "After", 0); // the transaction is usable again (PostgreSQL aborts it on an error)
    store->releaseSavepoint();
    store->commit();

    SearchstringsManagerBase strings(store.get());
    strings.refresh();
    std::vector<std::string> names;
    for (const Searchstrings& row : strings.items())
        names.push_back(row.getName());
    // refresh() was given no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // On both engines the failed record leaves none of its rows.
    EXPECT_EQ(names, (std::vector<std::string>{"After", "Kept"}));
}

TEST_P(SearchTablesTest, AppliedChangesAreRememberedOnlyWithTheirCommit)
{
    // Far longer than the 50 characters a string's name may have: the identifier of a change must
    // be found again at its full length.
    const std::string longId(300, 'L');
    store->recordAppliedChange("S1");
    store->recordAppliedChange(longId);
    store->recordAppliedChange("S1"); // recording twice keeps one row
    addString(9, "Lost", 0);
    store->recordAppliedChange("LOST");
    // The record of a change and the rows it wrote are undone together. If the record survived,
    // the change would pass for applied although its rows are lost.
    store->rollback();
    EXPECT_FALSE(store->holdsAppliedChange("LOST"));
    EXPECT_FALSE(store->holdsAppliedChange("S1")) << "rolled back with the rows";

    // Recorded again because the rollback took the first records away. This time they are
    // committed and then looked up from a second connection.
    store->recordAppliedChange("S1");
    store->recordAppliedChange(longId);
    store->commit();
    store->disconnect();
    SearchstringsDatastore again(database->source());
    again.connect();
    EXPECT_TRUE(again.holdsAppliedChange("S1"));
    EXPECT_TRUE(again.holdsAppliedChange(longId));
    EXPECT_FALSE(again.holdsAppliedChange("s2"));
    // Forgetting is a change like the others and is committed here before the check.
    again.forgetAppliedChange("S1");
    again.commit();
    EXPECT_FALSE(again.holdsAppliedChange("S1"));
}

TEST_P(SearchTablesTest, HitsMatchWildcardsWithoutRegardToCaseInStringAndPlaceOrder)
{
    addString(1, "Pump", 2);
    addString(2, "pumpkin", 1);
    addString(3, "Valve", 1);
    addString(4, "100%_done", 1);
    addString(5, "100 percent", 1);
    // Book 5 is added before book 2 on purpose: the expected lists have book 2 first, so the order
    // must come from the search and not from insertion.
    addPlace(1, 1, 5, 3, 10, 4);
    addPlace(1, 1, 2, 1, 0, 4);
    addPlace(2, 2, 7, 9, 9, 7);
    addPlace(3, 1, 5, 1, 1, 5);
    addPlace(4, 1, 1, 1, 1, 9);
    addPlace(5, 1, 1, 1, 1, 9);

    // Turns each hit into "string@shelf/book" and keeps the order of the hits, which the
    // comparisons below therefore check as well.
    const auto strings = [&](const std::string& pattern) {
        std::vector<std::string> found;
        for (const SearchHit& hit : findSearchHits(*store, pattern))
            found.push_back(hit.string + "@" + std::to_string(hit.bookshelf) + "/" + std::to_string(hit.book));
        return found;
    };
    EXPECT_EQ(strings("PUMP*"), (std::vector<std::string>{"Pump@1/2", "Pump@1/5", "pumpkin@2/7"}));
    EXPECT_EQ(strings("?ALVE"), (std::vector<std::string>{"Valve@1/5"}));
    // A pattern without wildcards must match the whole string, so "pumpkin" is not found.
    EXPECT_EQ(strings("pump"), (std::vector<std::string>{"Pump@1/2", "Pump@1/5"}));
    // Percent and underscore stand for themselves. Taken as LIKE wildcards, they would let this
    // pattern match "100 percent" as well.
    EXPECT_EQ(strings("100%_*"), (std::vector<std::string>{"100%_done@1/1"}));
    EXPECT_TRUE(strings("nothing*").empty());

    // The remaining columns come from the place added for string 3: page 1, offset 1, length 5.
    const std::vector<SearchHit> hits = findSearchHits(*store, "valve");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].page, 1);
    EXPECT_EQ(hits[0].offset, 1);
    EXPECT_EQ(hits[0].length, 5);
}

TEST_P(SearchTablesTest, ARunOfStarsIsOneStarHoweverLong)
{
    addString(1, "Pump", 1);
    addPlace(1, 1, 2, 1, 0, 4);
    // SQLite by default refuses LIKE patterns above 50000 bytes, so a run this long has to be
    // reduced before it reaches the engine.
    const std::string stars(100000, '*');
    // Reduced, the three patterns mean anything, "p" to "p", and "u" somewhere inside. Each of
    // them matches "Pump" once.
    for (const std::string& pattern : {stars, "p" + stars + "p", stars + "u" + stars})
        EXPECT_EQ(findSearchHits(*store, pattern).size(), 1u) << pattern.substr(0, 8) << "...";
    EXPECT_EQ(likePatternFor("a**b***"), "a%b%");
    EXPECT_EQ(likePatternFor("%*"), "\\%%") << "an escaped percent is not a star";
}

// "%", "_" and "\" in a pattern are the characters themselves on both engines;
// only "*" and "?" are wildcards.
TEST_P(SearchTablesTest, LikeCharactersInAPatternAreTakenLiterally)
{
    // One name for each special character between "a" and "b", one with an ordinary letter, and
    // one with two backslashes. The C++ literals double each backslash, so the first name has
    // three characters and the last has four.
    const std::vector<std::string> names{"a\\b", "a_b", "a%b", "axb", "a\\\\b"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        addString(static_cast<int>(i + 1), names[i], 1);
        addPlace(static_cast<int>(i + 1), 1, 1, 1, 0, 3);
    }
    struct Case {
        std::string pattern;
        std::vector<std::string> found;
    };
    // "a?b" finds the four names of three characters but not the one with two backslashes. "a\\%"
    // finds nothing because no name is exactly "a", backslash, percent; were its percent a
    // wildcard after a literal backslash, both names with backslashes would match.
    const std::vector<Case> cases{
        {"a\\b", {"a\\b"}},
        {"a_b", {"a_b"}},
        {"a%b", {"a%b"}},
        {"a?b", {"a%b", "a\\b", "a_b", "axb"}},
        {"a\\*", {"a\\\\b", "a\\b"}},
        {"a\\%", {}},
        {"*\\\\*", {"a\\\\b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (const SearchHit& hit : findSearchHits(*store, c.pattern))
            found.push_back(hit.string);
        // The expected lists are in byte order: percent, backslash, underscore, then letters.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << c.pattern;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchTablesTest,
                         ::testing::Values(SearchEngine::Embedded, SearchEngine::PostgreSql),
                         [](const auto& info) { return test::engineName(info.param); });

TEST(SearchDataSourceTest, AConfiguredOdbcDataSourceIsUsedElseTheEmbeddedFile)
{
    test::TempDir dir;
    // The name appears here only as an entry in the list of data sources, with no section of its
    // own. That does not count as configured, so the embedded file is expected.
    test::writeFile(dir / "user.ini", "[ODBC Data Sources]\nLibraxis Search = PostgreSQL\n");
    test::writeFile(dir / "system/odbc.ini", "[Other]\nDriver = x\n");
    // The section name has spaces around it and is in lower case, yet it must be recognised.
    test::writeFile(dir / "defined.ini", "[ODBC]\nTrace = No\n\n  [ libraxis search ]  \nDriver = PostgreSQL Unicode\n");
    struct Case {
        std::string userIni;
        bool odbc;
    };
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0); // never read: it would wait for a writer
    for (const Case& c :
         {Case{"user.ini", false}, Case{"defined.ini", true}, Case{"missing.ini", false}, Case{"fifo.ini", false}}) {
        SCOPED_TRACE(c.userIni);
        // Both variables are set, so that neither the user's nor the machine's own ODBC settings
        // can decide the result.
        test::ScopedEnv user("ODBCINI", dir / c.userIni);
        test::ScopedEnv system("ODBCSYSINI", dir / "system");
        const SearchDataSource source = chooseSearchDataSource(dir / "data");
        if (c.odbc) {
            EXPECT_EQ(source.kind, SearchDataSource::Kind::Odbc);
            // The name has the program's spelling, not the lower-case one found in the file.
            EXPECT_EQ(source.odbcName, "Libraxis Search");
        } else {
            EXPECT_EQ(source.kind, SearchDataSource::Kind::Embedded);
            EXPECT_EQ(source.databaseFile, dir / "data/search.sqlite");
        }
    }
}

// In a child process: unixODBC keeps the data source definitions it has read
// for the life of the process, and this one is broken on purpose.
TEST(SearchDataSourceTest, AConfiguredDataSourceThatCannotBeReachedIsAnErrorNotASwitch)
{
    test::TempDir dir;
    test::writeFile(dir / "odbc.ini", "[Libraxis Search]\nDriver = /nonexistent/driver.so\n");
    // The exit code carries the result out of the child process: 0 for a connection error with no
    // embedded file made, 2 if the embedded file appeared after all, and 1 if connect() raised no
    // error.
    const auto connectToBrokenSource = [&] {
        test::ScopedEnv user("ODBCINI", dir / "odbc.ini");
        test::ScopedEnv system("ODBCSYSINI", dir.path());
        SearchstringsDatastore store(chooseSearchDataSource(dir / "data"));
        try {
            store.connect();
        } catch (const IDAConnectionError& error) {
            // EXPECT_EXIT compares its pattern with what the child writes to stderr, so the
            // message has to be printed there.
            std::fputs(error.text().c_str(), stderr);
            std::exit(std::filesystem::exists(dir / "data/search.sqlite") ? 2 : 0);
        }
        std::exit(1);
    };
    // In this style the child runs the test program afresh instead of continuing from a fork, so
    // it does not inherit ODBC definitions read by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(connectToBrokenSource(), ::testing::ExitedWithCode(0), "ODBC data source \"Libraxis Search\"");
}

} // namespace
} // namespace libraxis

namespace libraxis {
namespace {

// The embedded file in the hands of another connection that writes: a
// statement waits for it (the busy timeout), and one that cannot get it is a
// clear error of its own (902) that names the file, never a crash.
TEST(SearchDatabaseErrors, ALockedFileIsErrorBusyNamingTheFile)
{
    test::TempDir dir;
    SearchDataSource source;
    source.kind = SearchDataSource::Kind::Embedded;
    source.databaseFile = dir / "search.sqlite";
    SearchstringsDatastore writer(source);
    writer.connect();
    // Its transaction holds the file's write lock until it commits.
    writer.executeSQL("INSERT INTO SearchStrings (Id, Name, Count) VALUES (1, 'held', 1)");
    QSqlQuery journal(writer.database());
    ASSERT_TRUE(journal.exec(QStringLiteral("PRAGMA journal_mode")));
    ASSERT_TRUE(journal.next());
    EXPECT_EQ(journal.value(0).toString(), QStringLiteral("delete")) << "no shared-memory log";

    // A second connection to the same file. Its connect() stands inside the try, so an error
    // raised that early is held to the same checks as one from the insert.
    SearchstringsDatastore other(source);
    try {
        other.connect();
        QSqlQuery quick(other.database());
        // Shortens the wait to 100 milliseconds. The writer does not commit during this test, so a
        // longer wait would only delay the same error.
        quick.exec(QStringLiteral("PRAGMA busy_timeout=100"));
        other.executeSQL("INSERT INTO SearchStrings (Id, Name, Count) VALUES (3, 'waiting', 1)");
        other.commit();
        FAIL() << "the locked file was written";
    } catch (const IDAException& error) {
        EXPECT_EQ(error.code(), SearchDatabaseBusy) << error.text();
        EXPECT_THAT(errorLine(error), ::testing::StartsWith("error 902: " + ErrorAsString(SearchDatabaseBusy)));
        EXPECT_THAT(error.text(), ::testing::HasSubstr(source.databaseFile));
    }
}

TEST(SearchDatabaseErrors, TheCodesComeFromTheEnginesOwnNumbers)
{
    // The native code is text because PostgreSQL's codes can contain letters, as in 55P03.
    // SQLite's extended codes keep the basic code in the low byte: 261 is 256 + 5, so it must be
    // treated like 5. The error type matters as well, as the connection error in the last row
    // shows.
    const struct {
        const char* native;
        QSqlError::ErrorType type;
        ErrorCodes code;
    } cases[] = {
        {"5", QSqlError::StatementError, SearchDatabaseBusy},
        {"261", QSqlError::StatementError, SearchDatabaseBusy}, // SQLITE_BUSY_RECOVERY
        {"6", QSqlError::TransactionError, SearchDatabaseBusy},
        {"13", QSqlError::StatementError, SearchDatabaseFull},
        {"53100", QSqlError::StatementError, SearchDatabaseFull}, // PostgreSQL: disk full
        {"55P03", QSqlError::StatementError, SearchDatabaseBusy}, // PostgreSQL: lock not available
        {"1", QSqlError::StatementError, SearchDatabaseError},
        {"14", QSqlError::ConnectionError, SearchDatabaseOpenError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.native);
        // The driver and database texts are filler, so the result has to come from the native code
        // and the type.
        EXPECT_EQ(searchDatabaseErrorCode(QSqlError("driver", "database", c.type, QString::fromLatin1(c.native))),
                  c.code);
    }
    // Errors made from a text alone have no engine number, so each class brings a code of its own.
    EXPECT_EQ(IDAConnectionError("x").code(), SearchDatabaseOpenError);
    EXPECT_EQ(IDAAccessError("x").code(), SearchDatabaseError);
}

} // namespace
} // namespace libraxis
