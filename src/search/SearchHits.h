#pragma once
// The places where strings matching a wildcard pattern occur, for the search
// component and `lxstool search`.

#include "search/SearchstringsDatastore.h"

#include <string>
#include <vector>

namespace libraxis {

struct SearchHit {
    std::string string;
    long long bookshelf = 0;
    long long book = 0;
    long long page = 0;
    long long offset = 0;
    long long length = 0;
};

// The SQL LIKE pattern for a wildcard pattern: "*" any run, "?" one
// character, and LIKE's own "%", "_" and "\" taken literally (escape "\").
std::string likePatternFor(const std::string& wildcardPattern);

// Every occurrence of every string matching the pattern without regard to
// case, ordered by string (byte-wise), bookshelf, book, page and offset.
// Throws IDAAccessError when the query fails.
std::vector<SearchHit> findSearchHits(SearchstringsDatastore& store, const std::string& wildcardPattern);

// The same, reading at most `maxRows` places of the database (any of them,
// then ordered as above); `more` tells whether there were others. What a
// search window asks while the user types.
std::vector<SearchHit> findSearchHits(SearchstringsDatastore& store, const std::string& wildcardPattern,
                                      std::size_t maxRows, bool& more);

} // namespace libraxis
