#pragma once
// Building the full-text index of the library's own documents: every book of
// the library's bookshelves whose file the index can read (PDF, HTML, plain
// text), in a directory or a package archive, goes into the search tables
// with each word's places (FullTextTables). A run reads only books whose file
// changed since the last one, removes the places of books that left the
// library, reports its progress and stops between pages when asked, leaving
// the database as it was after the last finished book.

#include "indexing/FullTextTables.h"
#include "indexing/TextExtraction.h"
#include "port/InstallationPaths.h"
#include "search/SearchDataSource.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace libraxis {

class BookshelfManager;
class BookRecord;

struct IndexingProgress {
    std::size_t book = 0;  // from 1
    std::size_t books = 0; // of the run
    std::string bookshelf; // its system name
    std::string title;
    int page = 0; // the page being read, 0 before the first
};

struct IndexingProblem {
    std::string bookshelf;
    std::string title;
    std::string file;
    std::string reason;
};

struct IndexingSummary {
    std::size_t indexed = 0;     // read and written
    std::size_t unchanged = 0;   // skipped: the file did not change
    std::size_t removed = 0;     // places removed: the book left the library or lost its file
    std::size_t unsupported = 0; // books of kinds the index does not read
    long long places = 0;        // written by this run
    std::vector<IndexingProblem> problems; // books that could not be read, bookshelves that could not be loaded
    bool cancelled = false;
};

struct IndexingRequest {
    // The system name of the one bookshelf to index (without regard to
    // case); empty for every bookshelf of the library.
    std::string bookshelf;
    // Told at the start of every book and page; may be empty.
    std::function<void(const IndexingProgress&)> progress;
    // Set to stop the run between two pages.
    const std::atomic<bool>* cancel = nullptr;
    // Written places are committed once this many are pending (and at the end).
    std::size_t placesPerCommit = 1'000'000;
    // The bounds of reading one book; a book over one is not read and is
    // named with the bound.
    IndexingLimits limits = IndexingLimits::fromEnvironment();
};

class LibraryIndexer {
public:
    // The index reads only files that lie within `roots` (native directories:
    // the installation's, those the change commands act in) once links and
    // ".." are resolved; a book whose file lies elsewhere is named and not
    // read. Books come from bookshelves and change files, which may name any
    // file of the system.
    LibraryIndexer(BookshelfManager& library, const InstallationPaths& paths, SearchDataSource source,
                   std::vector<std::string> roots)
        : library_(library), paths_(paths), source_(std::move(source)), roots_(std::move(roots)) {}

    // Throws IDAException when the search database cannot be opened or
    // written; what was committed before stays.
    IndexingSummary run(const IndexingRequest& request);

private:
    BookshelfManager& library_;
    const InstallationPaths& paths_;
    SearchDataSource source_;
    std::vector<std::string> roots_;
};

} // namespace libraxis
