/*
 * Creates the database a search test runs against and removes it afterwards. The constructor
 * either fills in a data source or leaves a reason in unavailable_, and the fixture's SetUp turns
 * that reason into a skip or a failure before it creates and connects a store. Schemas are created
 * and dropped over a named Qt connection that lasts for one statement.
 */
#include "support/SearchTestDatabase.h"

#include "search/SearchDataSource.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdlib>
#include <unistd.h>

namespace libraxis::test {

namespace {

const QString adminConnection = QStringLiteral("search-test-admin");

// An unset variable reads as an empty string, because a std::string must not be built from a null
// pointer.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string engineName(SearchEngine engine)
{
    return engine == SearchEngine::Embedded ? "Embedded" : "PostgreSql";
}

SearchTestDatabase::SearchTestDatabase(SearchEngine engine) : directoryPath_(directory_.path())
{
    if (engine == SearchEngine::Embedded) {
        source_ = SearchDataSource::embedded(directoryPath_ + "/data/search.sqlite");
        return;
    }
    const std::string dsn = environment("LIBRAXIS_TEST_ODBC_DSN");
    const std::string baseIni = environment("ODBCINI");
    if (dsn.empty() || baseIni.empty()) {
        unavailable_ = "no PostgreSQL test server (scripts/test.sh starts one with scripts/pg-test-server.sh)";
        return;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        unavailable_ = "the Qt ODBC driver is not installed";
        return;
    }
    // The process id keeps test programs running side by side apart, and the counter keeps
    // databases within one program apart: process 812 makes libraxis_test_812_1, then
    // libraxis_test_812_2.
    static int counter = 0;
    schema_ = "libraxis_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    if (!runOnServer("CREATE SCHEMA " + schema_)) {
        // An empty schema_ tells the destructor that there is nothing to drop. The reason is
        // already in unavailable_.
        schema_.clear();
        return;
    }
    // libpq, below the ODBC driver, takes session settings from PGOPTIONS.
    serverOptions_.emplace("PGOPTIONS", "-c search_path=" + schema_);
    source_ = SearchDataSource::odbc(dsn);
}

SearchTestDatabase::~SearchTestDatabase()
{
    // PGOPTIONS goes back to its old value first, so the connection that drops the schema does not
    // start with that schema as its search path.
    serverOptions_.reset();
    if (!schema_.empty())
        runOnServer("DROP SCHEMA " + schema_ + " CASCADE");
}

bool SearchTestDatabase::runOnServer(const std::string& statement)
{
    bool done = false;
    {
        // The inner block ends the life of db and query before removeDatabase, since Qt wants no
        // object left that uses a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), adminConnection);
        db.setDatabaseName(QString::fromStdString(environment("LIBRAXIS_TEST_ODBC_DSN")));
        if (!db.open()) {
            unavailable_ = "the PostgreSQL test server cannot be reached: " + db.lastError().text().toStdString();
        } else {
            QSqlQuery query(db);
            done = query.exec(QString::fromStdString(statement));
            if (!done)
                unavailable_ = statement + ": " + query.lastError().text().toStdString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(adminConnection);
    return done;
}

void SearchDatabaseTest::SetUp()
{
    database = std::make_unique<SearchTestDatabase>(GetParam());
    if (!database->unavailable().empty()) {
        // Both macros return from SetUp, so store stays null on either path.
        if (GetParam() == SearchEngine::PostgreSql && std::getenv("LIBRAXIS_TEST_ODBC_DSN"))
            FAIL() << database->unavailable();
        GTEST_SKIP() << database->unavailable();
    }
    store = std::make_unique<SearchstringsDatastore>(database->source());
    store->connect();
}

} // namespace libraxis::test
