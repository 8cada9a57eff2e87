#pragma once
// The full-text index's share of the search database. Its words are rows of
// SearchStrings and its places rows of MapStringsToBooks, so every reader of
// the search tables finds them; they are told apart from the rows release
// media brought by their string identifiers: the index numbers its strings
// from firstIndexedStringId downwards (release media number theirs upwards
// from 1), and it reads, changes and deletes only rows in that range.
//
// Its own table FullTextBooks records each book it read: the file (or the
// package archive and member), the file's size and modification time and the
// number of places it left, so a run skips what did not change.

#include "search/SearchstringsDatastore.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace libraxis {

struct BookKey {
    long long bookshelf = 0;
    long long book = 0;
    auto operator<=>(const BookKey&) const = default;
};

// What the index knew of a book's file when it read it.
struct BookStamp {
    std::string source; // the native path; "archive|member" for a member of a package archive
    long long size = 0;
    long long modified = 0; // nanoseconds since the epoch
    long long places = 0;
    bool operator==(const BookStamp&) const = default;
};

// 16 bytes: a book may leave millions. String identifiers lie within 32
// bits (below); pages, offsets and lengths of a page's text too, since the
// largest file the index reads is 1 GiB.
struct IndexedPlace {
    std::int32_t stringId = 0;
    std::int32_t page = 0;
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

class FullTextTables {
public:
    // The identifiers of the index's strings: from this one downwards, within
    // the 32-bit integers every engine's INTEGER column holds.
    static constexpr long long firstIndexedStringId = -1'000'000'000;
    static constexpr long long lastIndexedStringId = INT32_MIN;

    // Creates FullTextBooks when it is missing, drops places whose string a
    // change file released, and learns the index's strings.
    explicit FullTextTables(SearchstringsDatastore& store);

    // The books the index read, of one bookshelf or (bookshelf 0) of all.
    std::map<BookKey, BookStamp> indexedBooks(long long bookshelf = 0);
    // How many places of the index the book has now: fewer than recorded when
    // a change file deleted the book's keys.
    long long placesOf(const BookKey& book);

    // The identifier of the key, adding the string when it is new.
    long long stringIdFor(const std::string& key);
    // The identifier the next new string gets: strings added since an earlier
    // value are that value minus this one.
    long long nextStringId() const { return nextId_; }
    // Removes the strings added since `mark` (a nextStringId()), from the
    // table and from memory: those of a book that was not written.
    void dropStringsSince(long long mark);

    // Replaces the book's places and its record.
    void replaceBook(const BookKey& book, const BookStamp& stamp, const std::vector<IndexedPlace>& places);
    // Removes the book's places and its record.
    void removeBook(const BookKey& book);

    // Sets the count of every string of the index to its number of places and
    // deletes those left without any, then commits.
    void finish();
    void commit() { store_.commit(); }

private:
    void insertPlaces(const BookKey& book, std::vector<IndexedPlace> places);
    void run(QSqlQuery& query, const char* operation);

    SearchstringsDatastore& store_;
    std::unordered_map<std::string, long long> stringIds_;
    long long nextId_ = firstIndexedStringId;
};

} // namespace libraxis
