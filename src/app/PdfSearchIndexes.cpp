/*
 * Walks down the viewer's registry keys to its index list, then matches each listed title against
 * the library's records and rewrites the entry that belongs to it. Each level is checked before
 * the next is entered, and a missing one ends the work with 0 before anything is written. Entries
 * come in pairs joined by a number: one key holds the title, its sibling holds the path and the
 * enabled flag.
 */
#include "app/PdfSearchIndexes.h"

#include "text/CaseInsensitive.h"
#include "platform/RegistryStore.h"

#include <optional>

namespace libraxis {
namespace {

using platform::RegistryRoot;

constexpr RegistryRoot user = RegistryRoot::CurrentUser;

// A version such as 5.0: three characters, digits first and last.
bool isVersionName(std::string_view name)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return name.size() == 3 && digit(name[0]) && digit(name[2]);
}

// Takes the first match in the order the store lists the subkeys, which need not be the highest
// version.
std::optional<std::string> firstVersionSubkey(platform::RegistryStore& store, const std::string& key)
{
    for (const std::string& name : store.subkeys(user, key))
        if (isVersionName(name))
            return name;
    return std::nullopt;
}

} // namespace

int synchronizePdfSearchIndexes(const OwnedList<SearchIndexFileRecord>& indexes, const InstallationPaths& paths)
{
    platform::RegistryStore& store = platform::defaultRegistryStore();
    const std::string acrobat = "Software\\Adobe\\Acrobat";
    if (!store.keyExists(user, acrobat))
        return 0;

    // The search key may lie directly below the viewer's key or below a version, as in
    // "Acrobat\5.0\AcroSrch"; the direct one wins when both exist.
    std::string searchKey;
    if (store.keyExists(user, acrobat + "\\AcroSrch")) {
        searchKey = acrobat + "\\AcroSrch";
    } else if (auto version = firstVersionSubkey(store, acrobat);
               version && store.keyExists(user, acrobat + "\\" + *version + "\\AcroSrch")) {
        searchKey = acrobat + "\\" + *version + "\\AcroSrch";
    } else {
        return 0;
    }
    const auto searchVersion = firstVersionSubkey(store, searchKey);
    if (!searchVersion)
        return 0;
    const std::string indexesKey = searchKey + "\\" + *searchVersion + "\\Indexes";
    if (!store.keyExists(user, indexesKey))
        return 0;

    for (const std::string& name : store.subkeys(user, indexesKey)) {
        if (!istartsWith(name, "IndexName-"))
            continue;
        // The number ties the two keys together: "IndexName-3" gives "3", and the sibling below is
        // "Index-3". The prefix test above ensures that there is a "-" to find.
        const std::string number = name.substr(name.find('-') + 1);
        std::string title;
        if (!store.getString(user, indexesKey + "\\" + name, "", title) || title.empty())
            continue;
        // Points into the caller's list and owns nothing. When several records share a name, the
        // first one is used.
        const SearchIndexFileRecord* match = nullptr;
        for (const auto& index : indexes)
            if (iequals(index->name, title)) {
                match = index.get();
                break;
            }
        if (!match)
            continue;
        const std::string sibling = indexesKey + "\\Index-" + number;
        std::string current;
        store.getString(user, sibling, "", current);
        if (iequals(current, match->path))
            continue;
        // Path macros are replaced before writing, since the viewer does not know them. An enabled
        // index at C:\idx\a.pdx is written as "C:\idx\a.pdx, Y".
        store.setString(user, sibling, "", paths.replaceMacros(match->path) + ", " + (match->enabled ? "Y" : "N"));
    }
    return 1;
}

} // namespace libraxis
