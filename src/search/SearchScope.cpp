/*
 * Reads the tab-separated context text back into its fields and decides which books a search may
 * show. Parsing is all or nothing: one bad field refuses the whole text. The scope test asks the
 * visibility test first, so even the whole-library scope leaves hidden books out.
 */
#include "search/SearchScope.h"

#include "text/CaseInsensitive.h"

#include <charconv>
#include <vector>

namespace libraxis {

namespace {

// Empty fields are kept, so the number of fields is the number of tabs plus one; an empty system
// name still holds its place.
std::vector<std::string> splitTabs(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

template <typename Number>
std::optional<Number> numberOf(const std::string& field)
{
    Number value{};
    const char* end = field.data() + field.size();
    // from_chars takes no leading blank or plus sign and reports a number out of range; the test
    // of the end position refuses a text such as "12x".
    const auto [at, error] = std::from_chars(field.data(), end, value);
    if (field.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

bool filterPasses(int accessType, SecurityLevel level)
{
    switch (accessType) {
    case 1: return level == SecurityLevel::ga;
    case 2: return level == SecurityLevel::service;
    case 3: return level == SecurityLevel::distributor;
    case 4: return level == SecurityLevel::internal;
    case 5: return true;
    default: return false;
    }
}

} // namespace

std::optional<SearchContext> parseSearchContext(const std::string& text)
{
    const std::vector<std::string> fields = splitTabs(text);
    if (fields.size() != 5)
        return std::nullopt;
    const auto mode = numberOf<int>(fields[0]);
    const auto access = numberOf<int>(fields[1]);
    const auto category = numberOf<unsigned>(fields[3]);
    // The range is tested before the cast below, so that no number outside the known modes becomes
    // a Mode.
    if (!mode || *mode < 0 || *mode > static_cast<int>(Mode::maint) || !access || *access < 1 || *access > 5 ||
        !category || (fields[4] != "0" && fields[4] != "1"))
        return std::nullopt;
    SearchContext context;
    context.mode = static_cast<Mode>(*mode);
    context.accessType = *access;
    context.systemName = fields[2];
    context.categoryId = *category;
    context.pdfSearchIndexes = fields[4] == "1";
    return context;
}

bool isBookVisible(const SearchContext& context, const SearchBook& book)
{
    return !book.deleted && isLevelVisibleIn(book.level, context.mode) && filterPasses(context.accessType, book.level);
}

bool isBookInScope(const SearchContext& context, SearchScope scope, const SearchBook& book)
{
    if (!isBookVisible(context, book))
        return false;
    switch (scope) {
    case SearchScope::bookshelf:
        // Without a bookshelf in the context nothing matches, not even a book whose own system
        // name is empty.
        return !context.systemName.empty() && iequals(book.bookshelfSystemName, context.systemName);
    case SearchScope::category:
        return book.category == context.categoryId;
    case SearchScope::library:
        return true;
    }
    // Reached only by a number that is none of the three scopes; it shows nothing.
    return false;
}

} // namespace libraxis
