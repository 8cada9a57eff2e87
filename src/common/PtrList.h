#pragma once

// PtrList<T>: Libraxis's own sequence container, an ordered array of pointers to objects of one class.
//
// Ownership: a list owns what it holds. deleteAll(), deleteItem() and the destructor destroy the objects;
// removeAll() and removeItem() only let go of the pointers. Where one object is held in two lists, exactly
// one of them is the owner and the other a view, and the view is emptied with removeAll() before the owner
// is destroyed, so that the view's destructor finds nothing left to destroy:
//
//     PtrList<DBRecord> allEntries;   // owner
//     PtrList<DBRecord> topLevel;     // view of some of the same records
//     ...
//     topLevel.removeAll();           // first, or the records would be destroyed twice
//     allEntries.deleteAll();
//
// Slots: the list keeps a slot array of capacity() entries; pointers sit in slots 0 to count() - 1 and every
// slot behind them is null. The array grows by a fixed number of slots (ten by default) whenever an insertion
// would leave no empty slot, so a new list goes 5, 15, 25, ... slots. Stored pointers are never null.
//
// Changed flag: every operation that modifies the contents sets it; only the owner clears it, after saving.
//
// Iteration: the cursor style used throughout the program,
//
//     unsigned cursor = 0;
//     for (T* p = list.findFirst(cursor); p != nullptr; p = list.findNext(cursor)) { ... }
//
// or a range-for over the stored pointers. Neither survives a modification of the list during the loop.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace libraxis {

// What getIndexOf() answers for a pointer the list does not hold: the all-ones 32-bit value.
inline constexpr std::uint32_t PTRLIST_NOT_FOUND = 0xFFFFFFFFu;

template <typename T>
class PtrList
{
public:
    using iterator = T* const*;
    using const_iterator = T* const*;

    PtrList() { init(INITIAL_SLOTS); }

    virtual ~PtrList() { deleteAll(); }

    // A copy would either share ownership (and destroy everything twice) or have to clone objects the list
    // knows nothing about; moving hands ownership over whole.
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // The list moved from is left as after removeAll(): empty, no slots, still usable.
    PtrList(PtrList&& other) noexcept
        : count_(std::exchange(other.count_, 0)),
          growth_(other.growth_),
          changed_(std::exchange(other.changed_, true)),
          items_(std::exchange(other.items_, {}))
    {
    }

    // The objects this list held are destroyed; it then takes over the other list's state, changed flag included.
    PtrList& operator=(PtrList&& other) noexcept
    {
        if (this != &other) {
            deleteAll();
            count_ = std::exchange(other.count_, 0);
            growth_ = other.growth_;
            changed_ = std::exchange(other.changed_, true);
            items_ = std::exchange(other.items_, {});
        }
        return *this;
    }

    // Forgets the pointers held without destroying them. Not a modification in the owner's sense: it prepares
    // a list, it does not edit one.
    void init(std::uint32_t slots)
    {
        items_.assign(slots, nullptr);
        count_ = 0;
    }

    void grow() { items_.resize(items_.size() + growth_, nullptr); }

    void add(T* p)
    {
        if (p == nullptr) {
            return;
        }
        insertAt(count_, p);
    }

    void addBefore(T* p, T* before)
    {
        if (p == nullptr) {
            return;
        }
        const std::uint32_t at = getIndexOf(before);
        insertAt(at == PTRLIST_NOT_FOUND ? count_ : at, p);
    }

    void addAfter(T* p, T* after)
    {
        if (p == nullptr) {
            return;
        }
        const std::uint32_t at = getIndexOf(after);
        insertAt(at == PTRLIST_NOT_FOUND ? count_ : at + 1, p);
    }

    T* getAt(std::uint32_t i) const { return i < count_ ? items_[i] : nullptr; }

    std::uint32_t getIndexOf(const T* p) const
    {
        // Only the stored slots count: the null tail must not answer a look-up of null.
        if (p == nullptr) {
            return PTRLIST_NOT_FOUND;
        }
        for (std::uint32_t i = 0; i < count_; ++i) {
            if (items_[i] == p) {
                return i;
            }
        }
        return PTRLIST_NOT_FOUND;
    }

    // The cursor names the slot findNext() will return next.
    T* findFirst(std::uint32_t& cursor) const
    {
        if (count_ == 0) {
            return nullptr;
        }
        cursor = 1;
        return items_[0];
    }

    // Past the end the cursor stays put, so calling again keeps answering null.
    T* findNext(std::uint32_t& cursor) const
    {
        if (cursor >= count_) {
            return nullptr;
        }
        return items_[cursor++];
    }

    // Counts as a modification even when p is not held: owners call it to say "this one is gone".
    void removeItem(const T* p)
    {
        changed_ = true;
        if (nullSlotOf(p)) {
            compact();
        }
    }

    // A pointer the list does not hold is not the list's to destroy, so it is left alone. The list is made
    // whole again before the destructor runs, in case that destructor looks at the list.
    void deleteItem(T* p)
    {
        changed_ = true;
        if (nullSlotOf(p)) {
            compact();
            delete p;
        }
    }

    // Not a modification: the same pointers stay in the same order.
    void compact()
    {
        const auto stored = items_.begin() + count_;
        const auto kept = std::remove(items_.begin(), stored, nullptr);
        std::fill(kept, stored, nullptr);
        count_ = static_cast<std::uint32_t>(kept - items_.begin());
    }

    void removeAll()
    {
        std::vector<T*>().swap(items_);
        count_ = 0;
        changed_ = true;
    }

    void deleteAll()
    {
        // Let go of the slots before destroying anything, so that a destructor which reaches back into this
        // list finds it already empty instead of half torn down.
        const std::uint32_t n = count_;
        std::vector<T*> doomed = std::exchange(items_, {});
        removeAll();
        for (std::uint32_t i = 0; i < n; ++i) {
            delete doomed[i];
        }
    }

    std::uint32_t count() const { return count_; }
    std::uint32_t capacity() const { return static_cast<std::uint32_t>(items_.size()); }
    bool isEmpty() const { return count_ == 0; }

    bool isChanged() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

    iterator begin() const { return items_.data(); }
    iterator end() const { return items_.data() + count_; }

private:
    static constexpr std::uint32_t INITIAL_SLOTS = 5;
    static constexpr std::uint32_t DEFAULT_GROWTH = 10;

    // Grows first when the insertion would fill the last slot, so one empty slot always remains behind the
    // stored pointers. A list emptied by removeAll() has no slots and grows from nothing here.
    void insertAt(std::uint32_t at, T* p)
    {
        if (count_ + 1 >= capacity()) {
            grow();
        }
        std::move_backward(items_.begin() + at, items_.begin() + count_, items_.begin() + count_ + 1);
        items_[at] = p;
        ++count_;
        changed_ = true;
    }

    bool nullSlotOf(const T* p)
    {
        const std::uint32_t at = getIndexOf(p);
        if (at == PTRLIST_NOT_FOUND) {
            return false;
        }
        items_[at] = nullptr;
        return true;
    }

    std::uint32_t count_ = 0;
    std::uint32_t growth_ = DEFAULT_GROWTH;
    bool changed_ = false;
    // Its size is the capacity: every slot exists, the ones behind count_ hold null.
    std::vector<T*> items_;
};

} // namespace libraxis
