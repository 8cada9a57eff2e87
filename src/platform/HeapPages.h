#pragma once
// How a batch program asks for its heap. lxstool reads a whole bookshelf or
// change file, builds its entries and writes it back once: tens of MiB of
// memory touched for the first time, where a page fault for every 4 KiB page
// costs more than the reading itself. This asks glibc to grow the heap in
// one large step, to keep large buffers in it and not give memory back, and
// the kernel to back that part of the heap with huge pages where it offers
// them (transparent huge pages in "madvise" or "always" mode). A long-running
// program should not call it: freed memory is never returned to the system.

#include <cstddef>

namespace libraxis::platform {

// Reserves `bytes` of address space at the top of the heap (only pages
// touched take memory) and marks it for huge pages. Harmless where the
// allocator or the kernel does not take part: then it changes nothing.
void reserveHeapInLargePages(std::size_t bytes);

} // namespace libraxis::platform
