#pragma once
// Where change commands live. Reading a change file of 100,000 commands makes
// 100,000 objects of 300 to 650 bytes; a heap allocation and release for each,
// and the page faults of memory touched for the first time, were most of the
// reading time. While a CommandBlocks scope is open on a thread, the commands
// made on that thread are placed one after another in blocks that grow from
// 64 KiB to 2 MiB (those asked to be backed by huge pages where the system
// offers them); a block goes back to the heap when the scope has left it and
// the last command in it is deleted. Commands made outside a scope come from
// the heap one by one. Either way a command is deleted with `delete`, on any
// thread, and may outlive the scope it was made in.

#include <cstddef>

namespace libraxis {

class CommandBlocks {
public:
    CommandBlocks();
    ~CommandBlocks();
    CommandBlocks(const CommandBlocks&) = delete;
    CommandBlocks& operator=(const CommandBlocks&) = delete;

    struct Block;

private:
    friend void* allocateCommand(std::size_t size);
    // Room for `size` bytes in the current block; nullptr when an object of
    // that size is better taken from the heap.
    void* allocate(std::size_t size);

    Block* current_ = nullptr;
    std::size_t nextBlockBytes_;
    CommandBlocks* outer_;
};

// The memory of one command object, and its release (LIFCommands' operator
// new and delete).
void* allocateCommand(std::size_t size);
void releaseCommand(void* object) noexcept;

} // namespace libraxis
