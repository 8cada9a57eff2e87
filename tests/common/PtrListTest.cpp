/*
 * Pins down PtrList, a growable array of raw pointers that owns its objects: deleteItem, deleteAll
 * and the destructor destroy them, while removeItem and removeAll merely let go. The test objects
 * come from a Pool; each Item enters and leaves the pool's set of living objects in its
 * constructor and destructor, so a test can compare what the list holds with what has been
 * destroyed. The first group of tests covers slots, order, look-ups, the caller's cursor and the
 * changed flag; the second follows ownership through views, destruction and moves.
 */
#include "common/PtrList.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace libraxis {
namespace {

// Declared ahead because the two types need each other: an Item refers to its Pool, and the Pool
// creates and deletes Items. The bodies of the Item members that use the pool therefore come after
// both definitions.
class Pool;

// An element that reports its own destruction to the pool that made it, so a test can tell which objects a
// list destroyed and which it merely let go of.
struct Item
{
    Item(Pool& pool, int id);
    ~Item();
    // A copy would not be entered in the pool's set, yet its destruction would be counted, so
    // copying is ruled out.
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    Pool& pool;
    int id;
};

// Makes items and destroys, at the end of the test, whatever no list destroyed. Declare it before the lists
// so that they go first.
class Pool
{
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool()
    {
        // The loop runs over a copy because each delete erases the item from live_ through its
        // destructor, which would invalidate the iterator of a loop over live_ itself.
        const std::set<const Item*> left = live_;
        for (const Item* item : left) {
            delete item;
        }
    }

    Item* make(int id) { return new Item(*this, id); }
    // Only the address is compared and the item is not read, so the question may also be asked
    // about an item that has already been destroyed.
    bool alive(const Item* item) const { return live_.count(item) != 0; }
    int destroyed() const { return destroyed_; }

private:
    friend struct Item;
    std::set<const Item*> live_;
    int destroyed_ = 0;
};

Item::Item(Pool& p, int i) : pool(p), id(i) { pool.live_.insert(this); }

Item::~Item()
{
    pool.live_.erase(this);
    ++pool.destroyed_;
}

using List = PtrList<Item>;

// Goes from begin to end, so it sees the stored pointers and not the null slots behind them. It
// reads each object, so all objects in the list must still be alive.
std::vector<int> ids(const List& list)
{
    std::vector<int> result;
    for (Item* item : list) {
        result.push_back(item->id);
    }
    return result;
}

// Fills a list with items numbered 1..n and clears its changed flag, as an owner does after loading.
std::vector<Item*> fill(Pool& pool, List& list, int n)
{
    std::vector<Item*> items;
    for (int id = 1; id <= n; ++id) {
        items.push_back(pool.make(id));
        list.add(items.back());
    }
    list.setChanged(false);
    return items;
}

// A copy would own the same objects and destroy them a second time. Moving leaves one owner at a
// time, and it must not throw.
static_assert(!std::is_copy_constructible_v<List>);
static_assert(!std::is_copy_assignable_v<List>);
static_assert(std::is_nothrow_move_constructible_v<List>);
static_assert(std::is_nothrow_move_assignable_v<List>);
// The largest 32-bit value lies outside the slots of any list here, so it cannot be confused with
// a real index.
static_assert(PTRLIST_NOT_FOUND == 0xFFFFFFFFu);

TEST(PtrListTest, NewListHasFiveNullSlotsAndIsUnchanged)
{
    List list;
    EXPECT_EQ(list.capacity(), 5u);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.isChanged());
    EXPECT_EQ(list.begin(), list.end());
    // Six look-ups meet five slots: index 5 lies just past the last one and must give null as
    // well, instead of reading beyond the array.
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list.getAt(i), nullptr) << "slot " << i;
    }
}

TEST(PtrListTest, EveryInsertionGrowsByTenSlotsBeforeFillingTheLastOne)
{
    struct Insertion
    {
        std::string name;
        std::function<void(List&, Item*)> insert;
    };
    // Anchored at the first element, so that insertions land at the front or in the middle; on an empty list
    // the anchor is null and they append.
    const std::vector<Insertion> insertions = {
        {"add", [](List& l, Item* p) { l.add(p); }},
        {"addBefore", [](List& l, Item* p) { l.addBefore(p, l.getAt(0)); }},
        {"addAfter", [](List& l, Item* p) { l.addAfter(p, l.getAt(0)); }},
    };
    // Number of pointers inserted -> slots afterwards.
    const std::vector<std::pair<int, std::uint32_t>> expected = {
        {1, 5}, {4, 5}, {5, 15}, {14, 15}, {15, 25}, {24, 25}, {25, 35}};

    for (const Insertion& insertion : insertions) {
        SCOPED_TRACE(insertion.name);
        Pool pool;
        List list;
        int inserted = 0;
        // The insertion that would use up the last slot enlarges the array first, so a null slot
        // remains behind the pointers. The fifth insertion turns 5 slots into 15, the fifteenth
        // makes 25 and the twenty-fifth makes 35. Checking right before and right at these steps
        // shows an error of one in either direction.
        for (const auto& [after, slots] : expected) {
            while (inserted < after) {
                insertion.insert(list, pool.make(++inserted));
            }
            EXPECT_EQ(list.count(), static_cast<std::uint32_t>(after));
            EXPECT_EQ(list.capacity(), slots) << "after " << after << " insertions";
        }
    }
}

TEST(PtrListTest, NullAdditionsAreIgnoredEvenWhenTheListIsAboutToGrow)
{
    const std::vector<std::pair<std::string, std::function<void(List&)>>> additions = {
        {"add", [](List& l) { l.add(nullptr); }},
        {"addBefore", [](List& l) { l.addBefore(nullptr, l.getAt(1)); }},
        {"addAfter", [](List& l) { l.addAfter(nullptr, l.getAt(1)); }},
        {"addAfter null anchor", [](List& l) { l.addAfter(nullptr, nullptr); }},
    };
    for (const auto& [name, addition] : additions) {
        SCOPED_TRACE(name);
        Pool pool;
        List list;
        fill(pool, list, 4); // one more insertion would grow it

        addition(list);

        EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3, 4}));
        // A list that made room before testing the pointer for null would have 15 slots here.
        EXPECT_EQ(list.capacity(), 5u);
        EXPECT_FALSE(list.isChanged());
    }
}

TEST(PtrListTest, InsertionsLandRelativeToTheFirstOccurrenceOfTheAnchor)
{
    enum class Op { Before, After };
    // Anchors: 0 = null, 9 = an item the list does not hold, otherwise the item of that id.
    struct Case
    {
        std::string name;
        std::vector<int> start;
        Op op;
        int anchor;
        std::vector<int> expected;
    };
    // The inserted item has the id 7. An anchor that is null or not held is no error; both
    // operations then append. With {2, 1, 2} and anchor 2 the search stops at index 0, which gives
    // {7, 2, 1, 2} before it and {2, 7, 1, 2} after it.
    const std::vector<Case> cases = {
        {"before the first", {1, 2, 3}, Op::Before, 1, {7, 1, 2, 3}},
        {"before a middle one", {1, 2, 3}, Op::Before, 2, {1, 7, 2, 3}},
        {"before the last", {1, 2, 3}, Op::Before, 3, {1, 2, 7, 3}},
        {"before an absent one appends", {1, 2, 3}, Op::Before, 9, {1, 2, 3, 7}},
        {"before null appends", {1, 2, 3}, Op::Before, 0, {1, 2, 3, 7}},
        {"after the first", {1, 2, 3}, Op::After, 1, {1, 7, 2, 3}},
        {"after the last appends", {1, 2, 3}, Op::After, 3, {1, 2, 3, 7}},
        {"after an absent one appends", {1, 2, 3}, Op::After, 9, {1, 2, 3, 7}},
        {"after null appends", {1, 2, 3}, Op::After, 0, {1, 2, 3, 7}},
        {"before an item held twice", {2, 1, 2}, Op::Before, 2, {7, 2, 1, 2}},
        {"after an item held twice", {2, 1, 2}, Op::After, 2, {2, 7, 1, 2}},
        {"into an empty list", {}, Op::After, 9, {7}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool;
        List list;
        std::map<int, Item*> byId = {{0, nullptr}, {9, pool.make(9)}};
        for (int id : c.start) {
            // An item is made only for an id not seen yet. The start {2, 1, 2} therefore adds the
            // same pointer twice, rather than two different items with equal ids, and that is what
            // the rows with an item held twice need.
            auto [slot, made] = byId.try_emplace(id, nullptr);
            if (made) {
                slot->second = pool.make(id);
            }
            list.add(slot->second);
        }
        Item* anchor = byId.at(c.anchor);

        if (c.op == Op::Before) {
            list.addBefore(pool.make(7), anchor);
        } else {
            list.addAfter(pool.make(7), anchor);
        }

        EXPECT_EQ(ids(list), c.expected);
        list.removeAll(); // items held twice must not be destroyed twice
    }
}

TEST(PtrListTest, RemovalClosesTheGapAndKeepsTheOrderOfTheRest)
{
    enum class Op { Remove, Delete };
    struct Case
    {
        std::string name;
        Op op;
        std::size_t index; // into the items 1, 2, 3, 4 held by the list
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"remove the first", Op::Remove, 0, {2, 3, 4}},
        {"remove a middle one", Op::Remove, 2, {1, 2, 4}},
        {"remove the last", Op::Remove, 3, {1, 2, 3}},
        {"delete the first", Op::Delete, 0, {2, 3, 4}},
        {"delete a middle one", Op::Delete, 1, {1, 3, 4}},
        {"delete the last", Op::Delete, 3, {1, 2, 3}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool;
        List list;
        const std::vector<Item*> items = fill(pool, list, 4);
        Item* target = items[c.index];

        if (c.op == Op::Remove) {
            list.removeItem(target);
        } else {
            list.deleteItem(target);
        }

        EXPECT_EQ(ids(list), c.expected);
        // After a deletion the target no longer exists, so from here on it serves only as an
        // address to compare and is not read.
        EXPECT_EQ(list.getIndexOf(target), PTRLIST_NOT_FOUND);
        EXPECT_EQ(pool.alive(target), c.op == Op::Remove);
        EXPECT_EQ(pool.destroyed(), c.op == Op::Remove ? 0 : 1);

        // The gap is really gone: the next pointer lands right behind the survivors.
        list.add(pool.make(5));
        // Three items are left at the indexes 0 to 2, so the new one has to be found at 3.
        EXPECT_EQ(list.getAt(3)->id, 5);
        EXPECT_EQ(list.count(), 4u);
    }
}

TEST(PtrListTest, RemovingAPointerHeldTwiceRemovesOnlyItsFirstOccurrence)
{
    Pool pool;
    List list;
    Item* a = pool.make(1);
    Item* b = pool.make(2);
    Item* c = pool.make(3);
    for (Item* p : {a, b, a, c}) {
        list.add(p);
    }

    // The pointers were a, b, a, c; taking away index 0 leaves b, a, c, with a now at index 1. It
    // also means that each object is held just once when the list's destructor destroys its
    // contents.
    list.removeItem(a);

    EXPECT_EQ(ids(list), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(list.getIndexOf(a), 1u);
    EXPECT_TRUE(pool.alive(a));
}

TEST(PtrListTest, CursorVisitsEveryPointerInOrderThenStaysAtTheEnd)
{
    Pool pool;
    List list;
    fill(pool, list, 3);

    std::uint32_t cursor = 42; // findFirst starts over whatever the cursor held
    std::vector<int> visited;
    // The position is kept in the caller's variable, and a null result ends the loop. With three
    // items the cursor comes to rest at 3, the count, and further calls neither move it nor start
    // again from the front.
    for (Item* p = list.findFirst(cursor); p != nullptr; p = list.findNext(cursor)) {
        visited.push_back(p->id);
    }

    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cursor, 3u);
    for (int again = 0; again < 3; ++again) {
        EXPECT_EQ(list.findNext(cursor), nullptr);
        EXPECT_EQ(cursor, 3u);
    }

    // A cursor far beyond the end also finds nothing, and it is not pulled back to the count.
    cursor = 1000;
    EXPECT_EQ(list.findNext(cursor), nullptr);
    EXPECT_EQ(cursor, 1000u);
}

TEST(PtrListTest, FindFirstOnAnEmptyListLeavesTheCursorAlone)
{
    Pool pool;
    List fresh;
    List emptied;
    fill(pool, emptied, 2);
    emptied.deleteAll();

    // These are two different kinds of empty list: the fresh one has five null slots, while the
    // one emptied by deleteAll has no slots at all. Neither may touch the cursor.
    for (List* list : {&fresh, &emptied}) {
        std::uint32_t cursor = 7;
        EXPECT_EQ(list->findFirst(cursor), nullptr);
        EXPECT_EQ(cursor, 7u);
    }
}

TEST(PtrListTest, LookUpsOutsideTheStoredPointersFindNothing)
{
    Pool pool;
    List list;
    const std::vector<Item*> items = fill(pool, list, 3);
    Item* absent = pool.make(9);

    EXPECT_EQ(list.getIndexOf(absent), PTRLIST_NOT_FOUND);
    // The slots behind the stored pointers are null, but they hold nothing to find.
    EXPECT_EQ(list.getIndexOf(nullptr), PTRLIST_NOT_FOUND);
    EXPECT_EQ(list.getIndexOf(items[2]), 2u);

    // With three pointers in five slots these are the first unused slot 3, the last slot 4, the
    // first index outside the array 5, and the not-found value. The last one means that the result
    // of a failed getIndexOf can be passed to getAt and gives null.
    for (std::uint32_t i : {3u, list.capacity() - 1, list.capacity(), PTRLIST_NOT_FOUND}) {
        EXPECT_EQ(list.getAt(i), nullptr) << "slot " << i;
    }

    list.removeAll();
    EXPECT_EQ(list.getAt(0), nullptr);
    EXPECT_EQ(list.getIndexOf(items[0]), PTRLIST_NOT_FOUND);
}

TEST(PtrListTest, ChangedFlagIsSetByEveryModificationAndNothingElse)
{
    struct Case
    {
        std::string name;
        std::function<void(List&, Item* held, Item* absent)> op;
        bool changes;
    };
    // Removing or deleting a pointer that is not held sets the flag although the contents stay the
    // same, so a set flag does not prove that something was taken out. Adding null, by contrast,
    // leaves the flag clear, and so do operations that concern only the slots.
    const std::vector<Case> cases = {
        {"add", [](List& l, Item*, Item* x) { l.add(x); }, true},
        {"addBefore", [](List& l, Item* h, Item* x) { l.addBefore(x, h); }, true},
        {"addAfter", [](List& l, Item* h, Item* x) { l.addAfter(x, h); }, true},
        {"add null", [](List& l, Item*, Item*) { l.add(nullptr); }, false},
        {"removeItem", [](List& l, Item* h, Item*) { l.removeItem(h); }, true},
        {"removeItem of an absent pointer", [](List& l, Item*, Item* x) { l.removeItem(x); }, true},
        {"deleteItem", [](List& l, Item* h, Item*) { l.deleteItem(h); }, true},
        {"deleteItem of an absent pointer", [](List& l, Item*, Item* x) { l.deleteItem(x); }, true},
        {"removeAll", [](List& l, Item*, Item*) { l.removeAll(); }, true},
        {"deleteAll", [](List& l, Item*, Item*) { l.deleteAll(); }, true},
        {"init", [](List& l, Item*, Item*) { l.init(5); }, false},
        {"grow", [](List& l, Item*, Item*) { l.grow(); }, false},
        {"compact", [](List& l, Item*, Item*) { l.compact(); }, false},
        {"look-ups",
         [](List& l, Item* h, Item* x) {
             std::uint32_t cursor = 0;
             l.findFirst(cursor);
             l.findNext(cursor);
             l.getAt(0);
             l.getIndexOf(h);
             l.getIndexOf(x);
             for (Item* p : l) {
                 (void)p;
             }
         },
         false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool;
        List list;
        // The flag has been cleared again by the time fill returns, so whatever is seen below was
        // caused by the operation under test. The middle item plays the held pointer and a new
        // item 9 the absent one.
        const std::vector<Item*> items = fill(pool, list, 3);

        c.op(list, items[1], pool.make(9));

        EXPECT_EQ(list.isChanged(), c.changes);
    }

    // Only the owner clears the flag; later modifications set it again.
    Pool pool;
    List list;
    fill(pool, list, 1);
    list.add(pool.make(2));
    list.setChanged(false);
    EXPECT_FALSE(list.isChanged());
    list.removeItem(list.getAt(0));
    EXPECT_TRUE(list.isChanged());
}

TEST(PtrListTest, GrowAndCompactKeepThePointersInOrder)
{
    Pool pool;
    List list;
    fill(pool, list, 4);

    list.grow();
    EXPECT_EQ(list.capacity(), 15u);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3, 4}));

    list.compact();
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3, 4}));
    // Compacting gives no slots back: the 15 that grow provided are still there.
    EXPECT_EQ(list.capacity(), 15u);
}

TEST(PtrListTest, AListWithoutSlotsGrowsFromNothing)
{
    // All three ways of emptying also release the slot array, unlike a new list, which starts with
    // five null slots.
    const std::vector<std::pair<std::string, std::function<void(List&)>>> emptyings = {
        {"removeAll", [](List& l) { l.removeAll(); }},
        {"deleteAll", [](List& l) { l.deleteAll(); }},
        {"init with no slots", [](List& l) { l.init(0); }},
    };
    for (const auto& [name, empty] : emptyings) {
        SCOPED_TRACE(name);
        Pool pool;
        List list;
        fill(pool, list, 3);

        empty(list);
        EXPECT_EQ(list.capacity(), 0u);
        EXPECT_EQ(list.count(), 0u);
        EXPECT_TRUE(list.isEmpty());
        EXPECT_EQ(list.begin(), list.end());

        // Growth from zero makes ten slots at the first addition. The tenth addition would fill
        // the last of them, so the array grows once more, to 20.
        for (int id = 1; id <= 10; ++id) {
            list.add(pool.make(id));
            if (id == 1) {
                EXPECT_EQ(list.capacity(), 10u);
            }
        }
        EXPECT_EQ(list.capacity(), 20u);
        EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
}

TEST(PtrListOwnershipTest, AViewEmptiedWithRemoveAllLeavesTheObjectsToTheirOwner)
{
    Pool pool;
    std::vector<Item*> items;
    {
        List owner;
        items = fill(pool, owner, 3);
        {
            List view;
            view.add(items[2]);
            view.add(items[0]);

            // The view holds two objects that belong to the other list. Without this call the
            // destructor of the view would destroy them, and the owner would then destroy them
            // again.
            view.removeAll();

            EXPECT_EQ(view.count(), 0u);
            EXPECT_EQ(pool.destroyed(), 0);
        }
        EXPECT_EQ(pool.destroyed(), 0);
        for (Item* item : items) {
            EXPECT_TRUE(pool.alive(item));
        }
    }
    // The end of the owner's block destroys all three objects, each of them once.
    EXPECT_EQ(pool.destroyed(), 3);
}

TEST(PtrListOwnershipTest, DeleteAllAndTheDestructorDestroyEveryObject)
{
    Pool pool;
    {
        List list;
        fill(pool, list, 7);
        // The list remains usable after deleteAll: it is filled again below, starting from no
        // slots, and the second batch is left to the destructor.
        list.deleteAll();
        EXPECT_EQ(pool.destroyed(), 7);
        EXPECT_EQ(list.capacity(), 0u);
        EXPECT_TRUE(list.isEmpty());

        fill(pool, list, 16); // through two growth steps
    }
    // Seven objects went with deleteAll and sixteen with the destructor. The exact sum also shows
    // that the first seven were not counted again.
    EXPECT_EQ(pool.destroyed(), 7 + 16);
}

TEST(PtrListOwnershipTest, DeleteItemDestroysOnlyAnObjectTheListHolds)
{
    Pool pool;
    List list;
    fill(pool, list, 2);
    Item* stranger = pool.make(9);

    // The stranger belongs to the pool, not to the list, so the list must leave it alive; a null
    // pointer is accepted and does nothing to the contents.
    list.deleteItem(stranger);
    list.deleteItem(nullptr);

    EXPECT_TRUE(pool.alive(stranger));
    EXPECT_EQ(pool.destroyed(), 0);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2}));
}

TEST(PtrListOwnershipTest, MovingHandsTheObjectsOverWhole)
{
    Pool pool;
    List target;
    fill(pool, target, 2); // replaced by the assignment below, so destroyed by it
    {
        List source;
        fill(pool, source, 3);
        // Set by hand because fill has just cleared it. The flag has to travel with the objects
        // through both moves, and the last check reads it from the target.
        source.setChanged(true);

        List middle(std::move(source));
        EXPECT_TRUE(source.isEmpty());
        EXPECT_EQ(source.capacity(), 0u);
        source.add(pool.make(4)); // still usable
        EXPECT_EQ(ids(source), (std::vector<int>{4}));

        target = std::move(middle);
        // The two objects destroyed are those the target held before the assignment; the three
        // that were moved in are still alive.
        EXPECT_EQ(pool.destroyed(), 2);
        EXPECT_TRUE(middle.isEmpty());
    }
    // Only the moved-from list's own later item went with it.
    EXPECT_EQ(pool.destroyed(), 3);
    EXPECT_EQ(ids(target), (std::vector<int>{1, 2, 3}));
    // The source held its three pointers in five slots, and the target must end up with that same
    // number.
    EXPECT_EQ(target.capacity(), 5u);
    EXPECT_TRUE(target.isChanged());
}

} // namespace
} // namespace libraxis
