/*
 * Carries out one indexing run over the library. It gathers the live books of the chosen
 * bookshelves, removes indexed books that are no longer among them, and then takes the books one
 * at a time: find the file, compare its stamp with the stored one, read its words and replace its
 * places. The stored stamps are loaded during the removal step, and both the comparison and later
 * removals work on that copy, so the steps cannot change order. Trouble with a single book or
 * bookshelf becomes an entry in the summary and the run goes on.
 */
#include "indexing/LibraryIndexer.h"

#include "common/ErrorCodes.h"
#include "indexing/DocumentText.h"
#include "indexing/TextExtraction.h"
#include "indexing/WordSplitter.h"
#include "library/BookshelfManager.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/PathContainment.h"
#include "release/LcpFile.h"

#include <QTemporaryDir>

#include <chrono>
#include <set>

namespace libraxis {
namespace {

// Points into the bookshelf's own records, so those must stay in place for the whole run.
struct Candidate {
    BookshelfRecord* shelf;
    BookRecord* book;
    BookKey key() const { return {static_cast<long long>(shelf->bookshelfNumber), book->entryNumber}; }
};

// Where a book's file is: a file of a directory container, or a member of a
// package archive.
struct BookFile {
    std::string path;   // native, links and ".." resolved: the file, or the archive
    std::string member; // the member's name in the archive; empty in a directory
    BookStamp stamp;
};

// A null flag means the run cannot be cancelled. Relaxed order is enough because no other data is
// handed over through the flag.
bool isCancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

std::string nativeOf(const std::string& path)
{
    const std::string native = platform::toNativePath(path);
    return native.empty() ? path : native;
}

// The file's size and modification time; false when it is not a regular file.
bool stampFile(const std::string& path, BookStamp& stamp)
{
    const platform::FileStatus status = platform::fileSystem().status(path);
    if (!status.isRegularFile())
        return false;
    // The index keeps the time as a count of the file clock's nanoseconds,
    // the form its stored stamps were taken in.
    const auto modified = std::chrono::file_clock::from_sys(
        std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::nanoseconds(status.modifiedNanoseconds)));
    stamp.size = status.size;
    stamp.modified = static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
    return true;
}

// The state of a single run: the summary, the stamps and the pending count build up in the
// members, so an object serves for one call of go(). It keeps references to the request and the
// tables, which must outlive it.
class Run {
public:
    Run(BookshelfManager& library, const InstallationPaths& paths, const std::vector<std::string>& roots,
        const IndexingRequest& request, FullTextTables& tables)
        : library_(library), paths_(paths), request_(request), tables_(tables)
    {
        for (const std::string& root : roots)
            containment_.addRoot(root);
    }

    IndexingSummary go()
    {
        std::vector<BookshelfRecord*> shelves;
        for (BookshelfRecord& shelf : library_.shelves())
            if (request_.bookshelf.empty() || library_.findBookshelf(request_.bookshelf) == &shelf)
                shelves.push_back(&shelf);
        // Returns before the tables are touched. removeDeparted relies on this too: it takes
        // shelves.front() whenever a name was given.
        if (!request_.bookshelf.empty() && shelves.empty()) {
            summary_.problems.push_back({request_.bookshelf, {}, {}, "the library has no bookshelf of that name"});
            return summary_;
        }
        const std::vector<Candidate> candidates = booksOf(shelves);
        // Must follow booksOf, which notes the bookshelves that failed to load; without that note
        // their books would look departed.
        removeDeparted(candidates, shelves);
        for (std::size_t i = 0; i < candidates.size() && !summary_.cancelled; ++i) {
            progress_ = {i + 1, candidates.size(), candidates[i].shelf->systemName, candidates[i].book->title, 0};
            tell();
            indexBook(candidates[i]);
            // Books that are skipped as unchanged or unsupported never look at the flag
            // themselves, so it is checked after each book.
            summary_.cancelled = summary_.cancelled || isCancelled(request_.cancel);
        }
        // A cancelled run comes through here as well, so the books it finished are not lost with
        // the one it broke off.
        tables_.finish();
        return summary_;
    }

private:
    // Loads bookshelves on demand. One that fails is reported and remembered, and contributes no
    // candidates.
    std::vector<Candidate> booksOf(const std::vector<BookshelfRecord*>& shelves)
    {
        std::vector<Candidate> candidates;
        for (BookshelfRecord* shelf : shelves) {
            if (!shelf->loaded) {
                if (const ErrorCodes loaded = shelf->load(); IsError(loaded)) {
                    summary_.problems.push_back({shelf->systemName, {}, shelf->dataFilePath(), shelf->errorText(loaded)});
                    unreadShelves_.insert(shelf->bookshelfNumber);
                    continue;
                }
            }
            for (DBRecord& entry : shelf->allRecords())
                if (entry.recordType == DBRecord::book && entry.status != DBRecord::deleted)
                    candidates.push_back({shelf, static_cast<BookRecord*>(&entry)});
        }
        return candidates;
    }

    // Books the index holds that are no longer books of the library lose their places.
    void removeDeparted(const std::vector<Candidate>& candidates, const std::vector<BookshelfRecord*>& shelves)
    {
        std::set<BookKey> present;
        for (const Candidate& candidate : candidates)
            present.insert(candidate.key());
        // With one bookshelf requested, only its indexed books are fetched; otherwise the books of
        // all the others would be missing from the candidates and be removed.
        const long long onlyShelf = request_.bookshelf.empty() ? 0 : shelves.front()->bookshelfNumber;
        known_ = tables_.indexedBooks(onlyShelf);
        for (auto it = known_.begin(); it != known_.end();) {
            const bool shelfUnread = unreadShelves_.count(static_cast<std::uint32_t>(it->first.bookshelf)) != 0;
            if (present.count(it->first) || shelfUnread) {
                ++it;
                continue;
            }
            tables_.removeBook(it->first);
            ++summary_.removed;
            it = known_.erase(it);
        }
        // Committed before any book is read, so the removals hold even if reading fails later.
        tables_.commit();
    }

    void tell()
    {
        if (request_.progress)
            request_.progress(progress_);
    }

    void problem(const Candidate& candidate, const std::string& file, const std::string& reason)
    {
        summary_.problems.push_back({candidate.shelf->systemName, candidate.book->title, file, reason});
    }

    // Fills in the path, the member name and the stamp except its place count. On failure it
    // records the problem itself. A file outside the roots also loses its indexed places, while a
    // missing file keeps them.
    bool locate(const Candidate& candidate, BookFile& file)
    {
        const ContainedFile* contained = containedFile(candidate.book);
        FileContainerRecord* container =
            contained ? library_.getContainer(candidate.shelf, contained->containerIndex) : nullptr;
        if (!container) {
            problem(candidate, candidate.book->fileName, "the book has no container");
            return false;
        }
        const bool inDirectory = container->recordType == FileContainerRecord::directory;
        // The parts are joined without a separator, so a directory's container path has to end in
        // one: "/books/" and "a.pdf" give "/books/a.pdf".
        const std::string stored = inDirectory ? container->containerPath() + candidate.book->fileName
                                               : container->containerPath();
        const std::string named = nativeOf(paths_.replaceMacros(stored));
        file.member = contained->compressed && !inDirectory ? candidate.book->fileName : std::string();
        // The source is part of the comparison with the last run, so a book that moved is read
        // again even if size and time agree. A member "b.htm" of "/lib/a.pkg" gives
        // "/lib/a.pkg|b.htm".
        file.stamp.source = file.member.empty() ? named : named + "|" + file.member;
        // Read only inside the installation: a file name with "..", or a link
        // to elsewhere, would put any file the user can read into the index.
        file.path = containment_.contain(named);
        if (file.path.empty()) {
            problem(candidate, named, "the file lies outside the installation's directories");
            forget(candidate.key()); // places an earlier run took from it
            return false;
        }
        // For a member this stamps the whole archive, so a changed archive has all its indexed
        // members read again.
        if (!stampFile(file.path, file.stamp)) {
            problem(candidate, named, "the file is missing");
            return false;
        }
        return true;
    }

    // The file to read: the book's own, or its copy taken out of the archive.
    std::string readableCopy(const Candidate& candidate, const BookFile& file)
    {
        if (file.member.empty())
            return file.path;
        if (!scratch_.isValid()) {
            problem(candidate, file.stamp.source, "no temporary directory for the copy");
            return {};
        }
        // Every copy has the same name, so at most one exists at a time and the last one is
        // removed first. The name needs no extension because the kind of document is passed on
        // separately.
        const std::string copy = scratch_.filePath(QStringLiteral("book")).toStdString();
        platform::fileSystem().removeFile(copy);
        LXSCompressedFile archive;
        ErrorCodes result = archive.Open(file.path.c_str(), 1);
        if (IsNoError(result))
            result = archive.ExtractFile(file.member.c_str(), copy.c_str(), 1);
        archive.Close();
        if (IsError(result)) {
            problem(candidate, file.stamp.source, ErrorAsString(result));
            return {};
        }
        return copy;
    }

    // Acts only on books the index holds, so a book without places is neither removed nor counted.
    void forget(const BookKey& key)
    {
        if (known_.erase(key)) {
            tables_.removeBook(key);
            ++summary_.removed;
        }
    }

    // The book's places, its text read by the text reader and split into
    // words piece by piece. A book over a limit of words leaves nothing: the
    // strings it added go again.
    ExtractionResult readWords(const std::string& path, DocumentKind kind, std::vector<IndexedPlace>& places,
                               std::string& reason)
    {
        const IndexingLimits& limits = request_.limits;
        // New string ids count downwards, so the start minus the next id is the number of words
        // added. From 100 down to 97 makes 3 new words; with a limit of 2 the third one ends the
        // book, and it is dropped with the others.
        const long long firstNewString = tables_.nextStringId();
        std::string overLimit;
        PageWords words;
        int page = 0;
        auto found = [&](const std::string& word, qsizetype offset, qsizetype length) {
            // One piece can deliver many words, so the rest of them are ignored once a limit is
            // passed.
            if (!overLimit.empty())
                return;
            // With a limit of 4, the fourth word is still stored and the fifth ends the book. A
            // limit of 0 skips the check.
            if (limits.words && places.size() >= limits.words) {
                overLimit = "the book has more than the limit of " + std::to_string(limits.words) +
                            " words (LIBRAXIS_INDEX_WORDS)";
                return;
            }
            const long long id = tables_.stringIdFor(word);
            if (limits.newWords && static_cast<std::size_t>(firstNewString - tables_.nextStringId()) > limits.newWords) {
                overLimit = "the book brings more than the limit of " + std::to_string(limits.newWords) +
                            " new words (LIBRAXIS_INDEX_NEW_WORDS)";
                return;
            }
            places.push_back({static_cast<std::int32_t>(id), page, static_cast<std::int32_t>(offset),
                              static_cast<std::int32_t>(length)});
        };
        const ExtractionResult result = extractDocumentText(
            {path, kind, request_.cancel},
            limits,
            [&](int number, QStringView piece) {
                if (number != page) {
                    // Must come before the page changes: words handed over here belong to the old
                    // page, and found reads the page variable at the time of the call.
                    words.end(found);
                    page = number;
                    progress_.page = number;
                    tell();
                }
                words.add(piece, found);
                return overLimit.empty();
            },
            reason);
        // No later page closes the last one, so it is closed here. This can still pass a limit,
        // which is why the limit is looked at afterwards.
        if (result == ExtractionResult::complete)
            words.end(found);
        if (!overLimit.empty()) {
            reason = overLimit;
            places.clear();
            tables_.dropStringsSince(firstNewString);
            return ExtractionResult::stopped;
        }
        // A broken-off reading leaves partly filled places, which the caller ignores, but its new
        // strings would stay in the tables.
        if (result != ExtractionResult::complete)
            tables_.dropStringsSince(firstNewString);
        return result;
    }

    // Takes the cheap decisions first: kind by file name, then location, then stamp. The file is
    // opened for reading only when none of these settles the matter.
    void indexBook(const Candidate& candidate)
    {
        const BookKey key = candidate.key();
        const DocumentKind kind = documentKindOf(candidate.book->fileName);
        if (kind == DocumentKind::unsupported) {
            ++summary_.unsupported;
            forget(key); // a book whose file became another kind
            return;
        }
        BookFile file;
        // A file that is missing may come back (a CD not inserted): its places stay.
        if (!locate(candidate, file))
            return;
        if (const auto known = known_.find(key); known != known_.end()) {
            const BookStamp& was = known->second;
            // The stored place count is also held against what the tables contain now, so a book
            // stamped with 1200 places of which 1100 are left is read again. The tables are asked
            // last, only when everything else agrees.
            if (was.source == file.stamp.source && was.size == file.stamp.size &&
                was.modified == file.stamp.modified && tables_.placesOf(key) == was.places) {
                ++summary_.unchanged;
                return;
            }
        }
        const std::string path = readableCopy(candidate, file);
        if (path.empty())
            return;
        std::vector<IndexedPlace> places;
        std::string reason;
        const ExtractionResult result = readWords(path, kind, places, reason);
        // Only a copy from an archive may be deleted; without the test this would delete the book
        // itself from its directory.
        if (!file.member.empty())
            platform::fileSystem().removeFile(path);
        switch (result) {
        case ExtractionResult::cancelled:
            // The old places and the old stamp stay, so the next run sees the difference and reads
            // the book again.
            summary_.cancelled = true;
            return;
        case ExtractionResult::unreadable:
        case ExtractionResult::stopped:
            problem(candidate, file.stamp.source, reason);
            forget(key); // what it said before is no longer what the file says
            return;
        case ExtractionResult::complete: break;
        }
        // The count has to be in the stamp before it is stored, since the next run compares it.
        file.stamp.places = static_cast<long long>(places.size());
        tables_.replaceBook(key, file.stamp, places);
        known_[key] = file.stamp;
        ++summary_.indexed;
        summary_.places += file.stamp.places;
        pending_ += places.size();
        // Commits fall between books, never inside one. With the default of 1,000,000, books of
        // 600,000 and 500,000 places are committed together after the second.
        if (pending_ >= request_.placesPerCommit) {
            tables_.commit();
            pending_ = 0;
        }
    }

    BookshelfManager& library_;
    const InstallationPaths& paths_;
    const IndexingRequest& request_;
    FullTextTables& tables_;
    IndexingSummary summary_;
    IndexingProgress progress_;
    // What the index holds, by book: loaded by removeDeparted, then kept in step with each removal
    // and replacement.
    std::map<BookKey, BookStamp> known_;
    std::set<std::uint32_t> unreadShelves_;
    std::size_t pending_ = 0;
    // Holds the copy taken out of an archive; the directory is deleted together with the Run.
    QTemporaryDir scratch_;
    platform::PathContainment containment_;
};

} // namespace

IndexingSummary LibraryIndexer::run(const IndexingRequest& request)
{
    SearchstringsDatastore store(source_);
    store.connect();
    FullTextTables tables(store);
    // The Run is a temporary, so its scratch directory is gone before the store is disconnected.
    IndexingSummary summary = Run(library_, paths_, roots_, request, tables).go();
    store.disconnect();
    return summary;
}

} // namespace libraxis
