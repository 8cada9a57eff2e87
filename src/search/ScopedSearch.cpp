#include "search/ScopedSearch.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace libraxis {

namespace {

SearchAnswer placesInScope(const std::vector<SearchHit>& hits, const SearchContext& context, SearchScope scope,
                           const SearchBookLookup& lookup)
{
    SearchAnswer answer;
    // Each book is asked for once, however many places it has.
    std::map<std::pair<long long, long long>, std::optional<SearchBook>> books;
    for (const SearchHit& hit : hits) {
        const auto key = std::make_pair(hit.bookshelf, hit.book);
        auto found = books.find(key);
        if (found == books.end())
            found = books.emplace(key, lookup(hit.bookshelf, hit.book)).first;
        const std::optional<SearchBook>& book = found->second;
        if (!book || !isBookInScope(context, scope, *book))
            continue;
        SearchPlace place;
        place.string = hit.string;
        place.bookshelf = hit.bookshelf;
        place.book = hit.book;
        place.page = hit.page;
        place.offset = hit.offset;
        place.length = hit.length;
        place.bookshelfName = book->bookshelfName;
        place.bookTitle = book->title;
        answer.places.push_back(std::move(place));
    }
    return answer;
}

} // namespace

SearchAnswer findPlacesInScope(SearchstringsDatastore& store, const SearchContext& context, SearchScope scope,
                               const std::string& pattern, std::size_t limit, const SearchBookLookup& lookup,
                               std::size_t rowsRead)
{
    // Most places are usually in scope: a first read of twice the limit
    // answers most patterns; only when the scope kept too few of them are
    // more read, up to the cap. A short word typed first reads little either way.
    const std::size_t cap = std::max(rowsRead, limit);
    SearchAnswer answer;
    bool more = false;
    for (const std::size_t rows : {std::min(cap, limit * 2), cap}) {
        const std::vector<SearchHit> hits = findSearchHits(store, pattern, rows, more);
        answer = placesInScope(hits, context, scope, lookup);
        if (!more || answer.places.size() >= limit)
            break;
    }
    answer.truncated = more;
    std::sort(answer.places.begin(), answer.places.end(), [](const SearchPlace& a, const SearchPlace& b) {
        return std::tie(a.bookshelfName, a.bookshelf, a.bookTitle, a.book, a.page, a.offset, a.string) <
               std::tie(b.bookshelfName, b.bookshelf, b.bookTitle, b.book, b.page, b.offset, b.string);
    });
    if (answer.places.size() > limit) {
        answer.places.resize(limit);
        answer.truncated = true;
    }
    return answer;
}

} // namespace libraxis
