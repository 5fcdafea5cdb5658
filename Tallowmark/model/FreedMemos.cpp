#include "Tallowmark/model/FreedMemos.hpp"

#include <thread>
#include <utility>

#include "platform/foundation/Memory.hpp"

namespace tallowmark {

void freeElsewhere(std::vector<MemoItem> memos) {
    if (memos.empty())
        return;
    std::thread([memos = std::move(memos)]() mutable {
        std::vector<MemoItem>().swap(memos);
        // The freed blocks are merged here, not by the next large allocation of the window.
        foundation::settleFreedMemory();
    }).detach();
}

}  // namespace tallowmark
