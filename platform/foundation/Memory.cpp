#include "platform/foundation/Memory.hpp"

#include <malloc.h>

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "platform/foundation/Log.hpp"

namespace foundation {

namespace {

constexpr int kLargestKept = 64 << 20;
std::atomic<bool> freedMemoryKept{false};

}  // namespace

void keepFreedMemoryForReuse() {
    if (mallopt(M_MMAP_THRESHOLD, kLargestKept) != 1 ||
        mallopt(M_TRIM_THRESHOLD, 2 * kLargestKept) != 1) {
        logError("Could not tune the allocator", "large buffers are returned after each use");
        return;
    }
    freedMemoryKept = true;
}

bool makeResident(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    auto first = (reinterpret_cast<std::uintptr_t>(memory) + kPage - 1) & ~(kPage - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(kPage - 1);
    if (end <= first)
        return true;
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)memory;
    (void)bytes;
    return false;
#endif
}

void prepareHeap(std::size_t bytes) {
    // Half the largest kept block: a thread's own heap holds at most 64 MB.
    if (!freedMemoryKept || bytes == 0 || bytes > std::size_t(kLargestKept / 2))
        return;
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return;
    makeResident(block, bytes);
    std::free(block);
}

}  // namespace foundation

namespace foundation {

// A request past the small sizes makes the C library merge the freed small blocks of the
// thread's heap before it looks for room; the block is handed back at once.
void settleFreedMemory() {
    constexpr std::size_t kPastSmallSizes = 4096;
    void* block = std::malloc(kPastSmallSizes);
    // Keeps the compiler from dropping the pair of calls as having no effect.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
}

}  // namespace foundation
