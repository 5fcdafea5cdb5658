#include "platform/foundation/Memory.hpp"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// How many pages of [memory, memory + bytes) are backed now.
std::size_t residentPages(void* memory, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto first = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(page - 1);
    std::vector<unsigned char> states((end - first) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, states.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char state : states)
        resident += state & 1;
    return resident;
}

// Whether this system backs pages on request (Linux 5.14 and later).
bool pagesBackedOnRequest() {
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    bool backed = foundation::makeResident(mapped, page);
    munmap(mapped, page);
    return backed;
}

TEST(Memory, MadeResidentPagesAreBackedBeforeTheyAreTouched) {
    if (!pagesBackedOnRequest())
        GTEST_SKIP() << "this system backs pages only as they are touched";
    constexpr std::size_t kBytes = 8 << 20;
    void* mapped =
        mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    ASSERT_EQ(residentPages(mapped, kBytes), 0u);
    EXPECT_TRUE(foundation::makeResident(mapped, kBytes));
    EXPECT_EQ(residentPages(mapped, kBytes), kBytes / std::size_t(sysconf(_SC_PAGESIZE)));
    munmap(mapped, kBytes);
}

constexpr std::size_t kLargePage = 2 << 20;

// Whether this system hands a program large pages where it asks for them.
bool largePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return modes.find("[always]") != std::string::npos ||
           modes.find("[madvise]") != std::string::npos;
}

long faultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

TEST(Memory, AdvisedMemoryIsBackedALargePageAtATime) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow of the memory takes faults of its own";
#endif
    if (!largePagesOnRequest())
        GTEST_SKIP() << "this system keeps no large pages for programs";
    constexpr std::size_t kBytes = 4 * kLargePage;
    void* mapped = mmap(nullptr, kBytes + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto first = (reinterpret_cast<std::uintptr_t>(mapped) + kLargePage - 1) & ~(kLargePage - 1);
    auto* memory = reinterpret_cast<unsigned char*>(first);
    EXPECT_FALSE(foundation::adviseLargePages(memory + 4096, kLargePage))
        << "no whole large page inside";
    ASSERT_TRUE(foundation::adviseLargePages(memory, kBytes));
    auto* touched = static_cast<volatile unsigned char*>(memory);
    long before = faultsOfThisThread();
    for (std::size_t at = 0; at < kBytes; at += 4096)
        touched[at] = 1;
    // 2,048 faults in pages of 4 KB.
    EXPECT_LE(faultsOfThisThread() - before, 8);
    munmap(mapped, kBytes + kLargePage);
}

// Faults taken while this thread makes 4 MB of small blocks and writes them, after its heap was
// reserved for 8 MB.
long faultsOfSmallBlocksAfterAReservedHeap() {
    foundation::keepFreedMemoryForReuse();
    foundation::reserveHeapInLargePages(8 << 20);
    constexpr std::size_t kBlocks = 8192;
    constexpr std::size_t kBlockBytes = 512;
    std::vector<void*> blocks(kBlocks);
    long before = faultsOfThisThread();
    for (void*& block : blocks) {
        block = std::malloc(kBlockBytes);
        std::memset(block, 1, kBlockBytes);
    }
    long faults = faultsOfThisThread() - before;
    for (void* block : blocks)
        std::free(block);
    return faults;
}

// The main thread at start, which makes the window's many small blocks. Measured in a process of
// its own, whose heap no other test has used.
TEST(Memory, SmallBlocksOfAReservedHeapComeInLargePages) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer brings its own allocator";
#endif
    if (!largePagesOnRequest())
        GTEST_SKIP() << "this system keeps no large pages for programs";
    // Started afresh rather than forked from this process.
    std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 1,024 faults in pages of 4 KB.
    EXPECT_EXIT(
        {
            long faults = faultsOfSmallBlocksAfterAReservedHeap();
            std::fprintf(stderr, "%ld faults\n", faults);
            std::_Exit(faults <= 16 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "faults");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
