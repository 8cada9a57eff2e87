/*
 * Runs the search commands through the processor and checks the rows they leave in the embedded
 * database. Each run writes a small data file, names it in a new command and passes that to
 * processCommand, which answers 1 or 0 and fills the message. The two readers then open a
 * connection of their own and copy the rows out. Runs within one test share a fixture, so later
 * runs build on the rows of earlier ones. The last test calls the line parsers directly, without a
 * database.
 */
#include <gtest/gtest.h>

#include "changes/LibraryFixture.h"
#include "changes/SearchDataFile.h"
#include "common/ResourceTexts.h"
#include "search/SearchTables.h"
#include "search/SearchstringsDatastore.h"

#include <map>
#include <memory>

namespace libraxis {
namespace {

using test::LibraryFixture;
using test::writeFile;

// The fixture's installation with its embedded search database: no ODBC
// data source can be configured for the test.
struct SearchFixture : LibraryFixture {
    // The base class is built before these members, so dir already exists here. The variables are
    // set after app is constructed but before a command is processed.
    SearchFixture()
        : odbcIni("ODBCINI", dir / "none.ini"), odbcSysIni("ODBCSYSINI", dir.path()), home("HOME", dir.path())
    {
    }

    // Answers what processCommand returns. The default shelf Manuals has number 1, which is the
    // bookshelf number seen in the mapping rows.
    template <typename Command>
    int run(const std::string& data, std::string& message, const std::string& shelf = "Manuals")
    {
        writeFile(path("data/search.dat"), data);
        auto cmd = std::make_unique<Command>();
        cmd->bookshelf = shelf;
        cmd->dataFilePath = "$+HOME.\\data\\search.dat";
        // Only this command is given a book number; the discarded branch lets the template compile
        // for commands without that member. Entry 2 is guide.inf in Manuals.
        if constexpr (std::is_same_v<Command, SearchAddEntryCmd>)
            cmd->bookEntryNumber = 2;
        // The command stays owned here and is destroyed on return, so the pointer is good only
        // during this call.
        return processor.processCommand(cmd.get(), message);
    }

    // Id -> (name, count) of every row of the strings table.
    std::map<long long, std::pair<std::string, long long>> strings()
    {
        SearchstringsDatastore store(app.searchDataSource());
        store.connect();
        SearchstringsManagerBase manager(&store);
        manager.refresh();
        std::map<long long, std::pair<std::string, long long>> rows;
        // The values are copied before the disconnect, so the returned map does not depend on the
        // store.
        for (const Searchstrings& row : manager.items())
            rows[row.dataId().getId()] = {row.getName(), row.getCount()};
        store.disconnect();
        return rows;
    }
    // "id/bookshelf/book/page" of every mapping row, in id order.
    std::vector<std::string> occurrences()
    {
        SearchstringsDatastore store(app.searchDataSource());
        store.connect();
        MapTableManagerBase manager(&store);
        manager.refresh("ORDER BY StringID, Page");
        std::vector<std::string> rows;
        for (const MapTable& row : manager.items())
            rows.push_back(std::to_string(row.dataId().getStringid()) + "/" + std::to_string(row.getBookshelf()) + "/" +
                           std::to_string(row.getBook()) + "/" + std::to_string(row.getPage()));
        store.disconnect();
        return rows;
    }

    test::ScopedEnv odbcIni, odbcSysIni, home;
};

TEST(SearchCommands, AddStringsReportsATooLongStringAndInsertsTheOthers)
{
    SearchFixture f;
    const std::string long51(51, 'x');
    std::string message;
    EXPECT_EQ(f.run<SearchAddStringsCmd>("1 alpha|\n2 " + long51 + "|\nnot a record\n3\tgamma|rest\r\n", message), 0);
    EXPECT_EQ(message, "Search string \"" + long51 + "\" is too long");
    const auto rows = f.strings();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(1), (std::pair<std::string, long long>{"alpha", 0}));
    EXPECT_EQ(rows.at(3), (std::pair<std::string, long long>{"gamma", 0}));

    // 50 characters pass where 51 failed, so 50 is the limit. The message still holds the earlier
    // error before this run, so it must also be cleared.
    EXPECT_EQ(f.run<SearchAddStringsCmd>("4 " + std::string(50, 'y') + "|\n", message), 1);
    EXPECT_EQ(message, "") << "a search command does not report its display text";
}

TEST(SearchCommands, AddEntryCountsEachOccurrenceAndMapsItToTheBook)
{
    SearchFixture f;
    std::string message;
    // The first number of a line becomes the page and the fourth the string id; the name stands
    // between the bars, and the x before the first bar is ignored. String 7 occurs on two lines,
    // hence count 2 and pages 10 and 11. Bookshelf 1 and book 2 come from the command, not from
    // the data.
    EXPECT_EQ(f.run<SearchAddEntryCmd>("10 100 5 7 |alpha|\n11 200 5 7 x|alpha|\n12 0 1 8 |beta|\n", message), 1)
        << message;
    const auto rows = f.strings();
    EXPECT_EQ(rows.at(7), (std::pair<std::string, long long>{"alpha", 2}));
    EXPECT_EQ(rows.at(8).second, 1);
    EXPECT_EQ(f.occurrences(), (std::vector<std::string>{"7/1/2/10", "7/1/2/11", "8/1/2/12"}));

    EXPECT_EQ(f.run<SearchAddEntryCmd>("1 1 1 9 |x|\n", message, "Nowhere"), 0);
    EXPECT_EQ(message, "Bookshelf Nowhere not found");
}

TEST(SearchCommands, DeleteStringsLowersCountsAndDeletesTheLastOne)
{
    SearchFixture f;
    std::string message;
    // String 1 with count 1, string 3 with count 3.
    ASSERT_EQ(f.run<SearchAddEntryCmd>("1 0 1 1 |one|\n1 0 1 3 |three|\n2 0 1 3 |three|\n3 0 1 3 |three|\n", message),
              1);
    // String 1 falls from 1 to 0 and loses its row; string 3 falls from 3 to 2, as text after the
    // number does no harm. Neither the unreadable line nor the unknown id 99 makes the command
    // fail.
    EXPECT_EQ(f.run<SearchDeleteStringsCmd>("1\n3 trailing\nx\n99\n", message), 1);
    const auto rows = f.strings();
    EXPECT_EQ(rows.count(1), 0u);
    EXPECT_EQ(rows.at(3).second, 2);
}

TEST(SearchCommands, AddKeysAndDeleteKeys)
{
    SearchFixture f;
    std::string message;
    // Key lines carry numbers only, so the strings must be stored first. Id 77 has no string and
    // gets no mapping row, yet the command succeeds. The mapped page is 0 because a key line names
    // none.
    ASSERT_EQ(f.run<SearchAddStringsCmd>("5 five|\n6 six|\n", message), 1);
    EXPECT_EQ(f.run<SearchAddKeysCmd>("5 1 4\n6 1 4\n6 2 9\n77 1 1\n", message), 1);
    EXPECT_EQ(f.strings().at(6).second, 2);
    EXPECT_EQ(f.occurrences(), (std::vector<std::string>{"5/1/4/0", "6/1/4/0", "6/2/9/0"}));

    // One occurrence by its three numbers, then every string of book 4 of bookshelf 1.
    EXPECT_EQ(f.run<SearchDeleteKeysCmd>("6 2 9\n# comment\n", message), 1);
    EXPECT_EQ(f.strings().at(6).second, 1);
    // The star takes both 5/1/4 and 6/1/4; each string had one occurrence left, so both counts
    // reach 0.
    EXPECT_EQ(f.run<SearchDeleteKeysCmd>("*\t1\t4\n", message), 1);
    EXPECT_TRUE(f.strings().empty()) << "counts 1 go with their rows";
    EXPECT_TRUE(f.occurrences().empty());
}

TEST(SearchCommands, AMissingDataFile)
{
    SearchFixture f;
    auto cmd = std::make_unique<SearchDeleteKeysCmd>();
    cmd->dataFilePath = "$+HOME.\\data\\gone.dat";
    std::string message;
    EXPECT_EQ(f.processor.processCommand(cmd.get(), message), 0);
    // The message shows the path with its macro expanded but its backslashes kept.
    EXPECT_EQ(message, formatMessage(TextId::FileNotFoundError, f.dir.path() + "\\data\\gone.dat"));
}

TEST(SearchDataFile, LinesThatHoldNoRecordAreRefused)
{
    SearchStringRecord s;
    EXPECT_FALSE(parseSearchStringLine("", s));
    EXPECT_FALSE(parseSearchStringLine("12", s));
    // The parser cuts a name at 254 characters instead of refusing it; the limit of 50 is applied
    // by the command.
    EXPECT_TRUE(parseSearchStringLine("12 " + std::string(300, 'z'), s));
    EXPECT_EQ(s.name.size(), 254u);
    SearchEntryRecord e;
    // Here 17 characters stand before the first bar, which is too far from the numbers; the two in
    // the next line are accepted.
    EXPECT_FALSE(parseSearchEntryLine("1 2 3 4 no bar within ten|x|", e));
    EXPECT_TRUE(parseSearchEntryLine("1 2 3 4 ab|name|tail", e));
    EXPECT_EQ(e.name, "name");
    SearchKeyRecord k;
    // A leading blank is refused. After a star both bookshelf and book are needed, but no
    // separator between the star and the first number.
    EXPECT_FALSE(parseSearchDeletedKeyLine(" 1 2 3", k));
    EXPECT_FALSE(parseSearchDeletedKeyLine("*1", k));
    EXPECT_TRUE(parseSearchDeletedKeyLine("*1 2", k));
    EXPECT_TRUE(k.wholeBook);
    EXPECT_FALSE(parseSearchKeyLine("99999999999999999999999 1 1", k));
}

} // namespace
} // namespace libraxis
