/*
 * Runs the indexer over a small library in a temporary directory and checks both the summary it
 * returns and the rows it leaves in the search database. The fixture writes the files, registers
 * them as books and stores a string from the release media; a test then runs the index, changes
 * files, records or limits, and runs it again. The indexer opens the database from its source
 * while the tests look through their own connection, so commits on the test's side matter. The
 * last tests also cover the run with a progress window and its messages.
 */
#include "indexing/LibraryIndexer.h"

#include "indexing/IndexingWithProgress.h"

#include "library/BookshelfManager.h"
#include "library/BookshelfRecord.h"
#include "release/LcpFile.h"
#include "platform/BoundedProcess.h"
#include "search/SearchHits.h"
#include "search/SearchTables.h"
#include "support/MiniPdf.h"
#include "support/ScriptedUserInterface.h"
#include "support/SearchTestDatabase.h"

#include <QSqlQuery>
#include <QVariant>

#include <filesystem>

#include <gmock/gmock.h>

namespace libraxis {
namespace {

using test::SearchEngine;
using test::writeFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One occurrence of a word, comparable and printable as a whole. Offsets count from the start of
// the page's extracted text, not of the file.
struct Place {
    long long bookshelf, book, page, offset, length;
    bool operator==(const Place&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Place& p)
    {
        return out << '{' << p.bookshelf << ',' << p.book << ',' << p.page << ',' << p.offset << ',' << p.length << '}';
    }
};

// A library of two bookshelves on either engine. "Manuals" (number 1) keeps
// its books in a directory and in a package archive: a two-page PDF, an HTML
// page, a text file of two pages (split by a form feed), a Word file the
// index does not read and a PDF whose file is missing. "Service" (number 2)
// has one text book. The release media brought the string "pump" with a
// place in the PDF before the index ran.
class LibraryIndexerTest : public test::SearchDatabaseTest {
protected:
    void SetUp() override
    {
        SearchDatabaseTest::SetUp();
        // The base class can have ended the test already, and then there may be no store to fill.
        if (ended())
            return;
        paths.setAppBasePath(dir / "app");
        library.setMacroPaths(&paths.macroPaths());
        manuals = shelf(1, "Manuals");
        service = shelf(2, "Service");
        test::makeDirectories(dir / "books");
        // Both bookshelves use the same directory as their container 1, so a file can be given to
        // either of them by its name alone.
        manuals->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(1, dir / "books/")));
        service->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(1, dir / "books/")));

        writeFile(dir / "books/pumps.pdf",
                  test::miniPdf({{"Pump handbook", "Check the pump daily."}, {"The turbine spins."}}));
        writeFile(dir / "books/guide.html",
                  "<html><head><title>Guide</title><script>var hidden = 1;</script></head>"
                  "<body><p>Valves &amp; gaskets</p><table><tr><td>left</td><td>right</td></tr></table></body></html>");
        writeFile(dir / "books/notes.txt", "first page words\fsecond page: impeller");
        writeFile(dir / "books/letter.doc", "Not read at all");
        writeFile(dir / "books/service.txt", "Service intervals");
        writeFile(dir / "packing/packed.html", "<p>Compressor inside the archive</p>");
        // The packed page is written outside "books", so its words can reach the index through the
        // archive alone.
        LXSCompressedFile lcp;
        ASSERT_EQ(lcp.Create((dir / "books/extras.lcp").c_str()), NoError);
        ASSERT_EQ(lcp.AddFile((dir / "packing/packed.html").c_str(), 0), NoError);
        lcp.Close();
        manuals->addContainer(std::unique_ptr<FileContainerRecord>(new ArchiveRecord(2, dir / "books/extras.lcp")));

        book(manuals, 1, "pumps.pdf");
        book(manuals, 2, "guide.html");
        book(manuals, 3, "notes.txt");
        book(manuals, 4, "letter.doc");
        book(manuals, 5, "lost.pdf");
        book(manuals, 6, "packed.html", 2, 1);
        book(service, 1, "service.txt");

        // The release's string has a positive identifier and the index gives its own strings
        // negative ones; the queries below tell them apart by that sign. The commit makes the row
        // visible to the indexer's connection.
        releaseString(1, "pump", {{1, 1, 0, 0, 0}});
        store->commit();
    }

    // The library takes ownership; the pointer returned stays good as long as the library keeps
    // the bookshelf.
    BookshelfRecord* shelf(unsigned number, const std::string& name)
    {
        auto* record = new BookshelfRecord;
        record->systemName = name;
        record->loaded = 1;
        library.addBookshelf(std::unique_ptr<BookshelfRecord>(record), number);
        record->bookshelfNumber = number;
        return record;
    }

    // The container is the number given to a DirectoryRecord or ArchiveRecord of the same
    // bookshelf, and compressed is 1 for a member of an archive. The bookshelf owns the record, so
    // the pointer ends with deleteRecord.
    BookRecord* book(BookshelfRecord* on, int number, const std::string& file, int container = 1, int compressed = 0)
    {
        auto* record = new BookRecord(on);
        record->entryNumber = number;
        record->fileName = file;
        record->title = "Title of " + file;
        record->containerIndex = container;
        record->compressed = compressed;
        on->addRecord(std::unique_ptr<DBRecord>(record));
        return record;
    }

    // Writes one string row and one row for each place, all under the same identifier, with the
    // count equal to the number of places. Nothing is committed here; the caller does that.
    void releaseString(long long id, const std::string& name, const std::vector<Place>& places)
    {
        Searchstrings row(SearchstringsDataId(id), store.get());
        row.setName(name);
        row.setCount(static_cast<long long>(places.size()));
        row.add();
        for (const Place& place : places) {
            MapTable occurrence(MapTableDataId(id), store.get());
            occurrence.setBookshelf(place.bookshelf);
            occurrence.setBook(place.book);
            occurrence.setPage(place.page);
            occurrence.setOffset(place.offset);
            occurrence.setLength(place.length);
            occurrence.add();
        }
    }

    // An empty name indexes all bookshelves. Every call builds a new LibraryIndexer, so what a
    // second run knows of unchanged books comes from the database and not from memory.
    IndexingSummary index(const std::string& onlyShelf = {}, const std::atomic<bool>* cancel = nullptr,
                          std::function<void(const IndexingProgress&)> progress = {},
                          const IndexingLimits& limits = {})
    {
        IndexingRequest request;
        request.limits = limits;
        request.bookshelf = onlyShelf;
        request.cancel = cancel;
        request.progress = std::move(progress);
        // The last argument lists the directories that files may be read from; here it is the
        // temporary directory alone.
        return LibraryIndexer(library, paths, database->source(), {dir.path()}).run(request);
    }

    // Looks a word up the way a search does, so release places and index places come back
    // together.
    std::vector<Place> placesOf(const std::string& word)
    {
        std::vector<Place> places;
        for (const SearchHit& hit : findSearchHits(*store, word))
            places.push_back({hit.bookshelf, hit.book, hit.page, hit.offset, hit.length});
        store->commit(); // a fresh view of the other connection's work
        return places;
    }

    // Every string row as "id name count", in the order of the identifiers.
    std::vector<std::string> releaseRows()
    {
        std::vector<std::string> rows;
        SearchstringsManagerBase strings(store.get());
        strings.select("SearchStrings.Id > ?", {0});
        for (const Searchstrings& row : strings.items())
            rows.push_back(std::to_string(row.dataId().getId()) + " " + row.getName() + " " +
                           std::to_string(row.getCount()));
        store->commit();
        return rows;
    }

    // Strings of the index whose count is not their number of places, or zero.
    long long miscountedIndexStrings()
    {
        // Finds two kinds of leftover: a string that no place uses any more but whose row stayed,
        // and a count that was not adjusted when places were added or dropped.
        QSqlQuery query(store->database());
        EXPECT_TRUE(query.exec("SELECT COUNT(*) FROM SearchStrings WHERE Id < 0 AND (Count = 0 OR Count <> "
                               "(SELECT COUNT(*) FROM MapStringsToBooks WHERE StringID = SearchStrings.Id))"));
        // A query that gives no row yields -1, which fails the comparison with 0 and so cannot
        // pass for a good result.
        const long long count = query.next() ? query.value(0).toLongLong() : -1;
        // The result is closed before the commit, so that no open read is left on the connection.
        query.finish();
        store->commit();
        return count;
    }

    test::TempDir dir;
    // Declared before the library, which holds a pointer to its macro paths; members are destroyed
    // in reverse order, so the paths outlive the library.
    InstallationPaths paths;
    BookshelfManager library;
    // Both records belong to the library; these are plain pointers for the tests to add and delete
    // books with.
    BookshelfRecord* manuals = nullptr;
    BookshelfRecord* service = nullptr;
};

TEST_P(LibraryIndexerTest, AFirstRunReadsEveryBookItCanWithItsPlaces)
{
    const IndexingSummary summary = index();
    // Of the seven books five are read; the Word file counts as unsupported and is no problem,
    // while the missing PDF is a problem and in neither count.
    EXPECT_EQ(summary.indexed, 5u);
    EXPECT_EQ(summary.unsupported, 1u);
    EXPECT_EQ(summary.unchanged, 0u);
    EXPECT_FALSE(summary.cancelled);
    ASSERT_EQ(summary.problems.size(), 1u);
    EXPECT_EQ(summary.problems[0].title, "Title of lost.pdf");
    EXPECT_EQ(summary.problems[0].reason, "the file is missing");

    // Page 2 of the PDF; words of the HTML, the text's second page and the archive member.
    EXPECT_THAT(placesOf("TURBINE"), ElementsAre(Place{1, 1, 2, 4, 7}));
    EXPECT_THAT(placesOf("gaskets"), ElementsAre(Place{1, 2, 1, 18, 7}));
    // The offset starts again after the form feed: in "second page: impeller" the word begins at
    // character 13.
    EXPECT_THAT(placesOf("impeller"), ElementsAre(Place{1, 3, 2, 13, 8}));
    EXPECT_THAT(placesOf("compressor"), ElementsAre(Place{1, 6, 1, 0, 10}));
    EXPECT_THAT(placesOf("service"), ElementsAre(Place{2, 1, 1, 0, 7}));
    // Table cells stay apart, scripts are not text, single letters are not kept.
    EXPECT_EQ(placesOf("left").size(), 1u);
    EXPECT_THAT(placesOf("hidden"), IsEmpty());
    EXPECT_THAT(placesOf("leftright"), IsEmpty());
    // The release's "pump" keeps its row and place beside the index's two.
    EXPECT_THAT(placesOf("pump"), ElementsAre(Place{1, 1, 0, 0, 0}, Place{1, 1, 1, 0, 4}, Place{1, 1, 1, 24, 4}));
    // The word has three places, yet the release's row still counts 1: the two from the PDF belong
    // to a string row of the index. The PDF's second "pump" is at 24 because "Pump handbook" takes
    // 13 characters, the line break 1, and "Check the " 10 more.
    EXPECT_THAT(releaseRows(), ElementsAre("1 pump 1"));
    EXPECT_EQ(miscountedIndexStrings(), 0);
}

TEST_P(LibraryIndexerTest, ARunAfterChangesRereadsChangedBooksAndDropsRemovedOnes)
{
    index();
    writeFile(dir / "books/notes.txt", "a rewritten page about bearings");
    manuals->deleteRecord(manuals->findRecord(2)); // guide.html leaves the library
    const IndexingSummary summary = index();
    EXPECT_EQ(summary.indexed, 1u);
    // The PDF, the packed page and the service text are left as they were. The Word file and the
    // missing PDF are in none of the three counts.
    EXPECT_EQ(summary.unchanged, 3u);
    EXPECT_EQ(summary.removed, 1u);
    EXPECT_THAT(placesOf("bearings"), ElementsAre(Place{1, 3, 1, 23, 8}));
    // The rewritten file has one page, so the words of its former second page must go too.
    EXPECT_THAT(placesOf("impeller"), IsEmpty());
    EXPECT_THAT(placesOf("gaskets"), IsEmpty());
    EXPECT_EQ(placesOf("turbine").size(), 1u);
    EXPECT_THAT(releaseRows(), ElementsAre("1 pump 1"));
    EXPECT_EQ(placesOf("pump").size(), 3u);
    EXPECT_EQ(miscountedIndexStrings(), 0);

    // Nothing changed: nothing is read again.
    const IndexingSummary again = index();
    EXPECT_EQ(again.indexed, 0u);
    EXPECT_EQ(again.unchanged, 4u);
}

TEST_P(LibraryIndexerTest, ABookWhoseKeysAChangeFileDeletedIsReadAgain)
{
    index();
    // What a change file's Search Delete Keys does to the whole of the PDF.
    store->executeSQL("DELETE FROM MapStringsToBooks WHERE Bookshelf = 1 AND Book = 1");
    store->commit();
    const IndexingSummary summary = index();
    // The file itself has not changed, so comparing files would call the book unchanged and its
    // words would stay lost; the run must also notice that the places are gone.
    EXPECT_EQ(summary.indexed, 1u);
    EXPECT_THAT(placesOf("turbine"), ElementsAre(Place{1, 1, 2, 4, 7}));
}

TEST_P(LibraryIndexerTest, OneBookshelfAloneIsIndexedWhenNamed)
{
    index();
    manuals->deleteRecord(manuals->findRecord(1));
    // The name is matched without regard to case: the bookshelf is called "Service".
    const IndexingSummary summary = index("service");
    EXPECT_EQ(summary.indexed, 0u);
    EXPECT_EQ(summary.unchanged, 1u);
    EXPECT_EQ(summary.removed, 0u); // the other bookshelf's removed book waits for its own run
    EXPECT_EQ(placesOf("turbine").size(), 1u);
    EXPECT_EQ(index("Manuals").removed, 1u);
    EXPECT_THAT(placesOf("turbine"), IsEmpty());
    // An unknown name is reported as a problem and does not pass for an empty run.
    EXPECT_EQ(index("Nothing").problems.size(), 1u);
}

TEST_P(LibraryIndexerTest, AStoppedRunKeepsTheBooksItFinishedAndTheNextGoesOn)
{
    std::atomic<bool> cancel{false};
    std::vector<std::size_t> booksSeen;
    const IndexingSummary stopped = index({}, &cancel, [&](const IndexingProgress& progress) {
        // Progress can be reported several times for one book, so a number is noted when it
        // differs from the last one.
        if (booksSeen.empty() || booksSeen.back() != progress.book)
            booksSeen.push_back(progress.book);
        if (progress.book == 3 && progress.page == 1)
            cancel = true; // while the text file's first page is read
    });
    EXPECT_TRUE(stopped.cancelled);
    // The PDF and the HTML page were finished before the stop. The text file was under way, so
    // none of its words may remain, not even those of the page already read.
    EXPECT_EQ(stopped.indexed, 2u);
    EXPECT_THAT(booksSeen, ElementsAre(1u, 2u, 3u));
    EXPECT_EQ(placesOf("turbine").size(), 1u);
    EXPECT_THAT(placesOf("impeller"), IsEmpty());
    EXPECT_EQ(miscountedIndexStrings(), 0);

    const IndexingSummary next = index();
    EXPECT_FALSE(next.cancelled);
    // The finished two are recognised and skipped, and the text file, the packed page and the
    // service text make up the three.
    EXPECT_EQ(next.unchanged, 2u);
    EXPECT_EQ(next.indexed, 3u);
    EXPECT_EQ(placesOf("impeller").size(), 1u);
}

TEST_P(LibraryIndexerTest, ABookThatCannotBeReadIsReportedAndLosesItsOldPlaces)
{
    index();
    writeFile(dir / "books/pumps.pdf", "%PDF-1.4\nthis is no longer a PDF document at all");
    const IndexingSummary summary = index();
    EXPECT_EQ(summary.indexed, 0u);
    // The book was in the index and now gives no text, so it counts as removed besides being
    // listed as a problem. Keeping its old places would lead a search to text the file no longer
    // holds.
    EXPECT_EQ(summary.removed, 1u);
    ASSERT_EQ(summary.problems.size(), 2u); // and the missing one
    EXPECT_EQ(summary.problems[0].title, "Title of pumps.pdf");
    EXPECT_THAT(placesOf("turbine"), IsEmpty());
    // What remains is the release's own place, which the index must not touch.
    EXPECT_THAT(placesOf("pump"), ElementsAre(Place{1, 1, 0, 0, 0}));
    EXPECT_THAT(releaseRows(), ElementsAre("1 pump 1"));
}

TEST_P(LibraryIndexerTest, TheWindowRunShowsEachBookAndStopsWithCancel)
{
    ScriptedUserInterface ui;
    LibraryIndexer indexer(library, paths, database->source(), {dir.path()});
    const std::optional<IndexingSummary> done = indexWithProgress(ui, indexer);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->indexed, 5u);
    EXPECT_THAT(ui.progressTitles, ElementsAre("Indexing the library's documents"));
    // Seven books give seven status lines, but a step lies between one book and the next, which
    // makes six.
    EXPECT_EQ(ui.progressSteps, 6u);
    ASSERT_EQ(ui.statusLines.size(), 7u);
    EXPECT_EQ(ui.statusLines[0], "Book 1 of 7: Title of pumps.pdf");
    ASSERT_EQ(ui.messages.size(), 1u);
    // The Word file is not mentioned, as an unsupported kind is no failure; the missing file is,
    // and it turns the message into a warning.
    EXPECT_EQ(ui.messages[0].text, "The full-text index is up to date: 5 books read, 0 unchanged, 0 removed.\n\n"
                                   "These books could not be read:\nManuals: Title of lost.pdf - the file is missing");
    EXPECT_EQ(ui.messages[0].style.icon, MessageIcon::Warning);

    // Cancel once two books are done: the books before stay, the rest wait.
    writeFile(dir / "books/notes.txt", "changed text");
    writeFile(dir / "books/service.txt", "changed service text");
    ScriptedUserInterface cancelling;
    cancelling.cancelProgressAfterSteps = 2;
    const std::optional<IndexingSummary> stopped = indexWithProgress(cancelling, indexer);
    ASSERT_TRUE(stopped.has_value());
    EXPECT_TRUE(stopped->cancelled);
    // The two books passed before the cancel were unchanged, so nothing was read. The changed text
    // file is third and the service text last, so both wait for the run below, which reads 2.
    EXPECT_EQ(stopped->indexed, 0u);
    ASSERT_EQ(cancelling.messages.size(), 1u);
    EXPECT_THAT(cancelling.messages[0].text,
                ::testing::StartsWith("Indexing was stopped. What was read until then (0 books) is kept;"));
    EXPECT_EQ(index().indexed, 2u);
}

// Which books' files the index reads: those inside the installation once
// "..", and links are resolved; the others are named and not read.
TEST_P(LibraryIndexerTest, OnlyFilesInsideTheInstallationAreRead)
{
    test::TempDir outside;
    // The climbing path goes from "books" up two levels and down again by this name, which works
    // because both temporary directories share a parent.
    const std::string outsideName = std::filesystem::path(outside.path()).filename().string();
    writeFile(outside / "climbed.txt", "climbedword");
    writeFile(outside / "absolute.txt", "absoluteword");
    writeFile(outside / "linked.txt", "linkedword");
    writeFile(dir / "books/plain.txt", "plainword");
    writeFile(dir / "books/target.txt", "aliasword");
    test::makeDirectories(dir / "books/sub");
    writeFile(dir / "books/sub/upinside.txt", "upinsideword");
    std::filesystem::create_symlink(outside / "linked.txt", dir / "books/link.txt");
    std::filesystem::create_symlink(dir / "books/target.txt", dir / "books/alias.txt");
    // This directory is a container of the library itself, and still its files are not read: being
    // registered does not put it inside the installation.
    manuals->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(3, outside.path() + "/")));
    struct Case {
        int number;
        std::string file;
        int container;
        const char* word;
        bool read;
    };
    // The numbers start at 11 to stay clear of the fixture's books. Each file holds a word of its
    // own, so a search for that word tells whether that very file was read.
    const std::vector<Case> cases = {
        {11, "plain.txt", 1, "plainword", true},                             // plain
        {12, "sub/../sub/upinside.txt", 1, "upinsideword", true},            // ".." that stays inside
        {13, "../../" + outsideName + "/climbed.txt", 1, "climbedword", false}, // ".." out
        {14, "absolute.txt", 3, "absoluteword", false},                      // an absolute directory elsewhere
        {15, "link.txt", 1, "linkedword", false},                            // a link to a file outside
        {16, "alias.txt", 1, "aliasword", true},                             // a link inside to a file inside
    };
    // Container 3 exists on "Manuals" alone, so its book goes there and the rest to "Service".
    for (const Case& c : cases)
        book(c.container == 3 ? manuals : service, c.number, c.file, c.container);

    const IndexingSummary summary = index();
    std::vector<std::string> outsideTitles;
    // The fixture's missing PDF is among the problems too, with another reason, so the list is
    // filtered.
    for (const IndexingProblem& problem : summary.problems)
        if (problem.reason == "the file lies outside the installation's directories")
            outsideTitles.push_back(problem.title);
    EXPECT_THAT(outsideTitles, ::testing::UnorderedElementsAre("Title of ../../" + outsideName + "/climbed.txt",
                                                               "Title of absolute.txt", "Title of link.txt"));
    for (const Case& c : cases)
        EXPECT_EQ(placesOf(c.word).empty(), !c.read) << c.file;
}

// A book over a bound is named with the bound and leaves nothing; the
// books after it are read.
TEST_P(LibraryIndexerTest, ABookOverALimitIsSkippedAndTheNextIsRead)
{
    writeFile(dir / "books/notes.txt", "many words one two three four five six seven eight nine");
    IndexingLimits limits;
    // The PDF has six words on its first page and three on its second, which just meets the limit;
    // the rewritten text file has eleven. A book may reach the bound but not pass it.
    limits.words = 9; // as many as the PDF has
    IndexingSummary summary = index({}, nullptr, {}, limits);
    EXPECT_EQ(summary.indexed, 4u);
    ASSERT_EQ(summary.problems.size(), 2u);
    EXPECT_EQ(summary.problems[0].title, "Title of notes.txt");
    EXPECT_EQ(summary.problems[0].reason, "the book has more than the limit of 9 words (LIBRAXIS_INDEX_WORDS)");
    EXPECT_THAT(placesOf("seven"), IsEmpty());
    // "many" is the first word and came well before the bound, so its absence shows that the part
    // already read was taken back.
    EXPECT_THAT(placesOf("many"), IsEmpty());
    EXPECT_EQ(placesOf("service").size(), 1u); // the book after it
    EXPECT_EQ(miscountedIndexStrings(), 0);

    limits = {};
    // The four books of the run above are unchanged now, so the text file is the one measured: it
    // was not indexed, is tried again, and all its words are new.
    limits.newWords = 3;
    summary = index({}, nullptr, {}, limits);
    ASSERT_FALSE(summary.problems.empty());
    EXPECT_EQ(summary.problems[0].reason,
              "the book brings more than the limit of 3 new words (LIBRAXIS_INDEX_NEW_WORDS)");
    EXPECT_THAT(placesOf("seven"), IsEmpty());
    EXPECT_EQ(miscountedIndexStrings(), 0);
}

// A PDF that nests graphics states without end makes a PDF reader take
// memory in proportion; the text reader stops at its bound and the index
// names the book and goes on.
TEST_P(LibraryIndexerTest, APdfThatExhaustsTheReaderIsSkippedWithTheMemoryLimit)
{
    if (!platform::memoryBoundsApply())
        GTEST_SKIP() << "this build runs the text reader without a memory bound";
    // Half a million saved graphics states, each restored after the text, leave the page valid
    // while the reader must hold them all at once.
    std::string nesting, unnesting;
    for (int i = 0; i < 500000; ++i) {
        nesting += "q ";
        unnesting += " Q";
    }
    writeFile(dir / "books/pumps.pdf", test::miniPdf({{"Deeply nested"}}, nesting, unnesting));
    IndexingLimits limits;
    limits.memoryMiB = 64;
    const IndexingSummary summary = index({}, nullptr, {}, limits);
    ASSERT_GE(summary.problems.size(), 1u);
    EXPECT_EQ(summary.problems[0].title, "Title of pumps.pdf");
    EXPECT_THAT(summary.problems[0].reason, ::testing::HasSubstr("the limit of 64 MiB of memory (LIBRAXIS_INDEX_MEMORY_MB)"));
    // The bound ends the reading of this one book: the HTML page, the text file, the packed page
    // and the service text are still indexed.
    EXPECT_EQ(summary.indexed, 4u);
    EXPECT_EQ(placesOf("gaskets").size(), 1u);
}

TEST(IndexingWithProgressTest, ASearchDatabaseThatCannotBeOpenedIsExplained)
{
    test::TempDir dir;
    test::writeFile(dir / "blocker", "a file where the data directory should be");
    ScriptedUserInterface ui;
    InstallationPaths paths;
    BookshelfManager library;
    // The path leads through a regular file, so no directory can be made there and opening fails
    // whatever the user's rights are. The library is empty, so the message can come from the
    // database alone.
    LibraryIndexer indexer(library, paths, SearchDataSource::embedded(dir / "blocker/search.sqlite"), {dir.path()});
    // No summary comes back, unlike after a cancelled run, which returns one.
    EXPECT_FALSE(indexWithProgress(ui, indexer).has_value());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text, ::testing::StartsWith("The search database could not be written: The "));
    EXPECT_THAT(ui.messages[0].text, ::testing::HasSubstr("cannot be opened"));
    EXPECT_EQ(ui.messages[0].style.icon, MessageIcon::Error);
}

// Runs each TEST_P above once for each engine, with the engine's name in the test's name; the test
// with the blocked path is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, LibraryIndexerTest,
                         ::testing::Values(SearchEngine::Embedded, SearchEngine::PostgreSql),
                         [](const auto& info) { return test::engineName(info.param); });

} // namespace
} // namespace libraxis
