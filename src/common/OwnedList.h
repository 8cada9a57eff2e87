#pragma once

// Ownership by type. A list that owns its objects is an OwnedList<T>, a vector of unique_ptr: destroying the list or
// erasing an element destroys the object, and nothing else ever deletes it. Whoever only looks at the objects gets a
// reference, a raw pointer that it does not keep beyond the owner's next change, or refsOf(list), a view of the list
// that yields references in order (random access, with size(), empty() and operator[]).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace libraxis {

template <typename T>
using OwnedList = std::vector<std::unique_ptr<T>>;

// An iterator over a list of unique_ptr that yields the objects by reference.
// Written out rather than made with std::views::transform, which clang 14
// cannot compile against the libstdc++ 12 the sanitizer build uses.
template <typename T, typename Base>
class RefIterator {
public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_cv_t<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    RefIterator() = default;
    explicit RefIterator(Base at) : at_(at) {}

    T& operator*() const { return **at_; }
    T* operator->() const { return at_->get(); }
    T& operator[](difference_type n) const { return *at_[n]; }

    RefIterator& operator++()
    {
        ++at_;
        return *this;
    }
    RefIterator operator++(int)
    {
        RefIterator before = *this;
        ++at_;
        return before;
    }
    RefIterator& operator--()
    {
        --at_;
        return *this;
    }
    RefIterator operator--(int)
    {
        RefIterator before = *this;
        --at_;
        return before;
    }
    RefIterator& operator+=(difference_type n)
    {
        at_ += n;
        return *this;
    }
    RefIterator& operator-=(difference_type n)
    {
        at_ -= n;
        return *this;
    }
    friend RefIterator operator+(RefIterator it, difference_type n) { return it += n; }
    friend RefIterator operator+(difference_type n, RefIterator it) { return it += n; }
    friend RefIterator operator-(RefIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const RefIterator& a, const RefIterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const RefIterator& a, const RefIterator& b) { return a.at_ == b.at_; }
    friend bool operator<(const RefIterator& a, const RefIterator& b) { return a.at_ < b.at_; }
    friend bool operator>(const RefIterator& a, const RefIterator& b) { return b < a; }
    friend bool operator<=(const RefIterator& a, const RefIterator& b) { return !(b < a); }
    friend bool operator>=(const RefIterator& a, const RefIterator& b) { return !(a < b); }

private:
    Base at_{};
};

// The objects of an owning list, by reference, in order.
template <typename T, typename Base>
class RefView {
public:
    using iterator = RefIterator<T, Base>;

    RefView(Base first, Base last) : first_(first), last_(last) {}

    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(last_); }
    std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
    bool empty() const { return first_ == last_; }
    T& operator[](std::size_t n) const { return *first_[static_cast<std::ptrdiff_t>(n)]; }
    T& front() const { return **first_; }
    T& back() const { return **(last_ - 1); }

private:
    Base first_;
    Base last_;
};

template <typename T>
auto refsOf(const OwnedList<T>& owned)
{
    return RefView<const T, typename OwnedList<T>::const_iterator>(owned.begin(), owned.end());
}

template <typename T>
auto refsOf(OwnedList<T>& owned)
{
    return RefView<T, typename OwnedList<T>::iterator>(owned.begin(), owned.end());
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
