#include "search/ScopedSearch.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace libraxis {

SearchAnswer findPlacesInScope(SearchstringsDatastore& store, const SearchContext& context, SearchScope scope,
                               const std::string& pattern, std::size_t limit, const SearchBookLookup& lookup,
                               std::size_t rowsRead)
{
    SearchAnswer answer;
    bool more = false;
    const std::vector<SearchHit> hits = findSearchHits(store, pattern, std::max(rowsRead, limit), more);
    answer.truncated = more;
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
