#pragma once
// The two tables of the search database and their data access classes:
//   SearchStrings      (Id, Name, Count)         rows: Searchstrings, key SearchstringsDataId
//   MapStringsToBooks  (StringID, Bookshelf, Book, Page, Offset, Length)
//                                                 rows: MapTable, key MapTableDataId
// A row object holds its key, its attributes (each with a null flag) and the
// data store it works on: the one given when it was built, else the default.
// A manager holds the rows of a selection.
//
// Conditions of a selection are SQL text over the table's qualified column
// names with "?" for every value, for example "SearchStrings.Id = ?" with the
// number bound separately.

#include "search/DataAccessErrors.h"
#include "search/SearchstringsDatastore.h"

#include <string>
#include <vector>

namespace libraxis {

// A long-integer attribute with its null flag.
struct LongAttribute {
    long long value = 0;
    bool null = true;
    void set(long long v) { value = v; null = false; }
    // Text as a number; text that is not one sets 0, as the column buffer would.
    void set(const std::string& text);
    void setNull(bool isNull = true) { null = isNull; if (isNull) value = 0; }
};

class SearchstringsDataId {
public:
    SearchstringsDataId() = default;
    explicit SearchstringsDataId(long long id) { id_.set(id); }
    void setId(long long id) { id_.set(id); }
    void setId(const std::string& text) { id_.set(text); }
    void setIdNull(bool isNull = true) { id_.setNull(isNull); }
    long long getId() const { return id_.value; }
    bool isIdNull() const { return id_.null; }
    bool operator==(const SearchstringsDataId& other) const { return id_.null == other.id_.null && id_.value == other.id_.value; }

private:
    LongAttribute id_;
};

class Searchstrings {
public:
    static constexpr std::size_t NameLength = 50;

    explicit Searchstrings(SearchstringsDatastore* store = nullptr);
    explicit Searchstrings(const SearchstringsDataId& key, SearchstringsDatastore* store = nullptr);

    const SearchstringsDataId& dataId() const { return key_; }
    SearchstringsDataId& dataId() { return key_; }
    void setDataId(const SearchstringsDataId& key) { key_ = key; }

    // Stores at most NameLength characters; a longer text is stored cut and
    // then raises IDAAttributeError "Name Attribute was truncated." (118).
    void setName(const std::string& name);
    void setNameNull(bool isNull = true);
    const std::string& getName() const { return name_; }
    bool isNameNull() const { return nameNull_; }

    void setCount(long long count) { count_.set(count); }
    void setCount(const std::string& text) { count_.set(text); }
    void setCountNull(bool isNull = true) { count_.setNull(isNull); }
    long long getCount() const { return count_.value; }
    bool isCountNull() const { return count_.null; }

    void add();
    void del();
    void update();
    void update(const SearchstringsDataId& newKey);
    void retrieve();

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    void setRetrievable(bool retrievable) { retrievable_ = retrievable; }

    std::string asString() const;
    std::string forDisplay() const;
    bool operator==(const Searchstrings& other) const { return key_ == other.key_; }

    SearchstringsDatastore& datastore() const;

private:
    SearchstringsDataId key_;
    std::string name_;
    bool nameNull_ = true;
    LongAttribute count_;
    SearchstringsDatastore* store_;
    bool readOnly_ = false;
    bool retrievable_ = true;
};

class SearchstringsManagerBase {
public:
    explicit SearchstringsManagerBase(SearchstringsDatastore* store = nullptr);
    // Empties the collection and selects the rows matching "WHERE " + condition.
    void select(const std::string& condition, const std::vector<long long>& values = {});
    // Empties the collection and selects every row.
    void refresh();
    // Empties the collection and selects with the condition appended unchanged.
    void refresh(const std::string& condition, const std::vector<long long>& values = {});

    const std::vector<Searchstrings>& items() const { return items_; }
    std::size_t count() const { return items_.size(); }
    void removeAll() { items_.clear(); }

private:
    void run(const std::string& tail, const std::vector<long long>& values, const char* operation);

    SearchstringsDatastore* store_;
    std::vector<Searchstrings> items_;
};

class MapTableDataId {
public:
    MapTableDataId() = default;
    explicit MapTableDataId(long long stringId) { stringId_.set(stringId); }
    void setStringid(long long id) { stringId_.set(id); }
    void setStringid(const std::string& text) { stringId_.set(text); }
    void setStringidNull(bool isNull = true) { stringId_.setNull(isNull); }
    long long getStringid() const { return stringId_.value; }
    bool isStringidNull() const { return stringId_.null; }
    bool operator==(const MapTableDataId& other) const { return stringId_.null == other.stringId_.null && stringId_.value == other.stringId_.value; }

private:
    LongAttribute stringId_;
};

// One occurrence of a string: the key is the string identifier alone, so
// del() removes every occurrence of the string.
class MapTable {
public:
    explicit MapTable(SearchstringsDatastore* store = nullptr);
    explicit MapTable(const MapTableDataId& key, SearchstringsDatastore* store = nullptr);

    const MapTableDataId& dataId() const { return key_; }
    MapTableDataId& dataId() { return key_; }
    void setDataId(const MapTableDataId& key) { key_ = key; }

    void setBookshelf(long long v) { bookshelf_.set(v); }
    void setBookshelf(const std::string& t) { bookshelf_.set(t); }
    void setBookshelfNull(bool n = true) { bookshelf_.setNull(n); }
    long long getBookshelf() const { return bookshelf_.value; }
    void setBook(long long v) { book_.set(v); }
    void setBook(const std::string& t) { book_.set(t); }
    void setBookNull(bool n = true) { book_.setNull(n); }
    long long getBook() const { return book_.value; }
    void setPage(long long v) { page_.set(v); }
    void setPage(const std::string& t) { page_.set(t); }
    void setPageNull(bool n = true) { page_.setNull(n); }
    long long getPage() const { return page_.value; }
    void setOffset(long long v) { offset_.set(v); }
    void setOffset(const std::string& t) { offset_.set(t); }
    void setOffsetNull(bool n = true) { offset_.setNull(n); }
    long long getOffset() const { return offset_.value; }
    void setLength(long long v) { length_.set(v); }
    void setLength(const std::string& t) { length_.set(t); }
    void setLengthNull(bool n = true) { length_.setNull(n); }
    long long getLength() const { return length_.value; }

    void add();
    void del();
    void update();
    void update(const MapTableDataId& newKey);
    void retrieve();

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    void setRetrievable(bool retrievable) { retrievable_ = retrievable; }

    std::string asString() const;
    std::string forDisplay() const;
    bool operator==(const MapTable& other) const { return key_ == other.key_; }

    SearchstringsDatastore& datastore() const;

private:
    friend class MapTableManagerBase;
    MapTableDataId key_;
    LongAttribute bookshelf_, book_, page_, offset_, length_;
    SearchstringsDatastore* store_;
    bool readOnly_ = false;
    bool retrievable_ = true;
};

class MapTableManagerBase {
public:
    explicit MapTableManagerBase(SearchstringsDatastore* store = nullptr);
    void select(const std::string& condition, const std::vector<long long>& values = {});
    void refresh();
    void refresh(const std::string& condition, const std::vector<long long>& values = {});

    const std::vector<MapTable>& items() const { return items_; }
    std::size_t count() const { return items_.size(); }
    void removeAll() { items_.clear(); }

private:
    void run(const std::string& tail, const std::vector<long long>& values, const char* operation);

    SearchstringsDatastore* store_;
    std::vector<MapTable> items_;
};

} // namespace libraxis
