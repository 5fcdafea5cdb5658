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
constexpr std::uintptr_t kLargePage = 2 << 20;
std::atomic<bool> freedMemoryKept{false};

std::uintptr_t roundDown(std::uintptr_t at, std::uintptr_t unit) {
    return at & ~(unit - 1);
}

std::uintptr_t roundUp(std::uintptr_t at, std::uintptr_t unit) {
    return roundDown(at + unit - 1, unit);
}

std::uintptr_t address(void* memory) {
    return reinterpret_cast<std::uintptr_t>(memory);
}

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
    auto first = roundUp(address(memory), kPage);
    auto end = roundDown(address(memory) + bytes, kPage);
    if (end <= first)
        return true;
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)memory;
    (void)bytes;
    return false;
#endif
}

bool adviseLargePages(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    auto first = roundUp(address(memory), kLargePage);
    auto end = roundDown(address(memory) + bytes, kLargePage);
    if (end <= first)
        return false;
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
#else
    (void)memory;
    (void)bytes;
    return false;
#endif
}

namespace {

// Half the largest kept block: a thread's own heap holds at most 64 MB.
bool keptWhenFreed(std::size_t bytes) {
    return freedMemoryKept && bytes != 0 && bytes <= std::size_t(kLargestKept / 2);
}

}  // namespace

void reserveHeapInLargePages(std::size_t bytes) {
    thread_local void* heldBelowLargePages = nullptr;
    if (heldBelowLargePages != nullptr || !keptWhenFreed(bytes))
        return;
    void* block = std::malloc(bytes + kLargePage);
    if (block == nullptr)
        return;
    std::size_t belowFirstLargePage = roundUp(address(block), kLargePage) - address(block);
    if (!adviseLargePages(block, bytes + kLargePage) || belowFirstLargePage == 0) {
        std::free(block);
        return;
    }
    // Shrunk in place to what lies below the first large page, and held for the thread's life
    // without being touched: the rest goes back to the top of the heap, where the blocks that
    // follow come from, so they start on that large page.
    void* shrunk = std::realloc(block, belowFirstLargePage);
    heldBelowLargePages = shrunk != nullptr ? shrunk : block;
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
