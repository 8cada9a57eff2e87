#pragma once
// A search database for one test on either engine: an embedded SQLite file
// in a temporary directory, or a schema of its own on the PostgreSQL test
// server (scripts/pg-test-server.sh) reached through ODBC. Tests run in
// parallel, so each PostgreSQL test gets a fresh schema, selected through
// libpq's session options, and drops it at the end.

#include "search/SearchDataSource.h"
#include "search/SearchstringsDatastore.h"
#include "support/TestSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace libraxis::test {

enum class SearchEngine { Embedded, PostgreSql };

std::string engineName(SearchEngine engine);

class SearchTestDatabase {
public:
    explicit SearchTestDatabase(SearchEngine engine);
    ~SearchTestDatabase();
    SearchTestDatabase(const SearchTestDatabase&) = delete;
    SearchTestDatabase& operator=(const SearchTestDatabase&) = delete;

    // Empty when the engine can be used; else why not (the test is skipped).
    const std::string& unavailable() const { return unavailable_; }
    SearchDataSource source() const { return source_; }
    const std::string& directory() const { return directoryPath_; }

private:
    bool runOnServer(const std::string& statement);

    TempDir directory_;
    std::string directoryPath_;
    SearchDataSource source_;
    std::string unavailable_;
    std::string schema_;
    std::optional<ScopedEnv> serverOptions_;
};

// A test run on each engine with a store connected to its own database. It is
// skipped where the engine cannot be used, and fails where the PostgreSQL test
// server was started (LIBRAXIS_TEST_ODBC_DSN is set) but cannot be reached.
// A fixture's own SetUp calls this one first and returns when the test ended.
class SearchDatabaseTest : public ::testing::TestWithParam<SearchEngine> {
protected:
    void SetUp() override;
    bool ended() const { return IsSkipped() || HasFatalFailure(); }

    std::unique_ptr<SearchTestDatabase> database;
    std::unique_ptr<SearchstringsDatastore> store; // destroyed before its database
};

} // namespace libraxis::test
