// The search tables under the load of a change file's search records: per
// record, the string is read and its count raised (or the string added), a
// place is added, and the change is committed, as the search commands do.
// Runs on the embedded SQLite file, and on PostgreSQL through ODBC when the
// test server's environment is set (eval "$(scripts/pg-test-server.sh start)").

#include "search/SearchTables.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

using namespace libraxis;

void addRecords(benchmark::State& state, const SearchDataSource& source)
{
    SearchstringsDatastore store(source);
    store.connect();
    store.executeSQL("DELETE FROM MapStringsToBooks");
    store.executeSQL("DELETE FROM SearchStrings");
    store.commit();
    long long record = 0;
    for (auto _ : state) {
        const long long id = record % 5000; // strings recur, as words do
        Searchstrings string(SearchstringsDataId(id), &store);
        try {
            string.retrieve();
            string.setCount(string.getCount() + 1);
            string.update();
        } catch (const IDAAccessError&) {
            string.setName("word" + std::to_string(id));
            string.setCount(1);
            string.add();
        }
        store.commit();
        MapTable place(MapTableDataId(id), &store);
        place.setBookshelf(1);
        place.setBook(record / 1000);
        place.setPage(record % 300);
        place.setOffset(record % 4000);
        place.setLength(6);
        place.add();
        store.commit();
        ++record;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SearchRecordsEmbedded(benchmark::State& state)
{
    QTemporaryDir dir;
    addRecords(state, SearchDataSource::embedded(dir.path().toStdString() + "/search.sqlite"));
}
BENCHMARK(BM_SearchRecordsEmbedded)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SearchRecordsPostgreSql(benchmark::State& state)
{
    const char* dsn = std::getenv("LIBRAXIS_TEST_ODBC_DSN");
    if (!dsn) {
        state.SkipWithError("no PostgreSQL test server (eval \"$(scripts/pg-test-server.sh start)\")");
        return;
    }
    addRecords(state, SearchDataSource::odbc(dsn));
}
BENCHMARK(BM_SearchRecordsPostgreSql)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
