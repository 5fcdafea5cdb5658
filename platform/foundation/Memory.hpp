#pragma once
// Every change of the memo list builds and frees buffers as large as the whole stored collection.
// By default the C library hands such blocks back to the system at once, and touching fresh pages
// again on the next change costs more than the work itself (markedly so on virtual machines).
// Called once at start, this keeps freed blocks of up to 64 MB in the process for reuse.

namespace foundation {

void keepFreedMemoryForReuse();

}  // namespace foundation
