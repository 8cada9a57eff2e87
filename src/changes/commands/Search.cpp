// The search commands: each one's line, description and effect. They keep
// the search database's strings, and the places where they occur in the
// books, in step with the library, from a data file each (its lines in
// changes/SearchDataFile). Every value goes to the database bound to a "?"
// of its statement.

#include "changes/commands/Search.h"

#include "common/TextId.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "changes/ProcessorSupport.h"
#include "changes/SearchDataFile.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "search/SearchTables.h"
#include "search/SearchstringsDatastore.h"
#include "text/LineReader.h"

#include <exception>
#include <functional>
#include <type_traits>

namespace libraxis {
namespace {

template <typename Visitor, typename Self>
void searchFileLine(Visitor& v, Self& self)
{
    changeAndRequired(v, self);
    v.text(self.dataFilePath);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLineLeftToReader();
}

std::string tooLong(const std::string& name)
{
    return quotedMessage("Search string ", name, " is too long");
}

// Lowers the string's count by one, or deletes its row when the count is below 2.
void releaseString(SearchstringsDatastore& store, long long id)
{
    Searchstrings row(SearchstringsDataId(id), &store);
    row.retrieve();
    if (row.isCountNull() || row.getCount() < 2) {
        row.del();
    } else {
        row.setCount(row.getCount() - 1);
        row.update();
    }
}

// One record's work; an access error undoes that record only. The command's
// records are committed together, with its change ID, at its end.
template <typename Work>
void eachRecord(SearchstringsDatastore& store, Work work)
{
    store.setSavepoint();
    try {
        work();
        store.releaseSavepoint();
    } catch (const IDAAccessError&) {
        store.rollbackToSavepoint();
    }
}

// What one line of each command's data file does. A line that does not
// parse is passed over; `result` becomes 0 when a line is refused. False
// ends the command at once, with `message`.
struct SearchLine {
    SearchstringsDatastore& store;
    std::string_view text;
    const BookshelfRecord* shelf; // Search Add Entry's
    std::string& message;
    int& result;
};

bool applySearchLine(const SearchAddStringsCmd&, SearchLine line)
{
    SearchstringsDatastore& store = line.store;
    SearchStringRecord record;
    if (!parseSearchStringLine(line.text, record))
        return true;
    if (record.name.size() > Searchstrings::NameLength) {
        line.message = tooLong(record.name);
        line.result = 0;
        return true;
    }
    eachRecord(store, [&] {
        Searchstrings row(SearchstringsDataId(record.id), &store);
        row.setName(record.name);
        row.setCount(0);
        row.add();
    });
    return true;
}

bool applySearchLine(const SearchAddEntryCmd& cmd, SearchLine line)
{
    SearchstringsDatastore& store = line.store;
    SearchEntryRecord record;
    if (!parseSearchEntryLine(line.text, record))
        return true;
    if (record.name.size() > Searchstrings::NameLength) {
        line.message = tooLong(record.name);
        line.result = 0;
    } else {
        try {
            eachRecord(store, [&] {
                Searchstrings row(SearchstringsDataId(record.id), &store);
                bool known = true;
                try {
                    row.retrieve();
                } catch (const IDAAccessError&) {
                    known = false;
                }
                if (known) {
                    row.setCount(row.isCountNull() ? 1 : row.getCount() + 1);
                    row.update();
                } else {
                    row.setName(record.name);
                    row.setCount(1);
                    row.add();
                }
            });
        } catch (...) {
            // Access errors stay with their record; anything else while the
            // string goes in ends the command.
            line.message = "Unknown Exception error";
            return false;
        }
    }
    eachRecord(store, [&] {
        MapTable occurrence(MapTableDataId(record.id), &store);
        occurrence.setBookshelf(static_cast<long long>(line.shelf->bookshelfNumber));
        occurrence.setBook(cmd.bookEntryNumber);
        occurrence.setPage(record.page);
        occurrence.setOffset(record.offset);
        occurrence.setLength(record.length);
        occurrence.add();
    });
    return true;
}

bool applySearchLine(const SearchAddKeysCmd&, SearchLine line)
{
    SearchstringsDatastore& store = line.store;
    SearchKeyRecord record;
    if (!parseSearchKeyLine(line.text, record))
        return true;
    eachRecord(store, [&] {
        SearchstringsManagerBase strings(&store);
        strings.select("SearchStrings.Id = ?", {record.id});
        for (Searchstrings row : strings.items()) {
            MapTable occurrence(MapTableDataId(record.id), &store);
            occurrence.setBookshelf(record.bookshelf);
            occurrence.setBook(record.book);
            occurrence.setPage(0);
            occurrence.setOffset(0);
            occurrence.setLength(0);
            occurrence.add();
            row.setCount(row.isCountNull() ? 1 : row.getCount() + 1);
            row.update();
        }
    });
    return true;
}

bool applySearchLine(const SearchDeleteStringsCmd&, SearchLine line)
{
    SearchstringsDatastore& store = line.store;
    long long id = 0;
    if (parseSearchIdLine(line.text, id))
        eachRecord(store, [&] { releaseString(store, id); });
    return true;
}

bool applySearchLine(const SearchDeleteKeysCmd&, SearchLine line)
{
    SearchstringsDatastore& store = line.store;
    SearchKeyRecord record;
    if (!parseSearchDeletedKeyLine(line.text, record))
        return true;
    if (!record.wholeBook) {
        eachRecord(store, [&] {
            store.executeSQL("DELETE FROM MapStringsToBooks WHERE (StringID = ?) AND (Bookshelf = ?) AND "
                             "(Book = ?)",
                             {record.id, record.bookshelf, record.book});
            releaseString(store, record.id);
        });
        return true;
    }
    eachRecord(store, [&] {
        MapTableManagerBase occurrences(&store);
        occurrences.select("(MapStringsToBooks.Bookshelf = ?) AND (MapStringsToBooks.Book = ?)",
                           {record.bookshelf, record.book});
        for (const MapTable& occurrence : occurrences.items()) {
            try {
                releaseString(store, occurrence.dataId().getStringid());
            } catch (const IDAAccessError&) {
                // a string already gone leaves the others to release
            }
        }
        store.executeSQL("DELETE FROM MapStringsToBooks WHERE (MapStringsToBooks.Bookshelf = ?) AND "
                         "(MapStringsToBooks.Book = ?);",
                         {record.bookshelf, record.book});
    });
    return true;
}

} // namespace

// Every search command: its data file, line by line, in one transaction with
// its change ID, which a run carried on after an interruption finds there.
template <typename Command>
CommandResult CommandProcessor::applySearchData(const Command& cmd)
{
    // Search Add Entry alone names a bookshelf: the places it adds are in it.
    constexpr bool addEntry = std::is_same_v<Command, SearchAddEntryCmd>;
    std::string message;
    const std::string path = context_.paths.replaceMacros(cmd.dataFilePath);
    const std::string native = containedPath(path, message);
    if (native.empty())
        return failed(message);
    std::string text;
    if (!exists(native) || platform::readWholeFile(native, text, fileSizeLimit::searchData) != 0)
        return failed(formatMessage(TextId::FileNotFoundError, path));
    const BookshelfRecord* shelf = nullptr;
    if (addEntry) {
        shelf = context_.library.findBookshelf(cmd.bookshelf);
        if (!shelf)
            return failed("Bookshelf " + cmd.bookshelf + " not found");
    }

    int result = 1;
    try {
        SearchstringsDatastore store(context_.searchDataSource());
        store.connect();
        if (!cmd.changeID.empty() && store.holdsAppliedChange(cmd.changeID)) {
            // Its rows went in before the run that made them was interrupted.
            return succeeded(cmd.display());
        }
        for (const std::string_view line : splitLines(text).lines)
            if (!applySearchLine(cmd, SearchLine{store, line, shelf, message, result}))
                return failed(message);
        if (result && !cmd.changeID.empty())
            store.recordAppliedChange(cmd.changeID);
        store.commit();
        store.disconnect();
    } catch (const IDAException& error) {
        return failed(std::string("Unexpected error: ") + (addEntry ? "Exception Name=" : "Exception Name: ") +
                      error.name() + " Message:" + error.text());
    } catch (...) {
        return failed("Unexpected error - Unknown exception");
    }
    return outcome(result, message);
}

void CommandProcessor::forgetAppliedSearchChange(const std::string& changeID)
{
    if (changeID.empty())
        return;
    const SearchDataSource source = context_.searchDataSource();
    if (source.kind == SearchDataSource::Kind::Embedded && !exists(source.databaseFile))
        return; // never made: nothing to forget, and no reason to make it now
    try {
        SearchstringsDatastore store(source);
        store.connect();
        store.forgetAppliedChange(changeID);
        store.commit();
        store.disconnect();
    } catch (const IDAException&) {
        // No search database: there is nothing it could remember.
    }
}

template <typename Visitor, typename Self>
void SearchAddEntryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Search Add Entry ");
    changeAndRequired(v, self);
    v.text(self.bookshelf);
    v.integer(self.bookEntryNumber);
    v.text(self.dataFilePath);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLineLeftToReader();
}
LIBRAXIS_LIF_FIELD_IO(SearchAddEntryCmd)
std::string SearchAddEntryCmd::display() const { return "Search Add Entry From " + dataFilePath; }

LIBRAXIS_LIF_EFFECT(SearchAddEntryCmd)
template <>
CommandResult CommandProcessor::apply(const SearchAddEntryCmd& cmd)
{
    return applySearchData(cmd);
}

template <typename Visitor, typename Self>
void SearchAddStringsCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Search Add Strings ");
    searchFileLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(SearchAddStringsCmd)
std::string SearchAddStringsCmd::display() const { return "Search Add Strings From " + dataFilePath; }

LIBRAXIS_LIF_EFFECT(SearchAddStringsCmd)
template <>
CommandResult CommandProcessor::apply(const SearchAddStringsCmd& cmd)
{
    return applySearchData(cmd);
}

template <typename Visitor, typename Self>
void SearchAddKeysCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Search Add Keys ");
    searchFileLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(SearchAddKeysCmd)
std::string SearchAddKeysCmd::display() const { return "Search Add Keys From " + dataFilePath; }

LIBRAXIS_LIF_EFFECT(SearchAddKeysCmd)
template <>
CommandResult CommandProcessor::apply(const SearchAddKeysCmd& cmd)
{
    return applySearchData(cmd);
}

template <typename Visitor, typename Self>
void SearchDeleteStringsCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Search Delete Strings ");
    searchFileLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(SearchDeleteStringsCmd)
std::string SearchDeleteStringsCmd::display() const { return "Search Delete Strings From " + dataFilePath; }

LIBRAXIS_LIF_EFFECT(SearchDeleteStringsCmd)
template <>
CommandResult CommandProcessor::apply(const SearchDeleteStringsCmd& cmd)
{
    return applySearchData(cmd);
}

template <typename Visitor, typename Self>
void SearchDeleteKeysCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Search Delete Keys ");
    searchFileLine(v, self);
}
LIBRAXIS_LIF_FIELD_IO(SearchDeleteKeysCmd)
std::string SearchDeleteKeysCmd::display() const { return "Search Delete Keys From " + dataFilePath; }

LIBRAXIS_LIF_EFFECT(SearchDeleteKeysCmd)
template <>
CommandResult CommandProcessor::apply(const SearchDeleteKeysCmd& cmd)
{
    return applySearchData(cmd);
}

} // namespace libraxis
