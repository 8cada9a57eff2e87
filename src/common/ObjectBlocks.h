#pragma once
// Where objects made by the thousand while a file is read live: change
// commands (300 to 650 bytes each) and bookshelf entries (about 200). A heap
// allocation and release for each, and the page faults of memory touched for
// the first time, were most of the reading time. While an ObjectBlocks scope
// is open on a thread, the objects of the classes that take part (through
// their own operator new and delete) made on that thread are placed one
// after another in blocks that grow from 64 KiB to 2 MiB; a block goes back
// to the heap when the scope has left it and the last object in it is
// deleted.
// Objects made outside a scope come from the heap one by one. Either way an
// object is deleted with `delete`, on any thread, and may outlive the scope
// it was made in.

#include <cstddef>

namespace libraxis {

class ObjectBlocks {
public:
    ObjectBlocks();
    ~ObjectBlocks();
    ObjectBlocks(const ObjectBlocks&) = delete;
    ObjectBlocks& operator=(const ObjectBlocks&) = delete;

    struct Block;

private:
    friend void* allocateInBlocks(std::size_t size);
    // Room for `size` bytes in the current block; nullptr when an object of
    // that size is better taken from the heap.
    void* allocate(std::size_t size);

    Block* current_ = nullptr;
    std::size_t nextBlockBytes_;
    ObjectBlocks* outer_;
};

// The memory of one object, and its release (the operator new and delete of
// the classes that take part).
void* allocateInBlocks(std::size_t size);
void releaseFromBlocks(void* object) noexcept;

} // namespace libraxis
