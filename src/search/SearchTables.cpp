/*
 * Reads and writes the rows of SearchStrings and MapStringsToBooks through prepared statements. A
 * row object holds one row's key and values and can add, delete, update or retrieve it; a manager
 * fills its list with a row object for each row of a select. All of them go through one helper
 * that binds the values in order and turns a failure into IDAAccessError. The queries belong to
 * the datastore, so a method finishes its query once it has what it needs, also before it throws
 * for a missing row.
 */
#include "search/SearchTables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <charconv>

namespace libraxis {

namespace {

// The statements of the two tables, as the data source receives them (with
// the reserved column names quoted where the engine needs it).
namespace StringsSql {
// The managers append their tail directly, hence the space at the end. They read the columns by
// index, so a change of order here must be made in their loops too.
const std::string select = " SELECT Id, Name, Count FROM SearchStrings ";
const std::string retrieve = "SELECT Name, Count FROM SearchStrings WHERE Id = ?";
const std::string add = "INSERT INTO SearchStrings ( Id, Name, Count ) values (  ?,  ?,  ? )";
const std::string del = "DELETE FROM SearchStrings WHERE Id = ?";
const std::string update = "UPDATE SearchStrings SET Name = ?, Count = ? WHERE Id = ?";
// The new Id is the first value and the old one the last: moving row 5 to Id 9 binds 9, name,
// count, 5.
const std::string updateKey = "UPDATE SearchStrings SET Id = ?, Name = ?, Count = ? WHERE Id = ?";
} // namespace StringsSql

namespace MapSql {
const std::string select = " SELECT StringID, Bookshelf, Book, Page, Offset, Length FROM MapStringsToBooks ";
const std::string retrieve = "SELECT Bookshelf, Book, Page, Offset, Length FROM MapStringsToBooks WHERE StringID = ?";
const std::string add = "INSERT INTO MapStringsToBooks ( StringID, Bookshelf, Book, Page, Offset, Length ) values (  ?,  ?,  ?,  ?,  ?,  ? )";
const std::string del = "DELETE FROM MapStringsToBooks WHERE StringID = ?";
const std::string update = "UPDATE MapStringsToBooks SET Bookshelf = ?, Book = ?, Page = ?, Offset = ?, Length = ? WHERE StringID = ?";
const std::string updateKey = "UPDATE MapStringsToBooks SET StringID = ?, Bookshelf = ?, Book = ?, Page = ?, Offset = ?, Length = ? WHERE StringID = ?";
const std::string countRows = "SELECT COUNT(*) FROM MapStringsToBooks WHERE StringID = ?";
} // namespace MapSql

// Text is kept byte for byte: one byte, one character in the database.
QVariant textValue(const std::string& text, bool null)
{
    // The null keeps its type, so the driver is given a null text rather than a value of no type.
    if (null)
        return QVariant(QMetaType::fromType<QString>());
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant numberValue(const LongAttribute& attribute)
{
    if (attribute.null)
        return QVariant(QMetaType::fromType<qlonglong>());
    return QVariant(static_cast<qlonglong>(attribute.value));
}

void readNumber(LongAttribute& attribute, const QVariant& value)
{
    // toLongLong() would turn a null into 0; testing first keeps "no value" apart from a real 0.
    if (value.isNull())
        attribute.setNull();
    else
        attribute.set(value.toLongLong());
}

// Runs a prepared statement with its values bound in order; the error, if
// any, becomes "Error occurred during <operation>." and the driver's text.
QSqlQuery& run(SearchstringsDatastore& store, const std::string& statement, const std::vector<QVariant>& values,
               const char* operation)
{
    try {
        QSqlQuery& query = store.prepared(statement);
        for (std::size_t i = 0; i < values.size(); ++i)
            query.bindValue(static_cast<int>(i), values[i]);
        // This throw is caught by the handler below, so a failed execution gets the same wording
        // as an IDAAccessError coming out of the store's own calls.
        if (!store.execute(query))
            throw IDAAccessError(query.lastError().text().toStdString(), 0, searchDatabaseErrorCode(query.lastError()));
        return query;
    } catch (const IDAAccessError& error) {
        // The number is set to 0 but the error code is carried over, so a locked or full database
        // can still be told from other failures. Errors of other types pass through unchanged.
        throw IDAAccessError(std::string("Error occurred during ") + operation + ". " + error.text(), 0, error.code());
    }
}

void checkRowsAffected(QSqlQuery& query, const char* operation)
{
    // The count is read before finish() ends the query. No row at all raises no error, so updating
    // or deleting a key that has no row passes quietly, as does the -1 Qt gives when the count is
    // unknown. The statement has already run by then: the error reports the extra rows, it does
    // not restore them.
    const int rows = query.numRowsAffected();
    query.finish();
    if (rows > 1)
        throw IDAAccessError(std::string("Multiple rows affected by ") + operation + ".");
}

void refuseReadOnly(bool readOnly, const char* operation, long number)
{
    if (readOnly)
        throw IDAAccessError(std::string(operation) + " cannot be used on a readonly object.", number);
}

// Resolved at each use rather than at construction: an object made without a store works on
// whatever default is set when its method runs.
SearchstringsDatastore& storeOrDefault(SearchstringsDatastore* store)
{
    if (store)
        return *store;
    if (SearchstringsDatastore* fallback = SearchstringsDatastore::defaultDatastore())
        return *fallback;
    throw IDAAccessError("No search database has been opened.");
}

std::string numberText(const LongAttribute& attribute)
{
    return attribute.null ? std::string("NULL") : std::to_string(attribute.value);
}

} // namespace

void LongAttribute::set(const std::string& text)
{
    long long parsed = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    // Reading stops at the first character that is no digit: " +42abc" gives 42, while an empty
    // text, "abc" or a number too large gives 0.
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    if (std::from_chars(begin, end, parsed).ec != std::errc())
        parsed = 0;
    set(parsed);
}

// ---------------------------------------------------------------- Searchstrings

Searchstrings::Searchstrings(SearchstringsDatastore* store) : store_(store) {}

Searchstrings::Searchstrings(const SearchstringsDataId& key, SearchstringsDatastore* store) : key_(key), store_(store) {}

SearchstringsDatastore& Searchstrings::datastore() const
{
    return storeOrDefault(store_);
}

// The limit counts bytes. A longer name is stored cut before the error is thrown, so a caller that
// catches IDAAttributeError can go on with the object as it is.
void Searchstrings::setName(const std::string& name)
{
    nameNull_ = false;
    if (name.size() <= NameLength) {
        name_ = name;
        return;
    }
    name_ = name.substr(0, NameLength);
    throw IDAAttributeError("Name Attribute was truncated.", 118);
}

void Searchstrings::setNameNull(bool isNull)
{
    // Clearing the flag does not bring back a text: after setNameNull(true), setNameNull(false)
    // leaves an empty name that is not null.
    nameNull_ = isNull;
    if (isNull)
        name_.clear();
}

void Searchstrings::add()
{
    refuseReadOnly(readOnly_, "add", 101);
    // The Id is inserted as the key holds it; no free number is looked for here.
    QSqlQuery& query = run(datastore(), StringsSql::add,
                           {numberValue(LongAttribute{key_.getId(), key_.isIdNull()}), textValue(name_, nameNull_),
                            numberValue(count_)},
                           "add");
    query.finish();
}

void Searchstrings::del()
{
    refuseReadOnly(readOnly_, "del", 105);
    // A null key is bound as NULL, and in SQL "Id = NULL" is true for no row, so such an object
    // deletes nothing.
    QSqlQuery& query = run(datastore(), StringsSql::del, {numberValue(LongAttribute{key_.getId(), key_.isIdNull()})}, "del");
    checkRowsAffected(query, "del");
}

void Searchstrings::update()
{
    refuseReadOnly(readOnly_, "update", 103);
    // Both columns are written, whichever was changed. An object that was given a key but not
    // retrieved first overwrites the row's name and count with its own.
    QSqlQuery& query = run(datastore(), StringsSql::update,
                           {textValue(name_, nameNull_), numberValue(count_),
                            numberValue(LongAttribute{key_.getId(), key_.isIdNull()})},
                           "update");
    checkRowsAffected(query, "update");
}

void Searchstrings::update(const SearchstringsDataId& newKey)
{
    refuseReadOnly(readOnly_, "update", 103);
    QSqlQuery& query = run(datastore(), StringsSql::updateKey,
                           {numberValue(LongAttribute{newKey.getId(), newKey.isIdNull()}), textValue(name_, nameNull_),
                            numberValue(count_), numberValue(LongAttribute{key_.getId(), key_.isIdNull()})},
                           "update");
    checkRowsAffected(query, "update");
    // The object takes the new key only after both steps above have passed; if either throws, it
    // still carries the old one.
    key_ = newKey;
}

void Searchstrings::retrieve()
{
    if (!retrievable_)
        throw IDAAccessError("This object cannot be retrieved.", 120);
    QSqlQuery& query = run(datastore(), StringsSql::retrieve, {numberValue(LongAttribute{key_.getId(), key_.isIdNull()})},
                           "retrieve");
    // The members are assigned only once a row is there, so a failed retrieve leaves the earlier
    // values in place.
    if (!query.next()) {
        query.finish();
        throw IDAAccessError("Error occurred during retrieve. No row has this key.");
    }
    const QVariant name = query.value(0);
    nameNull_ = name.isNull();
    // A longer name in the database is cut without an error here, unlike in setName().
    name_ = name.toString().toLatin1().toStdString().substr(0, NameLength);
    readNumber(count_, query.value(1));
    query.finish();
}

std::string Searchstrings::asString() const
{
    // A null count is written as "NULL", a null name as an empty field: Id 7, "word" and no count
    // give 7, word and NULL between tabs.
    return std::to_string(key_.getId()) + '\t' + name_ + '\t' + numberText(count_);
}

std::string Searchstrings::forDisplay() const
{
    return "Id: " + std::to_string(key_.getId()) + ", Name: \"" + name_ + "\", Count: " + numberText(count_);
}

SearchstringsManagerBase::SearchstringsManagerBase(SearchstringsDatastore* store) : store_(store) {}

void SearchstringsManagerBase::run(const std::string& tail, const std::vector<long long>& values, const char* operation)
{
    // Emptied before anything can fail, so after an error the list is empty rather than holding
    // the rows of an earlier call.
    items_.clear();
    // Resolved once, and each row is given this store's address. The rows thus stay with the store
    // they were read from even if the default changes, and it must outlive their use.
    SearchstringsDatastore& store = storeOrDefault(store_);
    std::vector<QVariant> bound;
    for (long long value : values)
        bound.emplace_back(static_cast<qlonglong>(value));
    // The qualified name is needed: inside this class a plain "run" finds the member, not the
    // helper.
    QSqlQuery& query = libraxis::run(store, StringsSql::select + tail, bound, operation);
    while (query.next()) {
        Searchstrings row(&store);
        row.dataId().setId(query.value(0).toLongLong());
        // The name is cut before it goes to setName(), which would otherwise throw on a long one
        // and end the loop with the query still open.
        const QVariant name = query.value(1);
        if (name.isNull())
            row.setNameNull();
        else
            row.setName(name.toString().toLatin1().toStdString().substr(0, Searchstrings::NameLength));
        if (query.value(2).isNull())
            row.setCountNull();
        else
            row.setCount(query.value(2).toLongLong());
        items_.push_back(std::move(row));
    }
    query.finish();
}

void SearchstringsManagerBase::select(const std::string& condition, const std::vector<long long>& values)
{
    // The condition becomes part of the SQL text as it stands, without the word WHERE. It needs
    // one "?" for each value, in the same order: "Id = ?" with {7}.
    run("WHERE " + condition, values, "select");
}

void SearchstringsManagerBase::refresh()
{
    // The empty tail reads the whole table into memory.
    run({}, {}, "refresh");
}

void SearchstringsManagerBase::refresh(const std::string& condition, const std::vector<long long>& values)
{
    // Here the condition is the complete tail with its own keyword, such as "WHERE Id > ?" or
    // "ORDER BY Id"; only select() puts WHERE in front.
    run(condition, values, "refresh");
}

// ---------------------------------------------------------------- MapTable

MapTable::MapTable(SearchstringsDatastore* store) : store_(store) {}

MapTable::MapTable(const MapTableDataId& key, SearchstringsDatastore* store) : key_(key), store_(store) {}

SearchstringsDatastore& MapTable::datastore() const
{
    return storeOrDefault(store_);
}

void MapTable::add()
{
    refuseReadOnly(readOnly_, "add", 101);
    // The values follow the column order of the statement, the string identifier first. A string
    // with three occurrences takes three rows with the same identifier.
    QSqlQuery& query = run(datastore(), MapSql::add,
                           {numberValue(LongAttribute{key_.getStringid(), key_.isStringidNull()}), numberValue(bookshelf_),
                            numberValue(book_), numberValue(page_), numberValue(offset_), numberValue(length_)},
                           "add");
    query.finish();
}

void MapTable::del()
{
    // The key is the string identifier alone: every occurrence of the string goes.
    refuseReadOnly(readOnly_, "del", 105);
    QSqlQuery& query = run(datastore(), MapSql::del, {numberValue(LongAttribute{key_.getStringid(), key_.isStringidNull()})},
                           "del");
    // The row count is not checked as it is for Searchstrings, because several rows may rightly go
    // at once.
    query.finish();
}

namespace {

// An update by string identifier would give every occurrence of the string
// the same values; it is refused before anything changes.
void refuseAmbiguousUpdate(SearchstringsDatastore& store, const MapTableDataId& key)
{
    QSqlQuery& query = run(store, MapSql::countRows, {numberValue(LongAttribute{key.getStringid(), key.isStringidNull()})},
                           "update");
    // No row or one row lets the update go on. The count is taken beforehand because the number of
    // affected rows is known only after the values have been overwritten.
    const long long rows = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    if (rows > 1)
        throw IDAAccessError("Multiple rows affected by update.");
}

} // namespace

void MapTable::update()
{
    refuseReadOnly(readOnly_, "update", 103);
    refuseAmbiguousUpdate(datastore(), key_);
    QSqlQuery& query = run(datastore(), MapSql::update,
                           {numberValue(bookshelf_), numberValue(book_), numberValue(page_), numberValue(offset_),
                            numberValue(length_), numberValue(LongAttribute{key_.getStringid(), key_.isStringidNull()})},
                           "update");
    // Counting and updating are separate statements; this still reports several rows if others
    // were added in between.
    checkRowsAffected(query, "update");
}

void MapTable::update(const MapTableDataId& newKey)
{
    refuseReadOnly(readOnly_, "update", 103);
    // Only the old identifier is counted; rows that already stand under the new one are not looked
    // at.
    refuseAmbiguousUpdate(datastore(), key_);
    QSqlQuery& query = run(datastore(), MapSql::updateKey,
                           {numberValue(LongAttribute{newKey.getStringid(), newKey.isStringidNull()}),
                            numberValue(bookshelf_), numberValue(book_), numberValue(page_), numberValue(offset_),
                            numberValue(length_), numberValue(LongAttribute{key_.getStringid(), key_.isStringidNull()})},
                           "update");
    checkRowsAffected(query, "update");
    // Set last, so an error above leaves the object on its old key.
    key_ = newKey;
}

void MapTable::retrieve()
{
    if (!retrievable_)
        throw IDAAccessError("This object cannot be retrieved.", 120);
    QSqlQuery& query = run(datastore(), MapSql::retrieve,
                           {numberValue(LongAttribute{key_.getStringid(), key_.isStringidNull()})}, "retrieve");
    // Only one row is read, even when the string has several occurrences. The statement has no
    // ORDER BY, so which one comes first is up to the engine; a manager's select gives them all.
    if (!query.next()) {
        query.finish();
        throw IDAAccessError("Error occurred during retrieve. No row has this key.");
    }
    // The indexes start at the bookshelf, since this statement does not select StringID; in the
    // manager's loop the same columns are one higher.
    readNumber(bookshelf_, query.value(0));
    readNumber(book_, query.value(1));
    readNumber(page_, query.value(2));
    readNumber(offset_, query.value(3));
    readNumber(length_, query.value(4));
    query.finish();
}

std::string MapTable::asString() const
{
    // Six fields between tabs, the string identifier first; a null number other than the key
    // appears as "NULL".
    return std::to_string(key_.getStringid()) + '\t' + numberText(bookshelf_) + '\t' + numberText(book_) + '\t' +
           numberText(page_) + '\t' + numberText(offset_) + '\t' + numberText(length_);
}

std::string MapTable::forDisplay() const
{
    return "String: " + std::to_string(key_.getStringid()) + ", Bookshelf: " + numberText(bookshelf_) +
           ", Book: " + numberText(book_) + ", Page: " + numberText(page_) + ", Offset: " + numberText(offset_) +
           ", Length: " + numberText(length_);
}

MapTableManagerBase::MapTableManagerBase(SearchstringsDatastore* store) : store_(store) {}

void MapTableManagerBase::run(const std::string& tail, const std::vector<long long>& values, const char* operation)
{
    // As in the other manager, the old rows go first and the store is resolved once for all the
    // new ones.
    items_.clear();
    SearchstringsDatastore& store = storeOrDefault(store_);
    std::vector<QVariant> bound;
    for (long long value : values)
        bound.emplace_back(static_cast<qlonglong>(value));
    QSqlQuery& query = libraxis::run(store, MapSql::select + tail, bound, operation);
    while (query.next()) {
        MapTable row(&store);
        row.key_.setStringid(query.value(0).toLongLong());
        // The members are filled directly through readNumber, so a NULL column stays null in the
        // row object.
        readNumber(row.bookshelf_, query.value(1));
        readNumber(row.book_, query.value(2));
        readNumber(row.page_, query.value(3));
        readNumber(row.offset_, query.value(4));
        readNumber(row.length_, query.value(5));
        items_.push_back(std::move(row));
    }
    query.finish();
}

void MapTableManagerBase::select(const std::string& condition, const std::vector<long long>& values)
{
    // For the occurrences of one string in one book the condition is "StringID = ? AND Book = ?",
    // with the two numbers in that order.
    run("WHERE " + condition, values, "select");
}

void MapTableManagerBase::refresh()
{
    run({}, {}, "refresh");
}

void MapTableManagerBase::refresh(const std::string& condition, const std::vector<long long>& values)
{
    // The tail brings its own keyword, so it can order the rows as well as restrict them.
    run(condition, values, "refresh");
}

} // namespace libraxis
