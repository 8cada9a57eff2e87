#pragma once
// The table of change commands: each kind's number and name, and the keyword
// words that make a command of it when a change file is read. A new command
// has its row here; its class, line format and effect live in the file pair
// of its family (changes/commands/<Family>.{h,cpp}).

#include "text/TextScanner.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace libraxis {

class LIFCommands;

// Command kinds. The numbers appear in logs and listings: they never change.
enum LifCommandKind : std::uint8_t {
    LIF_COMMENT = 1,
    LIF_ADD_BOOK = 2,
    LIF_ADD_BOOKSHELF = 3,
    LIF_ADD_EXTRACT_SINGLE = 4,
    LIF_ADD_EXTRACT_GROUP = 5,
    LIF_ADD_GROUP = 6,
    LIF_ADD_LINK = 7,
    LIF_ADD_PROGRAM = 8,
    LIF_ADD_CATEGORY = 9,
    LIF_ADD_SEARCH_INDEX = 10,
    LIF_DELETE_BOOK = 11,
    LIF_DELETE_BOOKSHELF = 12,
    LIF_DELETE_EXTRACT_SINGLE = 13,
    LIF_DELETE_EXTRACT_GROUP = 14,
    LIF_DELETE_GROUP = 15,
    LIF_DELETE_LINK = 16,
    LIF_DELETE_PROGRAM = 17,
    LIF_DELETE_BOOKSHELF_FOREVER = 18,
    LIF_DELETE_FILE = 19,
    LIF_DELETE_ENTRY = 20,
    LIF_DELETE_CATEGORY = 21,
    LIF_DELETE_SEARCH_INDEX = 22,
    LIF_DELETE_CHANGE_ID = 23,
    LIF_EDIT_LBS_ENTRY = 24,
    LIF_EDIT_INI_INDEX = 25,
    LIF_EDIT_INI_HEADER = 26,
    LIF_COPY_LBS_ENTRY = 27,
    LIF_FILE_RENAME = 28,
    LIF_FILE_COPY = 29,
    LIF_REPLACE_BOOK = 30,
    LIF_REPLACE_BOOKSHELF = 31, // named, but no command of this kind exists
    LIF_REPLACE_EXTRACT_SINGLE = 32,
    LIF_REPLACE_EXTRACT_GROUP = 33,
    LIF_REPLACE_GROUP = 34,
    LIF_REPLACE_LINK = 35,
    LIF_REPLACE_PROGRAM = 36,
    LIF_REPLACE_CATEGORY = 37,
    LIF_SEARCH_ADD_ENTRY = 38,
    LIF_SEARCH_ADD_STRINGS = 39,
    LIF_SEARCH_ADD_KEYS = 40,
    LIF_SEARCH_DELETE_STRINGS = 41,
    LIF_SEARCH_DELETE_KEYS = 42,
    LIF_SET_SITE_ID = 43,
};

// The name of a kind; "*** Unknown ***" for kinds without one.
std::string_view lifCommandName(unsigned kind);

// The command a keyword at the scanner's position names, with the keyword
// consumed; nullptr when the words name none (the scanner then stands where
// the words ended). Only the first letters of the words are looked at.
std::unique_ptr<LIFCommands> createCommandFromKeyword(TextScanner& in);


// keyword: "*" or the first letter of a keyword of the table.
bool isKeywordInitial(char initial);

} // namespace libraxis
