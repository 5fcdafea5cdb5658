#include "platform/foundation/Memory.hpp"

#include <malloc.h>

#include <cstdlib>

#include "platform/foundation/Log.hpp"

namespace foundation {

void keepFreedMemoryForReuse() {
    constexpr int kLargestKept = 64 << 20;
    if (mallopt(M_MMAP_THRESHOLD, kLargestKept) != 1 ||
        mallopt(M_TRIM_THRESHOLD, 2 * kLargestKept) != 1) {
        logError("Could not tune the allocator", "large buffers are returned after each use");
    }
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
