#pragma once

// Ownership by type. A list that owns its objects is an OwnedList<T>, a vector of unique_ptr: destroying the list or
// erasing an element destroys the object, and nothing else ever deletes it. Whoever only looks at the objects gets a
// reference, a raw pointer that it does not keep beyond the owner's next change, or refsOf(list), a view of the list
// that yields references in order (random access, with size(), empty() and operator[]).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

namespace libraxis {

template <typename T>
using OwnedList = std::vector<std::unique_ptr<T>>;

template <typename T>
auto refsOf(const OwnedList<T>& owned)
{
    return owned | std::views::transform([](const std::unique_ptr<T>& p) -> const T& { return *p; });
}

template <typename T>
auto refsOf(OwnedList<T>& owned)
{
    return owned | std::views::transform([](std::unique_ptr<T>& p) -> T& { return *p; });
}

// The position of an object in an owning list, or the list's size when it does not hold it.
template <typename T>
std::size_t positionOf(const OwnedList<T>& owned, const T* object)
{
    const auto found =
        std::find_if(owned.begin(), owned.end(), [object](const std::unique_ptr<T>& p) { return p.get() == object; });
    return static_cast<std::size_t>(found - owned.begin());
}

// Takes an object out of its owning list and hands it to the caller; null when the list does not hold it.
template <typename T>
std::unique_ptr<T> takeOut(OwnedList<T>& owned, const T* object)
{
    const std::size_t at = positionOf(owned, object);
    if (at == owned.size())
        return nullptr;
    std::unique_ptr<T> taken = std::move(owned[at]);
    owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(at));
    return taken;
}

// Empties an owning list, taking the objects out before destroying them, so that a destructor that reaches back
// into the list finds it already empty instead of half torn down.
template <typename T>
void destroyAll(OwnedList<T>& owned)
{
    OwnedList<T> doomed = std::exchange(owned, {});
}

} // namespace libraxis
