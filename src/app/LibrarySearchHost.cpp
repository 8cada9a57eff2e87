/*
 * Runs searches against the search database and matches the places found with the library's
 * bookshelves and books. The connection is made by the first search and kept for later ones until
 * disconnect() or a database error drops it. During a search, describe() supplies what the library
 * knows of a book, and open() asks it again before handing a place to the viewer. The search
 * window's context arrives as text and is parsed anew for each call.
 */
#include "app/LibrarySearchHost.h"

#include "app/Application.h"
#include "common/ResourceTexts.h"
#include "viewing/ItemOpener.h"

#include <cstdint>

namespace libraxis {

namespace {

// Replaces only the first "%s" and inserts the value as it stands, so a percent sign in a path is
// not read as a format. Text without the marker comes back unchanged.
std::string withField(std::string text, const std::string& value)
{
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

LibrarySearchHost::LibrarySearchHost(Application& app) : app_(app) {}

LibrarySearchHost::~LibrarySearchHost() { disconnect(); }

// May be called repeatedly: without a store it does nothing, and the next find() connects again.
void LibrarySearchHost::disconnect()
{
    if (store_)
        store_->disconnect();
    store_.reset();
}

bool LibrarySearchHost::offersScope(const std::string& contextText, SearchScope scope)
{
    const std::optional<SearchContext> context = parseSearchContext(contextText);
    if (!context)
        return false;
    // Searching one bookshelf needs a context that names it; the other scopes need only a context
    // that can be parsed.
    return scope != SearchScope::bookshelf || !context->systemName.empty();
}

std::optional<SearchBook> LibrarySearchHost::describe(long long bookshelf, long long book)
{
    // Checked before the casts below, which would otherwise turn a number into another valid one:
    // bookshelf 4294967296 would become 0 where unsigned has 32 bits.
    if (bookshelf < 0 || bookshelf > UINT32_MAX || book < INT32_MIN || book > INT32_MAX)
        return std::nullopt;
    BookshelfRecord* shelf = app_.library().findBookshelf(static_cast<unsigned>(bookshelf));
    if (!shelf || !shelf->active || shelf->systemName.empty())
        return std::nullopt;
    // Loading happens on demand, so a search can load bookshelves not used before. One that fails
    // to load is treated like an unknown book.
    if (!shelf->loaded && IsError(shelf->load()))
        return std::nullopt;
    const DBRecord* entry = shelf->findRecord(static_cast<int>(book));
    if (!entry)
        return std::nullopt;
    SearchBook found;
    found.bookshelfSystemName = shelf->systemName;
    found.bookshelfName = shelf->displayName();
    found.title = entry->title;
    found.level = entry->securityLevel;
    found.category = entry->category;
    // A deleted entry is still described; the flag leaves the decision to the caller.
    found.deleted = entry->isDeleted();
    return found;
}

SearchAnswer LibrarySearchHost::find(const std::string& contextText, SearchScope scope, const std::string& pattern,
                                     std::size_t limit)
{
    SearchAnswer answer;
    const std::optional<SearchContext> context = parseSearchContext(contextText);
    // An unreadable context gives an empty answer without an error text, and the database is not
    // touched.
    if (!context)
        return answer;
    const SearchDataSource source = app_.searchDataSource();
    try {
        // The store is assigned before connect() can throw, so the handler below must drop it;
        // otherwise the next search would take an unconnected store for a ready one.
        if (!store_) {
            store_ = std::make_unique<SearchstringsDatastore>(source);
            store_->connect();
        }
        answer = findPlacesInScope(*store_, *context, scope, pattern, limit,
                                   [this](long long shelf, long long book) { return describe(shelf, book); });
        // Nothing is held between two searches: an indexer may write meanwhile.
        store_->commit();
    } catch (const IDAException& error) {
        store_.reset();
        // Discards whatever was filled in before the failure, so the answer holds only the error
        // and the hint on what to check.
        answer = {};
        answer.error = error.text();
        answer.whatToCheck = source.kind == SearchDataSource::Kind::Odbc
                                 ? withField(libraxis::text(TextId::SearchCheckOdbcDataSource), source.odbcName)
                                 : withField(libraxis::text(TextId::SearchCheckDataDirectory), source.databaseFile);
    }
    return answer;
}

bool LibrarySearchHost::open(const SearchPlace& place)
{
    if (!describe(place.bookshelf, place.book))
        return false;
    // The page goes to the viewer as a favorite's page does (the plug-in's page file).
    FavoriteBookRecord at;
    at.bookshelfNumber = static_cast<std::uint32_t>(place.bookshelf);
    at.entryNumber = static_cast<std::uint32_t>(place.book);
    // Page 0 stands in for a page that is not positive or does not fit 32 bits; page 12 is passed
    // on as 12.
    at.page = place.page > 0 && place.page <= UINT32_MAX ? static_cast<std::uint32_t>(place.page) : 0;
    ViewingContext context = app_.viewingContext();
    ItemOpener opener(context);
    return opener.OpenItem(&at) != 0;
}

// The qualification is needed: inside the class, plain text(id) would find this member and call
// itself without end.
std::string LibrarySearchHost::text(TextId id) { return libraxis::text(id); }

} // namespace libraxis
