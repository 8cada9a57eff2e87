#pragma once
// The data files of the search commands: one record a line, decimal numbers
// separated by blanks or tabs, texts ended by "|". Each parser takes one line
// (without its line end) and returns false for a line that does not hold its
// record; such lines are skipped.
//
//   strings      ID, one separator character, the string up to "|" (at most 254 characters)
//   entries      page, offset, length, ID, text up to "|" skipped (at most 10 characters),
//                the string up to "|" (at most 254 characters)
//   keys         ID, bookshelf number, book number
//   string IDs   ID
//   deleted keys ID, bookshelf number, book number; or "*", bookshelf number, book number

#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

struct SearchStringRecord {
    long long id = 0;
    std::string name;
};

struct SearchEntryRecord {
    long long page = 0;
    long long offset = 0;
    long long length = 0;
    long long id = 0;
    std::string name;
};

struct SearchKeyRecord {
    bool wholeBook = false; // "*": every string of the book
    long long id = 0;
    long long bookshelf = 0;
    long long book = 0;
};

bool parseSearchStringLine(std::string_view line, SearchStringRecord& record);
bool parseSearchEntryLine(std::string_view line, SearchEntryRecord& record);
bool parseSearchKeyLine(std::string_view line, SearchKeyRecord& record);
bool parseSearchIdLine(std::string_view line, long long& id);
bool parseSearchDeletedKeyLine(std::string_view line, SearchKeyRecord& record);

} // namespace libraxis
