#pragma once
// What the main window was left with, kept per user between runs: the
// window's place and size, the split between tree and contents, the shown
// category tab, the last shown bookshelf and the open groups of each
// bookshelf. The view, sort and filter are not here: a window starts with
// the initial values of the preferences.
//
// Kept in the registry emulation under the current user's part of the
// program's key, subkey "Window"; the open groups of a bookshelf under
// "Window\Bookshelves\<bookshelf name>".

#include "platform/RegistryStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace libraxis {

class WindowState {
public:
    explicit WindowState(platform::RegistryStore& store = platform::defaultRegistryStore()) : store_(store) {}

    // Reads what the last run left; values that are missing or malformed stay empty.
    void load();
    // Writes everything that is set. False when the registry file could not be written.
    bool save() const;

    // The window system's own description of the window's place and size (opaque text).
    std::string geometry;
    // The widths of the tree and the contents; empty for the default split.
    std::vector<int> splitterSizes;
    std::optional<unsigned> categoryId;
    std::string lastBookshelf; // the name of the bookshelf shown last

    // The entry numbers of the open groups of a bookshelf.
    std::vector<int> openGroups(const std::string& bookshelf) const;
    void setOpenGroups(const std::string& bookshelf, std::vector<int> entryNumbers);

private:
    platform::RegistryStore& store_;
    std::map<std::string, std::vector<int>> openGroups_;
};

// Numbers as the store keeps them: "1,5,12". Parsing skips what is not a number.
std::string joinNumbers(const std::vector<int>& numbers);
std::vector<int> splitNumbers(const std::string& text);

} // namespace libraxis
