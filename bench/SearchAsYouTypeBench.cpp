// The search window's query while the user types, over 1,000,000 places of
// 100,000 strings in the embedded SQLite file: the beginning of a word, a
// whole word, a pattern with a wildcard inside, and one that begins with a
// wildcard (no index can help that one). Each answer is what the window
// shows: at most 2,000 places in the scope, with their books looked up.
// The query plans are printed once, before the figures.

#include "search/ScopedSearch.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <memory>
#include <random>

namespace {

using namespace libraxis;

constexpr long long stringCount = 100000;
constexpr long long placeCount = 1000000;

// A word-like name: syllables from a fixed seed, so every run fills the same table.
std::string wordFor(std::mt19937& random)
{
    static const char* const syllables[] = {"pu", "mp", "va", "lve", "se", "al", "ho", "se", "fi", "lt", "er",
                                            "ca", "ble", "dri", "ve", "mo", "tor", "ge", "ar", "bo", "lt", "in",
                                            "ri", "ng", "ta", "nk", "ke", "y", "no", "zz"};
    std::uniform_int_distribution<int> count(2, 5), pick(0, int(std::size(syllables)) - 1);
    std::string word;
    for (int i = count(random); i > 0; --i)
        word += syllables[pick(random)];
    return word;
}

struct Library {
    QTemporaryDir dir;
    std::unique_ptr<SearchstringsDatastore> store;

    Library()
    {
        store = std::make_unique<SearchstringsDatastore>(
            SearchDataSource::embedded(dir.path().toStdString() + "/search.sqlite"));
        store->connect();
        std::mt19937 random(20);
        QSqlQuery& addString = store->prepared("INSERT INTO SearchStrings (Id, Name, Count) VALUES (?, ?, ?)");
        for (long long id = 0; id < stringCount; ++id) {
            addString.bindValue(0, id);
            addString.bindValue(1, QString::fromStdString(wordFor(random) + std::to_string(id % 97)));
            addString.bindValue(2, placeCount / stringCount);
            addString.exec();
        }
        QSqlQuery& addPlace = store->prepared(
            "INSERT INTO MapStringsToBooks (StringID, Bookshelf, Book, Page, Offset, Length) VALUES (?, ?, ?, ?, ?, ?)");
        std::uniform_int_distribution<long long> anyString(0, stringCount - 1);
        for (long long place = 0; place < placeCount; ++place) {
            addPlace.bindValue(0, anyString(random));
            addPlace.bindValue(1, 1 + place % 100);
            addPlace.bindValue(2, 1 + (place / 100) % 1000);
            addPlace.bindValue(3, 1 + place % 400);
            addPlace.bindValue(4, place % 3000);
            addPlace.bindValue(5, 6);
            addPlace.exec();
        }
        store->commit();
        store->executeSQL("ANALYZE");
        store->commit();
    }
};

Library& library()
{
    static Library made;
    return made;
}

SearchAnswer searchFor(const std::string& pattern)
{
    SearchContext context;
    context.mode = Mode::user;
    context.accessType = 1;
    context.systemName = "Shelf1";
    // Every book is a customer document of bookshelf "ShelfN".
    return findPlacesInScope(*library().store, context, SearchScope::library, pattern, 2000,
                             [](long long shelf, long long book) -> std::optional<SearchBook> {
                                 return SearchBook{"Shelf" + std::to_string(shelf), "Shelf " + std::to_string(shelf),
                                                   "Book " + std::to_string(book), SecurityLevel::ga, 1, false};
                             });
}

void printPlan(const std::string& pattern)
{
    QSqlQuery plan(library().store->database());
    plan.prepare("EXPLAIN QUERY PLAN SELECT SearchStrings.Name, MapStringsToBooks.Bookshelf FROM SearchStrings "
                 "INNER JOIN MapStringsToBooks ON MapStringsToBooks.StringID = SearchStrings.Id "
                 "WHERE SearchStrings.Name LIKE ? ESCAPE '\\' LIMIT 4001");
    plan.addBindValue(QString::fromStdString(likePatternFor(pattern)));
    plan.exec();
    std::printf("query plan for '%s':\n", pattern.c_str());
    while (plan.next())
        std::printf("  %s\n", plan.value(3).toString().toUtf8().constData());
}

void BM_SearchAsYouType(benchmark::State& state, const std::string& pattern)
{
    static const bool plansPrinted = [] {
        for (const char* pattern : {"pum*", "*lve*"})
            printPlan(pattern);
        return true;
    }();
    (void)plansPrinted;
    std::size_t places = 0;
    for (auto _ : state) {
        const SearchAnswer answer = searchFor(pattern);
        places = answer.places.size();
        benchmark::DoNotOptimize(places);
    }
    state.counters["places"] = double(places);
}

// The same first read (twice the window's limit) with the comparison the
// ODBC engines get, UPPER(Name) LIKE UPPER(?), which no index on Name serves:
// what the embedded file cost before it compared with LIKE alone.
void BM_FirstReadWithUpperLike(benchmark::State& state, const std::string& pattern)
{
    QSqlQuery query(library().store->database());
    query.prepare("SELECT SearchStrings.Name, MapStringsToBooks.Bookshelf, MapStringsToBooks.Book, "
                  "MapStringsToBooks.Page FROM SearchStrings INNER JOIN MapStringsToBooks "
                  "ON MapStringsToBooks.StringID = SearchStrings.Id "
                  "WHERE UPPER(SearchStrings.Name) LIKE UPPER(?) ESCAPE '\\' LIMIT 4001");
    std::size_t rows = 0;
    for (auto _ : state) {
        query.bindValue(0, QString::fromStdString(likePatternFor(pattern)));
        query.exec();
        rows = 0;
        while (query.next())
            ++rows;
        query.finish();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK_CAPTURE(BM_FirstReadWithUpperLike, beginning_pumpva, std::string("pumpva*"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstReadWithUpperLike, whole_word, std::string("pumpva12"))->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_SearchAsYouType, beginning_pum, std::string("pum*"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchAsYouType, beginning_pumpva, std::string("pumpva*"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchAsYouType, whole_word, std::string("pumpva12"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchAsYouType, wildcard_inside, std::string("pu?pva*"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchAsYouType, leading_wildcard, std::string("*lvese*"))->Unit(benchmark::kMillisecond);

} // namespace
