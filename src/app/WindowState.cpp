/*
 * Keeps the main window's state in registry keys of the current user, with number lists stored as
 * comma-separated text. load fills the public fields and save writes them back. Open groups take
 * another path: setOpenGroups only fills a map in memory, openGroups looks there before it asks
 * the registry, and save writes that map out, one key for each bookshelf in it.
 */
#include "app/WindowState.h"

#include "app/RegistryKey.h"
#include "platform/Registry.h"

#include <charconv>

namespace libraxis {

namespace {

constexpr const char* geometryValue = "Geometry";
constexpr const char* splitterValue = "Splitter";
constexpr const char* categoryValue = "Category";
constexpr const char* bookshelfValue = "Bookshelf";
constexpr const char* openGroupsValue = "Open Groups";

std::string windowKey() { return programRegistryKey() + "\\Window"; }

// A bookshelf name as one key name: a backslash would open a subkey.
std::string bookshelfKey(const std::string& bookshelf)
{
    std::string name = bookshelf;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return windowKey() + "\\Bookshelves\\" + name;
}

} // namespace

std::string joinNumbers(const std::vector<int>& numbers)
{
    std::string text;
    for (const int number : numbers) {
        if (!text.empty())
            text += ',';
        text += std::to_string(number);
    }
    return text;
}

// Takes one comma-separated part at a time: "3,x,7" gives 3 and 7, "12ab" gives 12, and empty text
// gives an empty list. A number too large for int is left out.
std::vector<int> splitNumbers(const std::string& text)
{
    std::vector<int> numbers;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        int number = 0;
        const auto [next, error] = std::from_chars(at, end, number);
        if (error == std::errc())
            numbers.push_back(number);
        at = next;
        // from_chars stays at the start of a part it cannot read, so this skip past the comma is
        // what moves the loop on.
        while (at < end && *at != ',')
            ++at;
        if (at < end)
            ++at;
    }
    return numbers;
}

void WindowState::load()
{
    platform::Registry key(windowKey(), platform::RegistryRoot::CurrentUser, platform::kKeyRead, false, store_);
    if (!key.IsOpen())
        return;
    std::string text;
    if (key.GetValue(geometryValue, text) == platform::kRegistryOk)
        geometry = text;
    if (key.GetValue(splitterValue, text) == platform::kRegistryOk)
        splitterSizes = splitNumbers(text);
    unsigned long number = 0;
    if (key.GetValue(categoryValue, &number) == platform::kRegistryOk)
        categoryId = static_cast<unsigned>(number);
    if (key.GetValue(bookshelfValue, text) == platform::kRegistryOk)
        lastBookshelf = text;
}

bool WindowState::save() const
{
    platform::Registry key(windowKey(), platform::RegistryRoot::CurrentUser, platform::kKeySettingsAccess, true,
                           store_);
    // ok only goes from true to false: a failed write is remembered while the later values are
    // still tried.
    bool ok = key.IsOpen();
    const auto set = [&ok](long result) { ok = ok && result == platform::kRegistryOk; };
    // An empty field is not written, so a value stored by an earlier run stays.
    if (!geometry.empty())
        set(key.SetValue(geometryValue, geometry.c_str()));
    if (!splitterSizes.empty())
        set(key.SetValue(splitterValue, joinNumbers(splitterSizes).c_str()));
    if (categoryId)
        set(key.SetValue(categoryValue, static_cast<unsigned long>(*categoryId)));
    if (!lastBookshelf.empty())
        set(key.SetValue(bookshelfValue, lastBookshelf.c_str()));
    // An empty list is written as empty text, so it replaces groups stored earlier.
    for (const auto& [bookshelf, groups] : openGroups_) {
        platform::Registry shelfKey(bookshelfKey(bookshelf), platform::RegistryRoot::CurrentUser,
                                    platform::kKeySettingsAccess, true, store_);
        ok = ok && shelfKey.IsOpen();
        set(shelfKey.SetValue(openGroupsValue, joinNumbers(groups).c_str()));
    }
    return ok;
}

std::vector<int> WindowState::openGroups(const std::string& bookshelf) const
{
    // A list set in this run wins over the stored one, even when it is empty.
    if (const auto found = openGroups_.find(bookshelf); found != openGroups_.end())
        return found->second;
    platform::Registry key(bookshelfKey(bookshelf), platform::RegistryRoot::CurrentUser, platform::kKeyRead, false,
                           store_);
    std::string text;
    if (!key.IsOpen() || key.GetValue(openGroupsValue, text) != platform::kRegistryOk)
        return {};
    return splitNumbers(text);
}

void WindowState::setOpenGroups(const std::string& bookshelf, std::vector<int> entryNumbers)
{
    openGroups_[bookshelf] = std::move(entryNumbers);
}

} // namespace libraxis
