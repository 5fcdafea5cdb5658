#include "platform/foundation/Memory.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

// Blocks of collection size come from the reusable heap instead of mappings of their own.
TEST(Memory, LargeBlocksAreKeptInTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings its own allocator";
#endif
    foundation::keepFreedMemoryForReuse();
    auto mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(8 << 20);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 8 << 20);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    std::free(block);
    EXPECT_GE(mallinfo2().fordblks, static_cast<std::size_t>(8 << 20));
}

}  // namespace
