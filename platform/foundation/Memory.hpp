#pragma once
// Every change of the memo list builds and frees buffers as large as the whole stored collection.
// By default the C library hands such blocks back to the system at once, and touching fresh pages
// again on the next change costs more than the work itself (markedly so on virtual machines).
// Called once at start, this keeps freed blocks of up to 64 MB in the process for reuse.

namespace foundation {

void keepFreedMemoryForReuse();

// Merges the small blocks the calling thread has freed into larger free ones, now. The C library
// does it lazily, in whichever thread next frees a large block of that thread's heap: after a
// worker freed a decoded collection of 100,000 memos, the main thread freeing a result the
// worker handed it paid 40-60 ms for the worker's heap. A worker calls this before it hands
// results over; it costs nothing when little was freed.
void settleFreedMemory();

}  // namespace foundation
