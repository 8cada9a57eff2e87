/*
 * Turns a wildcard pattern into a LIKE query that joins the strings to their occurrences, and
 * returns the rows as sorted hits. Both public searches end in one routine, which takes a row
 * limit of 0 as no limit. It gets its query from the datastore, so the same limit flag must decide
 * both the statement text and the number of values bound.
 */
#include "search/SearchHits.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <tuple>

namespace libraxis {

// Works byte by byte: "a**b?" becomes "a%b_". A "%" at the end counts as an earlier star only when
// no backslash stands before it, so "50%*" becomes "50\%%", a literal percent sign followed by any
// run.
std::string likePatternFor(const std::string& wildcardPattern)
{
    std::string like;
    like.reserve(wildcardPattern.size());
    for (char c : wildcardPattern) {
        switch (c) {
        case '*':
            // A run of stars means what one does; the engine refuses very long patterns.
            if (like.empty() || like.back() != '%' || (like.size() >= 2 && like[like.size() - 2] == '\\'))
                like += '%';
            break;
        case '?': like += '_'; break;
        case '%':
        case '_':
        case '\\':
            like += '\\';
            like += c;
            break;
        default: like += c;
        }
    }
    return like;
}

namespace {

// The embedded engine compares LIKE without regard to ASCII case by itself
// and then answers a pattern with a fixed beginning from the index on Name
// (made with NOCASE); UPPER() around the column would read every string.
std::string hitsStatement(const SearchstringsDatastore& store, bool limited)
{
    // The column order is the one runHits reads by index; the pattern is value 0 and the limit
    // value 1.
    std::string statement =
        "SELECT SearchStrings.Name, MapStringsToBooks.Bookshelf, MapStringsToBooks.Book, MapStringsToBooks.Page, "
        "MapStringsToBooks.Offset, MapStringsToBooks.Length FROM SearchStrings INNER JOIN MapStringsToBooks "
        "ON MapStringsToBooks.StringID = SearchStrings.Id WHERE ";
    statement += store.source().kind == SearchDataSource::Kind::Embedded
                     ? "SearchStrings.Name LIKE ? ESCAPE '\\'"
                     : "UPPER(SearchStrings.Name) LIKE UPPER(?) ESCAPE '\\'";
    if (limited)
        statement += " LIMIT ?";
    return statement;
}

std::vector<SearchHit> runHits(SearchstringsDatastore& store, const std::string& wildcardPattern,
                               std::size_t maxRows, bool& more)
{
    const bool limited = maxRows > 0;
    QSqlQuery& query = store.prepared(hitsStatement(store, limited));
    const std::string like = likePatternFor(wildcardPattern);
    query.bindValue(0, QString::fromLatin1(like.data(), static_cast<qsizetype>(like.size())));
    // One row more than allowed is asked for: with maxRows 100 the limit is 101, and a 101st row
    // only proves that there are others; it is not returned.
    if (limited)
        query.bindValue(1, static_cast<qlonglong>(maxRows) + 1);
    if (!query.exec())
        throw IDAAccessError("Error occurred during select. " + query.lastError().text().toStdString(), 0,
                             searchDatabaseErrorCode(query.lastError()));
    std::vector<SearchHit> hits;
    more = false;
    while (query.next()) {
        if (limited && hits.size() == maxRows) {
            more = true;
            break;
        }
        SearchHit hit;
        hit.string = query.value(0).toString().toLatin1().toStdString();
        hit.bookshelf = query.value(1).toLongLong();
        hit.book = query.value(2).toLongLong();
        hit.page = query.value(3).toLongLong();
        hit.offset = query.value(4).toLongLong();
        hit.length = query.value(5).toLongLong();
        hits.push_back(std::move(hit));
    }
    // The query belongs to the store and may be used again, so its result is released here, also
    // when the loop stopped early.
    query.finish();
    // Sorted here rather than by ORDER BY: engines order text by their own collations.
    std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        // The length takes no part in the order, so hits that differ in nothing else may come in
        // either order.
        return std::tie(a.string, a.bookshelf, a.book, a.page, a.offset) <
               std::tie(b.string, b.bookshelf, b.book, b.page, b.offset);
    });
    return hits;
}

} // namespace

std::vector<SearchHit> findSearchHits(SearchstringsDatastore& store, const std::string& wildcardPattern)
{
    bool more = false;
    return runHits(store, wildcardPattern, 0, more);
}

std::vector<SearchHit> findSearchHits(SearchstringsDatastore& store, const std::string& wildcardPattern,
                                      std::size_t maxRows, bool& more)
{
    // A 0 must not reach runHits, where it would lift the limit; it reads one place instead.
    return runHits(store, wildcardPattern, maxRows == 0 ? 1 : maxRows, more);
}

} // namespace libraxis
