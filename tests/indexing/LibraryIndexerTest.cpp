#include "indexing/LibraryIndexer.h"

#include "indexing/IndexingWithProgress.h"

#include "library/BookshelfManager.h"
#include "library/BookshelfRecord.h"
#include "release/LcpFile.h"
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
        if (ended())
            return;
        paths.setAppBasePath(dir / "app");
        library.setMacroPaths(&paths.macroPaths());
        manuals = shelf(1, "Manuals");
        service = shelf(2, "Service");
        test::makeDirectories(dir / "books");
        manuals->containers.add(new DirectoryRecord(1, dir / "books/"));
        service->containers.add(new DirectoryRecord(1, dir / "books/"));

        writeFile(dir / "books/pumps.pdf",
                  test::miniPdf({{"Pump handbook", "Check the pump daily."}, {"The turbine spins."}}));
        writeFile(dir / "books/guide.html",
                  "<html><head><title>Guide</title><script>var hidden = 1;</script></head>"
                  "<body><p>Valves &amp; gaskets</p><table><tr><td>left</td><td>right</td></tr></table></body></html>");
        writeFile(dir / "books/notes.txt", "first page words\fsecond page: impeller");
        writeFile(dir / "books/letter.doc", "Not read at all");
        writeFile(dir / "books/service.txt", "Service intervals");
        writeFile(dir / "packing/packed.html", "<p>Compressor inside the archive</p>");
        LXSCompressedFile lcp;
        ASSERT_EQ(lcp.Create((dir / "books/extras.lcp").c_str()), NoError);
        ASSERT_EQ(lcp.AddFile((dir / "packing/packed.html").c_str(), 0), NoError);
        lcp.Close();
        manuals->containers.add(new ArchiveRecord(2, dir / "books/extras.lcp"));

        book(manuals, 1, "pumps.pdf");
        book(manuals, 2, "guide.html");
        book(manuals, 3, "notes.txt");
        book(manuals, 4, "letter.doc");
        book(manuals, 5, "lost.pdf");
        book(manuals, 6, "packed.html", 2, 1);
        book(service, 1, "service.txt");

        releaseString(1, "pump", {{1, 1, 0, 0, 0}});
        store->commit();
    }

    BookshelfRecord* shelf(unsigned number, const std::string& name)
    {
        auto* record = new BookshelfRecord;
        record->systemName = name;
        record->loaded = 1;
        library.addBookshelf(record, number);
        record->bookshelfNumber = number;
        return record;
    }

    BookRecord* book(BookshelfRecord* on, int number, const std::string& file, int container = 1, int compressed = 0)
    {
        auto* record = new BookRecord(on);
        record->entryNumber = number;
        record->fileName = file;
        record->title = "Title of " + file;
        record->containerIndex = container;
        record->compressed = compressed;
        on->addRecord(record);
        return record;
    }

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

    IndexingSummary index(const std::string& onlyShelf = {}, const std::atomic<bool>* cancel = nullptr,
                          std::function<void(const IndexingProgress&)> progress = {})
    {
        IndexingRequest request;
        request.bookshelf = onlyShelf;
        request.cancel = cancel;
        request.progress = std::move(progress);
        return LibraryIndexer(library, paths, database->source()).run(request);
    }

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
        QSqlQuery query(store->database());
        EXPECT_TRUE(query.exec("SELECT COUNT(*) FROM SearchStrings WHERE Id < 0 AND (Count = 0 OR Count <> "
                               "(SELECT COUNT(*) FROM MapStringsToBooks WHERE StringID = SearchStrings.Id))"));
        const long long count = query.next() ? query.value(0).toLongLong() : -1;
        query.finish();
        store->commit();
        return count;
    }

    test::TempDir dir;
    InstallationPaths paths;
    BookshelfManager library;
    BookshelfRecord* manuals = nullptr;
    BookshelfRecord* service = nullptr;
};

TEST_P(LibraryIndexerTest, AFirstRunReadsEveryBookItCanWithItsPlaces)
{
    const IndexingSummary summary = index();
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
    EXPECT_THAT(placesOf("impeller"), ElementsAre(Place{1, 3, 2, 13, 8}));
    EXPECT_THAT(placesOf("compressor"), ElementsAre(Place{1, 6, 1, 0, 10}));
    EXPECT_THAT(placesOf("service"), ElementsAre(Place{2, 1, 1, 0, 7}));
    // Table cells stay apart, scripts are not text, single letters are not kept.
    EXPECT_EQ(placesOf("left").size(), 1u);
    EXPECT_THAT(placesOf("hidden"), IsEmpty());
    EXPECT_THAT(placesOf("leftright"), IsEmpty());
    // The release's "pump" keeps its row and place beside the index's two.
    EXPECT_THAT(placesOf("pump"), ElementsAre(Place{1, 1, 0, 0, 0}, Place{1, 1, 1, 0, 4}, Place{1, 1, 1, 24, 4}));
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
    EXPECT_EQ(summary.unchanged, 3u);
    EXPECT_EQ(summary.removed, 1u);
    EXPECT_THAT(placesOf("bearings"), ElementsAre(Place{1, 3, 1, 23, 8}));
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
    EXPECT_EQ(summary.indexed, 1u);
    EXPECT_THAT(placesOf("turbine"), ElementsAre(Place{1, 1, 2, 4, 7}));
}

TEST_P(LibraryIndexerTest, OneBookshelfAloneIsIndexedWhenNamed)
{
    index();
    manuals->deleteRecord(manuals->findRecord(1));
    const IndexingSummary summary = index("service");
    EXPECT_EQ(summary.indexed, 0u);
    EXPECT_EQ(summary.unchanged, 1u);
    EXPECT_EQ(summary.removed, 0u); // the other bookshelf's removed book waits for its own run
    EXPECT_EQ(placesOf("turbine").size(), 1u);
    EXPECT_EQ(index("Manuals").removed, 1u);
    EXPECT_THAT(placesOf("turbine"), IsEmpty());
    EXPECT_EQ(index("Nothing").problems.size(), 1u);
}

TEST_P(LibraryIndexerTest, AStoppedRunKeepsTheBooksItFinishedAndTheNextGoesOn)
{
    std::atomic<bool> cancel{false};
    std::vector<std::size_t> booksSeen;
    const IndexingSummary stopped = index({}, &cancel, [&](const IndexingProgress& progress) {
        if (booksSeen.empty() || booksSeen.back() != progress.book)
            booksSeen.push_back(progress.book);
        if (progress.book == 3 && progress.page == 1)
            cancel = true; // while the text file's first page is read
    });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.indexed, 2u);
    EXPECT_THAT(booksSeen, ElementsAre(1u, 2u, 3u));
    EXPECT_EQ(placesOf("turbine").size(), 1u);
    EXPECT_THAT(placesOf("impeller"), IsEmpty());
    EXPECT_EQ(miscountedIndexStrings(), 0);

    const IndexingSummary next = index();
    EXPECT_FALSE(next.cancelled);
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
    EXPECT_EQ(summary.removed, 1u);
    ASSERT_EQ(summary.problems.size(), 2u); // and the missing one
    EXPECT_EQ(summary.problems[0].title, "Title of pumps.pdf");
    EXPECT_THAT(placesOf("turbine"), IsEmpty());
    EXPECT_THAT(placesOf("pump"), ElementsAre(Place{1, 1, 0, 0, 0}));
    EXPECT_THAT(releaseRows(), ElementsAre("1 pump 1"));
}

TEST_P(LibraryIndexerTest, TheWindowRunShowsEachBookAndStopsWithCancel)
{
    ScriptedUserInterface ui;
    LibraryIndexer indexer(library, paths, database->source());
    const std::optional<IndexingSummary> done = indexWithProgress(ui, indexer);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->indexed, 5u);
    EXPECT_THAT(ui.progressTitles, ElementsAre("Indexing the library's documents"));
    EXPECT_EQ(ui.progressSteps, 6u);
    ASSERT_EQ(ui.statusLines.size(), 7u);
    EXPECT_EQ(ui.statusLines[0], "Book 1 of 7: Title of pumps.pdf");
    ASSERT_EQ(ui.messages.size(), 1u);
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
    EXPECT_EQ(stopped->indexed, 0u);
    ASSERT_EQ(cancelling.messages.size(), 1u);
    EXPECT_THAT(cancelling.messages[0].text,
                ::testing::StartsWith("Indexing was stopped. What was read until then (0 books) is kept;"));
    EXPECT_EQ(index().indexed, 2u);
}

TEST(IndexingWithProgressTest, ASearchDatabaseThatCannotBeOpenedIsExplained)
{
    test::TempDir dir;
    test::writeFile(dir / "blocker", "a file where the data directory should be");
    ScriptedUserInterface ui;
    InstallationPaths paths;
    BookshelfManager library;
    LibraryIndexer indexer(library, paths, SearchDataSource::embedded(dir / "blocker/search.sqlite"));
    EXPECT_FALSE(indexWithProgress(ui, indexer).has_value());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text, ::testing::StartsWith("The search database could not be written: The "));
    EXPECT_THAT(ui.messages[0].text, ::testing::HasSubstr("cannot be opened"));
    EXPECT_EQ(ui.messages[0].style.icon, MessageIcon::Error);
}

INSTANTIATE_TEST_SUITE_P(Engines, LibraryIndexerTest,
                         ::testing::Values(SearchEngine::Embedded, SearchEngine::PostgreSql),
                         [](const auto& info) { return test::engineName(info.param); });

} // namespace
} // namespace libraxis
