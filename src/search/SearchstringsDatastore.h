#pragma once
// The connection to the search database. Each user builds one, connects,
// works, commits after each change and disconnects. The first one built
// becomes the default data store of the row classes while it lives.
//
// Statements are prepared once per connection and reused; every value is
// bound, never pasted into the statement text.

#include "search/DataAccessErrors.h"
#include "search/SearchDataSource.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <map>
#include <string>
#include <vector>

namespace libraxis {

class SearchstringsDatastore {
public:
    explicit SearchstringsDatastore(SearchDataSource source);
    ~SearchstringsDatastore();
    SearchstringsDatastore(const SearchstringsDatastore&) = delete;
    SearchstringsDatastore& operator=(const SearchstringsDatastore&) = delete;

    // Opens the data source and creates the two tables when they are missing.
    // Throws IDAConnectionError with the driver's text when that fails.
    void connect();
    void disconnect();
    bool isConnected() const;
    // Ends the present transaction and starts the next one.
    void commit();
    void rollback();

    // Runs a statement of the caller's own whose "?" parameters are bound to
    // the numbers given, in order. Throws IDAAccessError with the driver's text.
    void executeSQL(const std::string& statement, const std::vector<long long>& values = {});

    // The change IDs of the search commands whose rows the database holds,
    // in table AppliedSearchChanges. A command's rows and its ID are committed
    // together, so a change file run that was interrupted can tell which of
    // its search commands reached the database. IDs longer than
    // AppliedChangeIdLength are kept by their first characters.
    static constexpr std::size_t AppliedChangeIdLength = 128;
    // How long a statement on the embedded file waits for another program's lock.
    static constexpr int busyTimeoutMilliseconds = 30000;
    bool holdsAppliedChange(const std::string& changeID);
    void recordAppliedChange(const std::string& changeID);
    void forgetAppliedChange(const std::string& changeID);

    // A savepoint inside the present transaction, so that one record's
    // failure undoes that record only (on the embedded file; through ODBC the
    // driver undoes the failed statement).
    void setSavepoint();
    void releaseSavepoint();
    void rollbackToSavepoint();

    const SearchDataSource& source() const { return source_; }
    // A column name as this engine needs it written (PostgreSQL reserves "Offset").
    std::string column(const char* name) const;
    // The statement text with every reserved column name quoted for this engine.
    std::string adaptStatement(const std::string& statement) const;

    // A prepared query for the statement text, ready for binding; prepared once.
    QSqlQuery& prepared(const std::string& statement);
    // Runs a prepared statement. Where a failed statement would end the
    // whole transaction and no driver undoes it (PostgreSQL through ODBC
    // with the driver's own savepoints turned off), the statement runs under
    // a savepoint of its own, so that a failure undoes that statement alone,
    // as on the embedded file.
    bool execute(QSqlQuery& query);
    // The text of the statement last asked for, as the engine received it.
    const std::string& lastStatement() const { return lastStatement_; }
    QSqlDatabase database() const;

    static SearchstringsDatastore* defaultDatastore();

private:
    void createMissingTables();
    void beginTransaction();

    SearchDataSource source_;
    QString connectionName_;
    bool quoteOffset_ = false;
    // Whether each record's work is undone by a savepoint of ours (the
    // embedded file, PostgreSQL with its driver's own savepoints turned off).
    bool ownSavepoints_ = false;
    bool guardStatements_ = false; // see execute()
    // A statement of the guard, run as it is (not prepared, not guarded).
    void runPlain(const char* statement);
    void runBound(QSqlQuery& query, const QString& value, const char* operation);
    std::map<std::string, QSqlQuery> statements_;
    std::string lastStatement_;
};

} // namespace libraxis
