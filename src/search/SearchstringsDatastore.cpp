#include "search/SearchstringsDatastore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <regex>

namespace libraxis {

namespace {

SearchstringsDatastore* defaultStore = nullptr;
std::atomic<int> connectionCounter{0};

std::string errorText(const QSqlError& error)
{
    return error.text().toStdString();
}

} // namespace

ErrorCodes IDAException::code() const
{
    if (code_ != NoError)
        return code_;
    return dynamic_cast<const IDAConnectionError*>(this) ? SearchDatabaseOpenError : SearchDatabaseError;
}

ErrorCodes searchDatabaseErrorCode(const QSqlError& error)
{
    const QString native = error.nativeErrorCode();
    bool numeric = false;
    const int sqliteCode = native.toInt(&numeric) & 0xff; // the primary code of an extended one
    if (numeric && (sqliteCode == 5 || sqliteCode == 6)) // SQLITE_BUSY, SQLITE_LOCKED
        return SearchDatabaseBusy;
    if (numeric && sqliteCode == 13) // SQLITE_FULL
        return SearchDatabaseFull;
    // Through ODBC the driver gives the server's SQLSTATE.
    if (native == QLatin1String("53100"))
        return SearchDatabaseFull;
    if (native == QLatin1String("55P03") || native == QLatin1String("40P01"))
        return SearchDatabaseBusy;
    return error.type() == QSqlError::ConnectionError ? SearchDatabaseOpenError : SearchDatabaseError;
}

std::string errorLine(const IDAException& error)
{
    const ErrorCodes code = error.code();
    return "error " + std::to_string(code) + ": " + ErrorAsString(code) + " (" + error.text() + ")";
}

namespace {

// Asked of the table itself: a driver's table list may span every schema of
// the database, while statements only see the connection's own.
bool hasTable(const QSqlDatabase& db, const char* name)
{
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0").arg(QLatin1String(name)));
}

} // namespace

SearchstringsDatastore::SearchstringsDatastore(SearchDataSource source)
    : source_(std::move(source)),
      connectionName_(QStringLiteral("libraxis-search-%1").arg(connectionCounter.fetch_add(1)))
{
    if (!defaultStore)
        defaultStore = this;
}

SearchstringsDatastore::~SearchstringsDatastore()
{
    disconnect();
    if (defaultStore == this)
        defaultStore = nullptr;
}

SearchstringsDatastore* SearchstringsDatastore::defaultDatastore()
{
    return defaultStore;
}

QSqlDatabase SearchstringsDatastore::database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

bool SearchstringsDatastore::isConnected() const
{
    return QSqlDatabase::contains(connectionName_) && database().isOpen();
}

void SearchstringsDatastore::connect()
{
    if (isConnected())
        return;
    const bool odbc = source_.kind == SearchDataSource::Kind::Odbc;
    const QString driver = odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw IDAConnectionError("The database driver " + driver.toStdString() + " is not installed; the " +
                                 source_.describe() + " cannot be opened.");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName_);
        if (odbc) {
            db.setDatabaseName(QString::fromStdString(source_.odbcName));
        } else {
            const QFileInfo file(QString::fromStdString(source_.databaseFile));
            QDir().mkpath(file.absolutePath());
            db.setDatabaseName(file.absoluteFilePath());
            // Another program may hold the file for a moment (a search window,
            // a second desktop, a writer's commit): wait for it up to this long.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMilliseconds));
        }
        if (!db.open()) {
            const std::string reason = errorText(db.lastError());
            const ErrorCodes code = searchDatabaseErrorCode(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            throw IDAConnectionError("The " + source_.describe() + " cannot be opened: " + reason, 0,
                                     code == SearchDatabaseError ? SearchDatabaseOpenError : code);
        }
        quoteOffset_ = db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
        ownSavepoints_ = !odbc;
        guardStatements_ = false;
        if (odbc && db.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
            // PostgreSQL's driver undoes a failed statement by rolling back to
            // a savepoint of its own, which leaves the record's earlier rows
            // and breaks savepoints of ours. Told to do nothing on errors
            // (its "level of rollback on errors" 0), it leaves that to the
            // savepoint of each record, as on the embedded file. Other
            // drivers keep their own way.
            db.close();
            db.setDatabaseName(QString::fromStdString(source_.odbcName) + QStringLiteral(";Protocol=7.4-0"));
            if (db.open()) {
                ownSavepoints_ = true;
                guardStatements_ = true;
            } else {
                db.setDatabaseName(QString::fromStdString(source_.odbcName));
                if (!db.open())
                    throw IDAConnectionError("The " + source_.describe() + " cannot be opened: " +
                                                 errorText(db.lastError()),
                                             0, SearchDatabaseOpenError);
            }
        }
        if (!odbc) {
            // A rollback journal, synced at every commit: the write-ahead log
            // keeps its index in a shared-memory file that SQLite maps, and
            // when the disk is full a write into that mapping kills the process
            // with SIGBUS; it needs shared memory between the processes, which
            // a network file system does not give; and with synchronous=NORMAL
            // its last commits are not on disk when the identity file records
            // them. With the rollback journal a full disk is an SQLITE_FULL
            // error, a commit is durable when it returns, and the file works
            // over NFS. Readers wait (the busy timeout) only while a writer
            // commits. A file made in WAL mode is turned back on its first
            // connection without another one.
            QSqlQuery pragma(db);
            pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        }
    }
    try {
        createMissingTables();
        beginTransaction();
    } catch (...) {
        disconnect();
        throw;
    }
}

void SearchstringsDatastore::createMissingTables()
{
    QSqlDatabase db = database();
    const std::string offset = column("Offset");
    std::vector<std::string> statements;
    if (!hasTable(db, "SearchStrings")) {
        statements.push_back("CREATE TABLE SearchStrings (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(50), Count INTEGER)");
    }
    if (!hasTable(db, "MapStringsToBooks")) {
        statements.push_back("CREATE TABLE MapStringsToBooks (StringID INTEGER NOT NULL, Bookshelf INTEGER, Book INTEGER, "
                             "Page INTEGER, " + offset + " INTEGER, Length INTEGER)");
        statements.push_back("CREATE INDEX MapStringsToBooksByString ON MapStringsToBooks (StringID)");
        statements.push_back("CREATE INDEX MapStringsToBooksByBook ON MapStringsToBooks (Bookshelf, Book)");
    }
    if (!hasTable(db, "AppliedSearchChanges")) {
        statements.push_back("CREATE TABLE AppliedSearchChanges (ChangeID VARCHAR(" +
                             std::to_string(AppliedChangeIdLength) + ") NOT NULL PRIMARY KEY)");
    }
    for (const std::string& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromStdString(statement)))
            throw IDAConnectionError("The search tables cannot be created in the " + source_.describe() + ": " +
                                         errorText(query.lastError()),
                                     0, searchDatabaseErrorCode(query.lastError()));
    }
    // The search window asks for strings by their beginning while the user
    // types: on the embedded file an index of the names without regard to
    // case answers that (LIKE compares so there). Made on files created before
    // it too; a file that cannot take it is searched without it.
    if (source_.kind == SearchDataSource::Kind::Embedded) {
        QSqlQuery query(db);
        (void)query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS SearchStringsByName ON SearchStrings (Name COLLATE NOCASE)"));
    }
}

void SearchstringsDatastore::beginTransaction()
{
    QSqlDatabase db = database();
    if (db.driver()->hasFeature(QSqlDriver::Transactions) && !db.transaction())
        throw IDAConnectionError("The " + source_.describe() + " refused to start a transaction: " +
                                     errorText(db.lastError()),
                                 0, searchDatabaseErrorCode(db.lastError()));
}

void SearchstringsDatastore::commit()
{
    if (!isConnected())
        throw IDAAccessError("The search database is not connected.");
    QSqlDatabase db = database();
    if (db.driver()->hasFeature(QSqlDriver::Transactions)) {
        if (!db.commit())
            throw IDAAccessError("Error occurred during commit of the " + source_.describe() + ". " +
                                     errorText(db.lastError()),
                                 0, searchDatabaseErrorCode(db.lastError()));
        beginTransaction();
    }
}

void SearchstringsDatastore::rollback()
{
    if (!isConnected())
        return;
    QSqlDatabase db = database();
    if (db.driver()->hasFeature(QSqlDriver::Transactions)) {
        db.rollback();
        beginTransaction();
    }
}

namespace {

QString appliedChangeKey(const std::string& changeID)
{
    return QString::fromStdString(changeID.substr(0, SearchstringsDatastore::AppliedChangeIdLength));
}

} // namespace

void SearchstringsDatastore::runBound(QSqlQuery& query, const QString& value, const char* operation)
{
    query.bindValue(0, value);
    if (!execute(query))
        throw IDAAccessError(std::string("Error occurred during ") + operation + ". " + errorText(query.lastError()), 0,
                             searchDatabaseErrorCode(query.lastError()));
}

void SearchstringsDatastore::runPlain(const char* statement)
{
    QSqlQuery query(database());
    query.exec(QString::fromLatin1(statement));
}

bool SearchstringsDatastore::execute(QSqlQuery& query)
{
    if (!guardStatements_)
        return query.exec();
    runPlain("SAVEPOINT lxs_statement");
    if (query.exec()) {
        runPlain("RELEASE SAVEPOINT lxs_statement");
        return true;
    }
    runPlain("ROLLBACK TO SAVEPOINT lxs_statement");
    return false;
}

bool SearchstringsDatastore::holdsAppliedChange(const std::string& changeID)
{
    QSqlQuery& query = prepared("SELECT ChangeID FROM AppliedSearchChanges WHERE ChangeID = ?");
    runBound(query, appliedChangeKey(changeID), "select");
    const bool found = query.next();
    query.finish();
    return found;
}

void SearchstringsDatastore::recordAppliedChange(const std::string& changeID)
{
    if (holdsAppliedChange(changeID))
        return;
    runBound(prepared("INSERT INTO AppliedSearchChanges (ChangeID) VALUES (?)"), appliedChangeKey(changeID), "add");
}

void SearchstringsDatastore::forgetAppliedChange(const std::string& changeID)
{
    runBound(prepared("DELETE FROM AppliedSearchChanges WHERE ChangeID = ?"), appliedChangeKey(changeID), "delete");
}

// A record's rows go in under a savepoint, so that a record that fails
// leaves none of them. Through ODBC only where the driver's own savepoints
// are turned off (PostgreSQL, see connect): rolled back under a driver that
// keeps its own, ours would break its bookkeeping, and there a failed
// statement is undone by the driver alone.
void SearchstringsDatastore::setSavepoint()
{
    if (ownSavepoints_)
        executeSQL("SAVEPOINT lxs_record");
}

void SearchstringsDatastore::releaseSavepoint()
{
    if (ownSavepoints_)
        executeSQL("RELEASE SAVEPOINT lxs_record");
}

void SearchstringsDatastore::rollbackToSavepoint()
{
    if (ownSavepoints_)
        executeSQL("ROLLBACK TO SAVEPOINT lxs_record");
}

void SearchstringsDatastore::disconnect()
{
    statements_.clear();
    if (!QSqlDatabase::contains(connectionName_))
        return;
    {
        QSqlDatabase db = database();
        if (db.isOpen()) {
            // Work that was not committed is given up, as a closed connection would.
            if (db.driver()->hasFeature(QSqlDriver::Transactions))
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

std::string SearchstringsDatastore::column(const char* name) const
{
    if (quoteOffset_ && std::string_view(name) == "Offset")
        return "\"Offset\"";
    return name;
}

std::string SearchstringsDatastore::adaptStatement(const std::string& statement) const
{
    if (!quoteOffset_)
        return statement;
    static const std::regex offsetWord("\\bOffset\\b");
    return std::regex_replace(statement, offsetWord, "\"Offset\"");
}

QSqlQuery& SearchstringsDatastore::prepared(const std::string& statement)
{
    if (!isConnected())
        throw IDAAccessError("The search database is not connected.");
    auto found = statements_.find(statement);
    if (found != statements_.end()) {
        lastStatement_ = found->second.lastQuery().toStdString();
        return found->second;
    }
    lastStatement_ = adaptStatement(statement);
    QSqlQuery query(database());
    if (!query.prepare(QString::fromStdString(lastStatement_)))
        throw IDAAccessError(source_.describe() + ": " + errorText(query.lastError()), 0,
                             searchDatabaseErrorCode(query.lastError()));
    return statements_.emplace(statement, std::move(query)).first->second;
}

void SearchstringsDatastore::executeSQL(const std::string& statement, const std::vector<long long>& values)
{
    QSqlQuery& query = prepared(statement);
    for (std::size_t i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), QVariant(static_cast<qlonglong>(values[i])));
    // The record's own savepoint statements run as they are.
    const bool savepoint = statement.find("SAVEPOINT") != std::string::npos;
    if (!(savepoint ? query.exec() : execute(query)))
        throw IDAAccessError(source_.describe() + ": " + errorText(query.lastError()), 0,
                             searchDatabaseErrorCode(query.lastError()));
    query.finish();
}

} // namespace libraxis
