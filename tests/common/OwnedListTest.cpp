/*
 * Checks the helpers for a list that owns its objects through unique_ptr: finding and taking out
 * an object by its address, destroying them all, and going through them as plain references. Each
 * Item enters its id in a set when it is destroyed, which lets a test see what has gone and when.
 * That set is declared before the list in each test, because destructors run by the list still
 * write to it.
 */
#include "common/OwnedList.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace libraxis {
namespace {

// An element that notes its destruction, and what its owner's list held at that moment.
struct Item {
    Item(std::set<int>& destroyed, int id, const OwnedList<Item>* owner = nullptr)
        : destroyed(destroyed), id(id), owner(owner)
    {
    }
    ~Item()
    {
        destroyed.insert(id);
        if (owner)
            ownerSizeAtDestruction = owner->size();
    }

    std::set<int>& destroyed;
    int id;
    const OwnedList<Item>* owner;
    // Static, because the items are gone by the time the test reads it. Each item with an owner
    // overwrites the value, so it ends up holding what the last one saw.
    static inline std::size_t ownerSizeAtDestruction = 0;
};

std::vector<int> ids(const OwnedList<Item>& list)
{
    std::vector<int> result;
    for (const Item& item : refsOf(list))
        result.push_back(item.id);
    return result;
}

TEST(OwnedList, TakingOutHandsOverOnlyAnObjectTheListHolds)
{
    std::set<int> destroyed;
    OwnedList<Item> list;
    for (int id = 1; id <= 3; ++id)
        list.push_back(std::make_unique<Item>(destroyed, id));
    Item stranger(destroyed, 9);

    // The stranger lives on the stack. Handing it out in a unique_ptr would delete an object that
    // was never allocated, so the answer must be null and the list must stay as it was.
    EXPECT_EQ(takeOut(list, &stranger), nullptr);
    EXPECT_EQ(takeOut(list, static_cast<const Item*>(nullptr)), nullptr);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3}));
    // An object that is not held is reported by the position size(), one past the last valid
    // index.
    EXPECT_EQ(positionOf(list, &stranger), list.size());

    const Item* second = list[1].get();
    EXPECT_EQ(positionOf(list, second), 1u);
    std::unique_ptr<Item> taken = takeOut(list, second);
    EXPECT_EQ(taken.get(), second);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 3})) << "the rest keep their order";
    // Taking out moves ownership to the caller; the object is destroyed only when the caller lets
    // go of it.
    EXPECT_TRUE(destroyed.empty());
    taken.reset();
    EXPECT_EQ(destroyed, std::set<int>{2});
}

TEST(OwnedList, DestroyingAllEmptiesTheListBeforeAnyObjectGoes)
{
    std::set<int> destroyed;
    OwnedList<Item> list;
    for (int id = 1; id <= 3; ++id)
        list.push_back(std::make_unique<Item>(destroyed, id, &list));
    // No list here has 99 items, so the 0 expected below can only have been written by a
    // destructor.
    Item::ownerSizeAtDestruction = 99;
    destroyAll(list);
    EXPECT_EQ(destroyed, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(Item::ownerSizeAtDestruction, 0u) << "a destructor that looks at the list finds it empty";
    EXPECT_TRUE(list.empty());
}

TEST(OwnedList, ReferencesFollowTheListAndChangeTheObjectsInPlace)
{
    std::set<int> destroyed;
    OwnedList<Item> list;
    for (int id = 1; id <= 3; ++id)
        list.push_back(std::make_unique<Item>(destroyed, id));
    const Item* first = list.front().get();
    for (Item& item : refsOf(list))
        item.id *= 10;
    EXPECT_EQ(ids(list), (std::vector<int>{10, 20, 30}));
    auto view = refsOf(list);
    EXPECT_EQ(view.size(), 3u);
    EXPECT_EQ(&view[0], first);
    list.push_back(std::make_unique<Item>(destroyed, 40)); // the vector may move its pointers, not the objects
    EXPECT_EQ(&refsOf(list)[0], first);
}

} // namespace
} // namespace libraxis
