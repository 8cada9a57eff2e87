#pragma once
// The program's side of the search component: it answers the search window
// from the search database and the library of the run, keeps what the user
// may not see out of the answer, and opens the books the user picks.

#include "common/TextId.h"
#include "search/ScopedSearch.h"
#include "search/SearchHost.h"

#include <memory>

namespace libraxis {

class Application;

class LibrarySearchHost final : public SearchHost {
public:
    explicit LibrarySearchHost(Application& app);
    ~LibrarySearchHost() override;

    bool offersScope(const std::string& contextText, SearchScope scope) override;
    SearchAnswer find(const std::string& contextText, SearchScope scope, const std::string& pattern,
                      std::size_t limit) override;
    bool open(const SearchPlace& place) override;
    std::string text(TextId id) override;

    // What the library says of a book (active bookshelves only, loaded when needed).
    std::optional<SearchBook> describe(long long bookshelf, long long book);
    // Ends the connection to the search database (kept between the searches of one window).
    void disconnect();

private:
    Application& app_;
    std::unique_ptr<SearchstringsDatastore> store_;
};

} // namespace libraxis
