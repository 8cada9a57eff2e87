#pragma once
// The commands on the search database's strings and the places where
// they occur in the books, each from a data file.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

// The search-string tables. `bookshelf` holds the bookshelf name of Search Add Entry.
class SearchAddEntryCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchAddEntryCmd, LIF_SEARCH_ADD_ENTRY);
    std::int32_t bookEntryNumber = 0;
    std::string dataFilePath;
};
class SearchAddStringsCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchAddStringsCmd, LIF_SEARCH_ADD_STRINGS);
    std::string dataFilePath;
};
class SearchAddKeysCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchAddKeysCmd, LIF_SEARCH_ADD_KEYS);
    std::string dataFilePath;
};
class SearchDeleteStringsCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchDeleteStringsCmd, LIF_SEARCH_DELETE_STRINGS);
    std::string dataFilePath;
};
class SearchDeleteKeysCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchDeleteKeysCmd, LIF_SEARCH_DELETE_KEYS);
    std::string dataFilePath;
};

} // namespace libraxis
