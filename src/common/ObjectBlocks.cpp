#include "common/ObjectBlocks.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace libraxis {

// Every object is preceded by one slot that names its block, or holds null
// for an object taken from the heap by itself; the slot keeps the object
// aligned as operator new would.
struct alignas(alignof(std::max_align_t)) ObjectBlocks::Block {
    explicit Block(std::size_t bytes) : capacity(bytes - sizeof(Block)) {}

    // The objects alive in the block, plus one while a scope still fills it.
    std::atomic<std::size_t> holds{1};
    std::size_t used = 0;
    const std::size_t capacity;
};

namespace {

constexpr std::size_t slot = alignof(std::max_align_t);
constexpr std::size_t firstBlockBytes = 64 * 1024;
constexpr std::size_t largestBlockBytes = 2 * 1024 * 1024;
// Larger objects would waste much of a small block's tail: they come from the heap.
constexpr std::size_t largestInBlock = firstBlockBytes / 16;

thread_local ObjectBlocks* openScope = nullptr;

constexpr std::size_t roundedUp(std::size_t size)
{
    return (size + slot - 1) / slot * slot;
}

// Plain heap memory: where the heap is kept in huge pages (lxstool) the
// blocks are too, and a heap that keeps freed memory hands the same pages to
// the next load. Blocks aligned to huge pages of their own cost more: the
// heap's bookkeeping of the cut-off alignment touches, and so fills, a huge
// page of its own beside each block.
ObjectBlocks::Block* newBlock(std::size_t bytes)
{
    void* memory = std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    return new (memory) ObjectBlocks::Block(bytes);
}

void drop(ObjectBlocks::Block* block) noexcept
{
    if (block->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        std::free(block);
    }
}

char* startOf(ObjectBlocks::Block* block)
{
    return reinterpret_cast<char*>(block) + sizeof(ObjectBlocks::Block);
}

} // namespace

ObjectBlocks::ObjectBlocks() : nextBlockBytes_(firstBlockBytes), outer_(openScope)
{
    openScope = this;
}

ObjectBlocks::~ObjectBlocks()
{
    openScope = outer_;
    if (current_)
        drop(current_);
}

void* ObjectBlocks::allocate(std::size_t size)
{
    if (size > largestInBlock)
        return nullptr;
    const std::size_t needed = slot + roundedUp(size);
    if (!current_ || current_->capacity - current_->used < needed) {
        Block* fresh = newBlock(nextBlockBytes_);
        if (nextBlockBytes_ < largestBlockBytes)
            nextBlockBytes_ *= 2;
        if (current_)
            drop(current_);
        current_ = fresh;
    }
    char* at = startOf(current_) + current_->used;
    current_->used += needed;
    current_->holds.fetch_add(1, std::memory_order_relaxed);
    *reinterpret_cast<Block**>(at) = current_;
    return at + slot;
}

void* allocateInBlocks(std::size_t size)
{
    if (openScope)
        if (void* memory = openScope->allocate(size))
            return memory;
    char* at = static_cast<char*>(::operator new(slot + size));
    *reinterpret_cast<ObjectBlocks::Block**>(at) = nullptr;
    return at + slot;
}

void releaseFromBlocks(void* object) noexcept
{
    if (!object)
        return;
    char* at = static_cast<char*>(object) - slot;
    ObjectBlocks::Block* block = *reinterpret_cast<ObjectBlocks::Block**>(at);
    if (block)
        drop(block);
    else
        ::operator delete(at);
}

} // namespace libraxis
