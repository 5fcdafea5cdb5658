#pragma once
// Every change of the memo list builds and frees buffers as large as the whole stored collection.
// By default the C library hands such blocks back to the system at once, and touching fresh pages
// again on the next change costs more than the work itself (markedly so on virtual machines).
// Called once at start, this keeps freed blocks of up to 64 MB in the process for reuse.

#include <cstddef>

namespace foundation {

void keepFreedMemoryForReuse();

// Backs [memory, memory + bytes) with pages now, in one request to the system. Touching fresh
// pages one by one costs a fault each, dear on a virtual machine, and on a thread that runs beside
// the program's start each fault also waits on the process's memory map. Without support from
// the system, the pages come as they are touched, as before: false.
bool makeResident(void* memory, std::size_t bytes);

// Asks the system to back the whole large pages (2 MB) inside [memory, memory + bytes) with large
// pages: one fault, or one request, for 2 MB instead of one for each 4 KB page. On a virtual
// machine a fault is dear: on the one measured, touching 4 MB page by page took 14 ms, and in
// large pages 0.3 ms. The small pages at either end stay as they are. False where the system
// keeps no large pages for programs or the range holds no whole one; the memory then works as
// before. Where the system first has to gather a free large page, a fault waits for that (its
// "defrag" setting).
bool adviseLargePages(void* memory, std::size_t bytes);

// For a thread that makes many small blocks of up to `bytes` in all, but not at once (the
// window's build at start): the heap grows once by that much, in large pages that are backed only
// as they are touched, and the blocks that follow start on the first of them. A large page once
// touched stays resident whole, so the resident size grows by up to one large page more than is
// used. Called once per thread; only where freed memory is kept for reuse.
void reserveHeapInLargePages(std::size_t bytes);

// Merges the small blocks the calling thread has freed into larger free ones, now. The C library
// does it lazily, in whichever thread next frees a large block of that thread's heap: after a
// worker freed a decoded collection of 100,000 memos, the main thread freeing a result the
// worker handed it paid 40-60 ms for the worker's heap. A worker calls this before it hands
// results over; it costs nothing when little was freed.
void settleFreedMemory();

}  // namespace foundation
