#include "platform/foundation/Memory.hpp"

#include <malloc.h>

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
