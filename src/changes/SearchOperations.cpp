// The command processor's search commands: they keep the search database's
// strings, and the places where they occur in the books, in step with the
// library. Every value goes to the database bound to a "?" of its statement.

#include "changes/CommandProcessor.h"
#include "changes/ProcessorSupport.h"
#include "changes/SearchDataFile.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "text/LineReader.h"
#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "search/SearchTables.h"
#include "search/SearchstringsDatastore.h"

#include <exception>
#include <functional>

namespace libraxis {
namespace {

std::string tooLong(const std::string& name)
{
    return quotedMessage("Search string ", name, " is too long");
}

// Lowers the string's count by one, or deletes its row when the count is below 2.
void releaseString(SearchstringsDatastore& store, long long id)
{
    // retrieve() throws IDAAccessError when there is no such row. That is left to the caller,
    // which either undoes the whole record or goes on with the next string.
    Searchstrings row(SearchstringsDataId(id), &store);
    row.retrieve();
    // A null count is treated like the last use. A count of 2 becomes 1, and a count of 1 removes
    // the row.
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
    // Only access errors are caught. Any other exception leaves through here and keeps
    // processSearchCmd() from reaching its commit.
    store.setSavepoint();
    try {
        work();
        store.releaseSavepoint();
    } catch (const IDAAccessError&) {
        store.rollbackToSavepoint();
    }
}

} // namespace

// Checks the command, its file and its shelf before opening the database, then applies the file
// line by line in one transaction. Returns 1 on success and 0 on failure, with the reason in the
// message.
int CommandProcessor::processSearchCmd(LIFCommands* cmd, std::string& message)
{
    std::string dataFile;
    // The path is a member of each of the five classes, so each is tried in turn. A null command
    // matches none and ends as an unknown one.
    if (auto* c = dynamic_cast<SearchAddEntryCmd*>(cmd))
        dataFile = c->dataFilePath;
    else if (auto* c = dynamic_cast<SearchAddStringsCmd*>(cmd))
        dataFile = c->dataFilePath;
    else if (auto* c = dynamic_cast<SearchAddKeysCmd*>(cmd))
        dataFile = c->dataFilePath;
    else if (auto* c = dynamic_cast<SearchDeleteStringsCmd*>(cmd))
        dataFile = c->dataFilePath;
    else if (auto* c = dynamic_cast<SearchDeleteKeysCmd*>(cmd))
        dataFile = c->dataFilePath;
    else {
        message = "Unknown command";
        return 0;
    }
    const std::string path = context_.paths.replaceMacros(dataFile);
    // Done after the macros are replaced, so that the path checked is the one that will be opened.
    // An empty result means refusal, and the message is left to containedPath().
    const std::string native = containedPath(path, message);
    if (native.empty())
        return 0;
    std::string text;
    // A missing file and one that cannot be read within the size limit give the same message,
    // which shows the path before its native form.
    if (!exists(native) || platform::readWholeFile(native, text, fileSizeLimit::searchData) != 0) {
        message = formatMessage(11040, path);
        return 0;
    }
    // Only this command needs the library, to turn the shelf's name into its number; key records
    // bring the number themselves. An unknown shelf ends the command before the database is
    // touched.
    const bool addEntry = cmd->kind == LIF_SEARCH_ADD_ENTRY;
    const BookshelfRecord* shelf = nullptr;
    if (addEntry) {
        shelf = context_.library.findBookshelf(cmd->bookshelf);
        if (!shelf) {
            message = "Bookshelf " + cmd->bookshelf + " not found";
            return 0;
        }
    }

    // Set to 0 by a string that is too long, which does not stop the loop: the remaining lines are
    // still worked through, and the last such string determines the message.
    int result = 1;
    try {
        SearchstringsDatastore store(context_.searchDataSource());
        store.connect();
        // The ID is committed together with the rows, so finding it means they are all in. Running
        // again would raise the counts a second time. A command without an ID cannot be recognised
        // this way.
        if (!cmd->changeID.empty() && store.holdsAppliedChange(cmd->changeID)) {
            // Its rows went in before the run that made them was interrupted.
            message = cmd->display();
            return 1;
        }
        for (const std::string_view line : splitLines(text).lines) {
            switch (cmd->kind) {
            case LIF_SEARCH_ADD_STRINGS: {
                SearchStringRecord record;
                // This break leaves only the switch, so a line without a valid record is passed
                // over without changing the result.
                if (!parseSearchStringLine(line, record))
                    break;
                if (record.name.size() > Searchstrings::NameLength) {
                    message = tooLong(record.name);
                    result = 0;
                    break;
                }
                eachRecord(store, [&] {
                    Searchstrings row(SearchstringsDataId(record.id), &store);
                    row.setName(record.name);
                    // A string starts without occurrences; the commands that add entries and keys
                    // raise the count.
                    row.setCount(0);
                    row.add();
                });
                break;
            }
            case LIF_SEARCH_ADD_ENTRY: {
                SearchEntryRecord record;
                if (!parseSearchEntryLine(line, record))
                    break;
                if (record.name.size() > Searchstrings::NameLength) {
                    message = tooLong(record.name);
                    result = 0;
                } else {
                    try {
                        eachRecord(store, [&] {
                            Searchstrings row(SearchstringsDataId(record.id), &store);
                            bool known = true;
                            // Here a failed retrieve() is an answer, not an error: the string is
                            // new. Without the inner catch, eachRecord() would undo the record and
                            // the string would never be added.
                            try {
                                row.retrieve();
                            } catch (const IDAAccessError&) {
                                known = false;
                            }
                            if (known) {
                                // A null count is taken as zero, so it becomes 1, while 3 becomes
                                // 4. The name already stored is kept.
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
                        message = "Unknown Exception error";
                        return 0;
                    }
                }
                // The occurrence has a savepoint separate from the string's, so an access error in
                // one does not undo the other.
                eachRecord(store, [&] {
                    MapTable occurrence(MapTableDataId(record.id), &store);
                    // The shelf cannot be null here, because the same command kind made the lookup
                    // above. The cast in the next line rests on that kind too.
                    occurrence.setBookshelf(static_cast<long long>(shelf->bookshelfNumber));
                    occurrence.setBook(static_cast<SearchAddEntryCmd*>(cmd)->bookEntryNumber);
                    occurrence.setPage(record.page);
                    occurrence.setOffset(record.offset);
                    occurrence.setLength(record.length);
                    occurrence.add();
                });
                break;
            }
            case LIF_SEARCH_ADD_KEYS: {
                SearchKeyRecord record;
                if (!parseSearchKeyLine(line, record))
                    break;
                eachRecord(store, [&] {
                    SearchstringsManagerBase strings(&store);
                    // A query instead of retrieve(), so an unknown ID simply gives no rows, and no
                    // occurrence is added for a string that does not exist.
                    strings.select("SearchStrings.Id = ?", {record.id});
                    for (Searchstrings row : strings.items()) {
                        MapTable occurrence(MapTableDataId(record.id), &store);
                        occurrence.setBookshelf(record.bookshelf);
                        occurrence.setBook(record.book);
                        // A key record names a book but no place in it, so page, offset and length
                        // are stored as 0.
                        occurrence.setPage(0);
                        occurrence.setOffset(0);
                        occurrence.setLength(0);
                        occurrence.add();
                        row.setCount(row.isCountNull() ? 1 : row.getCount() + 1);
                        row.update();
                    }
                });
                break;
            }
            case LIF_SEARCH_DELETE_STRINGS: {
                long long id = 0;
                if (parseSearchIdLine(line, id))
                    eachRecord(store, [&] { releaseString(store, id); });
                break;
            }
            case LIF_SEARCH_DELETE_KEYS: {
                SearchKeyRecord record;
                if (!parseSearchDeletedKeyLine(line, record))
                    break;
                if (!record.wholeBook) {
                    eachRecord(store, [&] {
                        // Both steps share a savepoint: if the string's row is missing,
                        // releaseString() throws and the deletion is undone as well. The count
                        // falls by one, however many rows this statement removes.
                        store.executeSQL("DELETE FROM MapStringsToBooks WHERE (StringID = ?) AND (Bookshelf = ?) AND "
                                         "(Book = ?)",
                                         {record.id, record.bookshelf, record.book});
                        releaseString(store, record.id);
                    });
                    break;
                }
                eachRecord(store, [&] {
                    MapTableManagerBase occurrences(&store);
                    // The occurrences have to be read before they are deleted below, as they are
                    // the only list of the strings to release. Each one counts: a string with
                    // three of them in the book goes from 5 to 2.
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
                break;
            }
            default: break;
            }
        }
        // After a string that was too long, the other rows are still committed but the ID is not
        // recorded, so the command is not taken for one already applied.
        if (result && !cmd->changeID.empty())
            store.recordAppliedChange(cmd->changeID);
        // Has to come after the ID is recorded, or an interruption between the two could leave
        // rows without their ID.
        store.commit();
        store.disconnect();
    } catch (const IDAException& error) {
        // The two wordings differ by command: entries use "Exception Name=", the others "Exception
        // Name: ".
        message = std::string("Unexpected error: ") + (addEntry ? "Exception Name=" : "Exception Name: ") +
                  error.name() + " Message:" + error.text();
        return 0;
    } catch (...) {
        message = "Unexpected error - Unknown exception";
        return 0;
    }
    return result;
}

// Takes back what recordAppliedChange() stored, so that processSearchCmd() no longer skips a
// command with this ID. The search rows themselves are left alone.
void CommandProcessor::forgetAppliedSearchChange(const std::string& changeID)
{
    if (changeID.empty())
        return;
    const SearchDataSource source = context_.searchDataSource();
    // Only an embedded database can be checked by its file; for other kinds the connection below
    // has to show whether it is there.
    if (source.kind == SearchDataSource::Kind::Embedded && !exists(source.databaseFile))
        return; // never made: nothing to forget, and no reason to make it now
    try {
        SearchstringsDatastore store(source);
        store.connect();
        // Takes effect with the commit that follows; an IDAException before it is swallowed and
        // the caller is not told.
        store.forgetAppliedChange(changeID);
        store.commit();
        store.disconnect();
    } catch (const IDAException&) {
        // No search database: there is nothing it could remember.
    }
}

} // namespace libraxis
