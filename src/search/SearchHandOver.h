#pragma once
// The search command hands the search to a separate component, a plug-in
// shared object in the program directory that exports
//   extern "C" void lxsearch_1(void* window, const char* context);
// and runs the search with its own windows. The program only tells it where
// it stands, in the search context text. The application object gives the
// context of a run (Application::searchContext).

#include "common/Constants.h"

#include <string>

namespace libraxis {

struct SearchContext {
    Mode mode = Mode::user;
    int accessType = 1;          // the view's security filter, 1 to 5
    std::string systemName;      // of the bookshelf shown; empty when none
    unsigned categoryId = 0;     // the category shown
    bool pdfSearchIndexes = false;
};

// Five fields joined by tabs: mode, access type, system name, category,
// "1" or "0" for configured PDF search indexes.
std::string searchContextText(const SearchContext& context);

// The file name of the search component in a program directory.
std::string searchComponentPath(const std::string& programDirectory);

// Loads the component, calls its export with the window and the context
// text, and releases it. A missing component or export does nothing and
// gives false; nothing is reported, the command simply has no effect.
bool runSearchComponent(const std::string& componentPath, void* window, const std::string& contextText);

// The search command: the component beside the program, for the context.
bool search(const SearchContext& context, void* window);

} // namespace libraxis
