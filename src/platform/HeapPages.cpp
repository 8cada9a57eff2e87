#include "platform/HeapPages.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace libraxis::platform {

namespace {
// A huge page on x86-64 and most 64-bit ARM systems.
constexpr std::uintptr_t hugePageBytes = 2 * 1024 * 1024;
// glibc's largest threshold for taking a buffer from mmap instead of the heap.
constexpr int largestMmapThreshold = 32 * 1024 * 1024;
} // namespace

void reserveHeapInLargePages(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    ::mallopt(M_MMAP_THRESHOLD, largestMmapThreshold);
    ::mallopt(M_TRIM_THRESHOLD, INT32_MAX);
    ::mallopt(M_TOP_PAD, static_cast<int>(bytes < INT32_MAX ? bytes : INT32_MAX));
    // An allocation larger than what is left at the top makes the heap grow
    // by the pad now (unless it has grown enough already).
    // (volatile: the compiler would drop an allocation that is never used.)
    void* volatile probe = std::malloc(hugePageBytes);
    std::free(probe);
    // The main heap is one range ending at the break; marking it also covers
    // what the program has already taken, whose pages simply stay as they are.
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t heapBytes = ::mallinfo2().arena;
    if (heapBytes == 0 || heapBytes > end)
        return;
    const std::uintptr_t start = (end - heapBytes + hugePageBytes - 1) & ~(hugePageBytes - 1);
    if (end > start + hugePageBytes)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)bytes;
#endif
}

} // namespace libraxis::platform
