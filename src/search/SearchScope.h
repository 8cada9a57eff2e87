#pragma once
// What the search component may show: the context text it was handed back
// into its fields, the three scopes it offers, and the rule that keeps every
// place of a book above the user's access level out of its results.

#include "search/SearchHandOver.h"
#include "search/SearchHost.h"

#include <optional>
#include <string>

namespace libraxis {

// The context text (five tab-separated fields) read back; nothing when it
// does not have that form (a mode or access type out of range, a field that
// is not a number). A component handed such a text searches nothing.
std::optional<SearchContext> parseSearchContext(const std::string& text);

// What the library says of the book of a place, as the search needs it.
struct SearchBook {
    std::string bookshelfSystemName;
    std::string bookshelfName;   // as shown to the user
    std::string title;
    SecurityLevel level = SecurityLevel::ga;
    unsigned category = 0;
    bool deleted = false;
};

// Whether a book may show at all in this context: not deleted, its level one
// the mode sees and one the view's security filter passes (filter 5 passes
// every level the mode sees, 1 to 4 exactly theirs).
bool isBookVisible(const SearchContext& context, const SearchBook& book);

// Whether a visible book lies in the scope: this bookshelf (the context's
// system name, compared without regard to case), this category (the
// context's category), or the whole library.
bool isBookInScope(const SearchContext& context, SearchScope scope, const SearchBook& book);

} // namespace libraxis
