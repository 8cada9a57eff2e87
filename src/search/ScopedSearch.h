#pragma once
// The search the search window asks for: the places of a wildcard pattern,
// kept to the scope chosen and to the books the context lets the user see,
// with the names of their bookshelves and books.

#include "search/SearchHits.h"
#include "search/SearchScope.h"

#include <functional>
#include <optional>

namespace libraxis {

// What the library says of the book of a place; nothing when it does not
// know the bookshelf or the book (such a place is not shown: its level is unknown).
using SearchBookLookup = std::function<std::optional<SearchBook>(long long bookshelf, long long book)>;

// At most `limit` places in the scope, ordered by bookshelf name, book title,
// page, offset and string. Reads at most `rowsRead` places of the database
// (a pattern such as "*" would read them all); `truncated` is set when the
// limit or that cap left places out. Throws IDAException when the query fails.
SearchAnswer findPlacesInScope(SearchstringsDatastore& store, const SearchContext& context, SearchScope scope,
                               const std::string& pattern, std::size_t limit, const SearchBookLookup& lookup,
                               std::size_t rowsRead = 50000);

} // namespace libraxis
