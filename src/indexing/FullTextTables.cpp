/*
 * Keeps the words, places and book records of the full-text index in the search database. The
 * constructor loads the words already there into a map, so looking up a known key needs no query,
 * and new words take descending identifiers. A caller first turns a book's keys into identifiers,
 * then writes its places with replaceBook(), or takes the new words back with dropStringsSince()
 * when the book is given up. finish() recounts and prunes the words and commits, so it belongs
 * after the last book.
 */
#include "indexing/FullTextTables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace libraxis {
namespace {

// Rows per INSERT: one statement carries many places, which matters most
// over a network connection. 64 rows of 6 values stay far below every
// engine's limit of bound values.
constexpr std::size_t rowsPerInsert = 64;
// The page cache of the embedded file while the index writes (KiB).
constexpr int cacheKiB = 64 * 1024;

// BETWEEN needs its smaller bound first, and since the identifiers run downwards that is the last
// one: "BETWEEN -2147483648 AND -1000000000".
const std::string indexRange = "BETWEEN " + std::to_string(FullTextTables::lastIndexedStringId) + " AND " +
                               std::to_string(FullTextTables::firstIndexedStringId);

QVariant number(long long value)
{
    return QVariant(static_cast<qlonglong>(value));
}

std::string insertStatement(std::size_t rows)
{
    std::string statement = "INSERT INTO MapStringsToBooks (StringID, Bookshelf, Book, Page, Offset, Length) VALUES ";
    for (std::size_t i = 0; i < rows; ++i)
        statement += i ? ", (?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?)";
    return statement;
}

} // namespace

FullTextTables::FullTextTables(SearchstringsDatastore& store) : store_(store)
{
    if (store_.source().kind == SearchDataSource::Kind::Embedded) {
        // A run inserts its places between commits in bulk: with the small
        // default page cache each batch would spill to the log page by page.
        QSqlQuery pragma(store_.database());
        // A negative cache_size is an amount in KiB, here 65536 KiB or 64 MiB; a positive one
        // would count pages.
        pragma.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
    }
    store_.executeSQL("CREATE TABLE IF NOT EXISTS FullTextBooks (Bookshelf BIGINT NOT NULL, Book BIGINT NOT NULL, "
                      "Source TEXT, FileSize BIGINT, FileTime BIGINT, Places BIGINT, PRIMARY KEY (Bookshelf, Book))");
    // A change file that deleted a book's keys released the strings too; a
    // string gone leaves places no search can reach.
    store_.executeSQL("DELETE FROM MapStringsToBooks WHERE StringID " + indexRange +
                      " AND NOT EXISTS (SELECT 1 FROM SearchStrings WHERE SearchStrings.Id = MapStringsToBooks.StringID)");
    QSqlQuery& query = store_.prepared("SELECT Id, Name FROM SearchStrings WHERE Id " + indexRange);
    run(query, "select");
    while (query.next()) {
        const long long id = query.value(0).toLongLong();
        // toLatin1() undoes the fromLatin1() of stringIdFor(), so the map's keys are the same
        // bytes the caller looks up.
        stringIds_.emplace(query.value(1).toString().toLatin1().toStdString(), id);
        // Ends one below the smallest identifier present: with -1000000000 and -1000000003 stored
        // the next is -1000000004, and gaps are not filled.
        nextId_ = std::min(nextId_, id - 1);
    }
    query.finish();
}

void FullTextTables::run(QSqlQuery& query, const char* operation)
{
    if (!query.exec())
        throw IDAAccessError(std::string("Error occurred during ") + operation + ". " +
                             query.lastError().text().toStdString());
}

std::map<BookKey, BookStamp> FullTextTables::indexedBooks(long long bookshelf)
{
    static const std::string all = "SELECT Bookshelf, Book, Source, FileSize, FileTime, Places FROM FullTextBooks";
    static const std::string ofShelf = all + " WHERE Bookshelf = ?";
    QSqlQuery& query = store_.prepared(bookshelf ? ofShelf : all);
    if (bookshelf)
        query.bindValue(0, number(bookshelf));
    run(query, "select");
    std::map<BookKey, BookStamp> books;
    while (query.next()) {
        BookStamp stamp;
        stamp.source = query.value(2).toString().toStdString();
        stamp.size = query.value(3).toLongLong();
        stamp.modified = query.value(4).toLongLong();
        stamp.places = query.value(5).toLongLong();
        books.emplace(BookKey{query.value(0).toLongLong(), query.value(1).toLongLong()}, std::move(stamp));
    }
    query.finish();
    return books;
}

long long FullTextTables::placesOf(const BookKey& book)
{
    QSqlQuery& query = store_.prepared("SELECT COUNT(*) FROM MapStringsToBooks WHERE Bookshelf = ? AND Book = ? AND "
                                       "StringID " + indexRange);
    query.bindValue(0, number(book.bookshelf));
    query.bindValue(1, number(book.book));
    run(query, "select");
    const long long count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

long long FullTextTables::stringIdFor(const std::string& key)
{
    if (const auto found = stringIds_.find(key); found != stringIds_.end())
        return found->second;
    // The 64-bit counter can go one below INT32_MIN, so -2147483648 itself is still handed out
    // before this throws.
    if (nextId_ < lastIndexedStringId)
        throw IDAAccessError("The full-text index has no string identifiers left.");
    QSqlQuery& query = store_.prepared("INSERT INTO SearchStrings (Id, Name, Count) VALUES (?, ?, 0)");
    query.bindValue(0, number(nextId_));
    // Names are kept as bytes, one character each, as the change files' strings are.
    query.bindValue(1, QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())));
    run(query, "add");
    // Only after the insert went through: if run() throws, the map and nextId_ are unchanged and
    // the identifier is not lost.
    stringIds_.emplace(key, nextId_);
    return nextId_--;
}

void FullTextTables::dropStringsSince(long long mark)
{
    if (mark == nextId_)
        return;
    // New strings lie above nextId_ and up to the mark. Three added from mark -1000000005 leave
    // nextId_ at -1000000008, so -1000000007 to -1000000005 go. The mark becomes the next
    // identifier again, so no stored place may still use the dropped ones.
    store_.executeSQL("DELETE FROM SearchStrings WHERE Id > ? AND Id <= ?", {nextId_, mark});
    std::erase_if(stringIds_, [&](const auto& entry) { return entry.second > nextId_ && entry.second <= mark; });
    nextId_ = mark;
}

void FullTextTables::insertPlaces(const BookKey& book, std::vector<IndexedPlace> places)
{
    // In the order of the string index: its pages fill one after another
    // instead of all of them a little with every statement.
    std::sort(places.begin(), places.end(), [](const IndexedPlace& a, const IndexedPlace& b) {
        return a.stringId != b.stringId ? a.stringId < b.stringId : a.page != b.page ? a.page < b.page : a.offset < b.offset;
    });
    std::size_t done = 0;
    while (done < places.size()) {
        // Full batches, then single rows: 130 places make two statements of 64 and two of one.
        // Just two statement texts are needed whatever the number of places.
        const std::size_t rows = places.size() - done >= rowsPerInsert ? rowsPerInsert : 1;
        static const std::string many = insertStatement(rowsPerInsert);
        static const std::string one = insertStatement(1);
        QSqlQuery& query = store_.prepared(rows == 1 ? one : many);
        // Runs on across the rows, as the placeholders do: the second row starts at 6, and a full
        // batch binds 384 values.
        int column = 0;
        for (std::size_t i = done; i < done + rows; ++i) {
            const IndexedPlace& place = places[i];
            query.bindValue(column++, number(place.stringId));
            query.bindValue(column++, number(book.bookshelf));
            query.bindValue(column++, number(book.book));
            query.bindValue(column++, number(place.page));
            query.bindValue(column++, number(place.offset));
            query.bindValue(column++, number(place.length));
        }
        run(query, "add");
        done += rows;
    }
}

void FullTextTables::removeBook(const BookKey& book)
{
    // The identifier range spares the places release media brought for the same book.
    store_.executeSQL("DELETE FROM MapStringsToBooks WHERE Bookshelf = ? AND Book = ? AND StringID " + indexRange,
                      {book.bookshelf, book.book});
    store_.executeSQL("DELETE FROM FullTextBooks WHERE Bookshelf = ? AND Book = ?", {book.bookshelf, book.book});
}

void FullTextTables::replaceBook(const BookKey& book, const BookStamp& stamp, const std::vector<IndexedPlace>& places)
{
    // Must come first: FullTextBooks allows one record per book, and the old places would stay
    // beside the new.
    removeBook(book);
    insertPlaces(book, places);
    QSqlQuery& query = store_.prepared(
        "INSERT INTO FullTextBooks (Bookshelf, Book, Source, FileSize, FileTime, Places) VALUES (?, ?, ?, ?, ?, ?)");
    query.bindValue(0, number(book.bookshelf));
    query.bindValue(1, number(book.book));
    query.bindValue(2, QString::fromStdString(stamp.source));
    query.bindValue(3, number(stamp.size));
    query.bindValue(4, number(stamp.modified));
    // The number of places written is recorded, not stamp.places; placesOf() can later be compared
    // with it.
    query.bindValue(5, number(static_cast<long long>(places.size())));
    run(query, "add");
}

void FullTextTables::finish()
{
    // The counts are set first because the delete goes by them: a word added by stringIdFor()
    // starts at 0 and would otherwise be deleted while its places remain.
    store_.executeSQL("UPDATE SearchStrings SET Count = (SELECT COUNT(*) FROM MapStringsToBooks WHERE "
                      "MapStringsToBooks.StringID = SearchStrings.Id) WHERE Id " + indexRange);
    store_.executeSQL("DELETE FROM SearchStrings WHERE Id " + indexRange + " AND Count = 0");
    store_.commit();
    // The deleted strings are gone from the memory too: a later book adds them again.
    QSqlQuery& query = store_.prepared("SELECT Id, Name FROM SearchStrings WHERE Id " + indexRange);
    run(query, "select");
    // A deleted word left in the map would give out an identifier without a row, and the
    // constructor deletes places whose string has none. nextId_ stays where it is.
    stringIds_.clear();
    while (query.next())
        stringIds_.emplace(query.value(1).toString().toLatin1().toStdString(), query.value(0).toLongLong());
    query.finish();
}

} // namespace libraxis
