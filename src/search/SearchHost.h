#pragma once
// What the search component asks of the program that loaded it. The
// component is a window only: the program runs the query over the search
// database, keeps every place outside the scope or above the user's access
// level out of the answer, names bookshelves and books, and opens a book at
// a page. The component finds the host through a property of the window it
// is handed (searchHostProperty, a pointer to a SearchHost).
//
// Everything here is inline or virtual: the component links none of the
// program's libraries.

#include "common/TextId.h"

#include <cstddef>
#include <string>
#include <vector>

namespace libraxis {

inline constexpr const char* searchHostProperty = "libraxisSearchHost";

// The scopes the search window offers; their numbers are those the host takes.
enum class SearchScope { bookshelf = 0, category = 1, library = 2 };

struct SearchPlace {
    std::string string;        // the search string found
    long long bookshelf = 0;   // bookshelf number
    long long book = 0;        // entry number of the book
    long long page = 0;        // 0: no position
    long long offset = 0;
    long long length = 0;
    std::string bookshelfName; // as the user sees it
    std::string bookTitle;
};

struct SearchAnswer {
    std::vector<SearchPlace> places;
    bool truncated = false; // more places than the limit: only the first are given
    std::string error;      // the database could not be read: what went wrong ...
    std::string whatToCheck; // ... and what to check
};

class SearchHost {
public:
    virtual ~SearchHost() = default;
    // Whether the context offers the scope (no bookshelf shown: no bookshelf scope).
    virtual bool offersScope(const std::string& contextText, SearchScope scope) = 0;
    // The places of the strings matching the wildcard pattern ("*", "?",
    // without regard to case) in books of the scope that the context lets
    // the user see, at most `limit`, by bookshelf name, book title, page and offset.
    virtual SearchAnswer find(const std::string& contextText, SearchScope scope, const std::string& pattern,
                              std::size_t limit) = 0;
    // Opens the book of a place at its page where its viewer takes one;
    // false when the book is no longer there (the user is told by the host
    // when a viewer fails).
    virtual bool open(const SearchPlace& place) = 0;
    // A numbered text of the program.
    virtual std::string text(TextId id) = 0;
};

} // namespace libraxis
