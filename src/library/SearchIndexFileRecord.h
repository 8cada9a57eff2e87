#pragma once
// One PDF search index of the library, kept in the settings file's header
// lines and changed by the search index commands of change files.

#include <string>

namespace libraxis {

// Only the path, the name and the enabled flag are used; the other numbers
// are carried for the search component.
struct SearchIndexFileRecord {
    std::string path; // may hold path macros
    std::string name;
    int first = 0;
    int enabled = 0;
    int second = 1;
    int third = -1;
};

} // namespace libraxis
