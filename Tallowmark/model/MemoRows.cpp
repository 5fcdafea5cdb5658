#include "Tallowmark/model/MemoRows.hpp"

#include <algorithm>
#include <string_view>
#include <thread>

#include "Tallowmark/model/MemoItems.hpp"
#include "Tallowmark/model/RecordCoding.hpp"
#include "platform/foundation/ElementBatch.hpp"
#include "platform/foundation/Memory.hpp"
#include "platform/foundation/Preferences.hpp"

namespace tallowmark {

namespace {

// Below this many memos a thread costs more than it saves, above all on a busy machine, where
// the reading thread waits for threads that wait for a core.
constexpr std::size_t kMemosPerWorker = 16000;
// Nor is a thread worth it to touch less memory than this.
constexpr std::size_t kBytesPerToucher = 4 << 20;

std::size_t threadsAtMost() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Writes to every page of fresh memory on several threads at once. Where touching a page the
// first time is dear (a virtual machine backs it only then), one thread making the memos in it
// would wait for every page in turn. Less than that is backed in one request to the system. In
// large pages where the system has them: far fewer to back.
void touchPages(void* memory, std::size_t bytes) {
    constexpr std::size_t kPage = 4096;
    foundation::adviseLargePages(memory, bytes);
    std::size_t threads = std::min(threadsAtMost(), bytes / kBytesPerToucher);
    if (threads < 2) {
        foundation::makeResident(memory, bytes);
        return;
    }
    auto* first = static_cast<volatile unsigned char*>(memory);
    std::vector<std::thread> touching;
    touching.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        touching.emplace_back([first, from = bytes * t / threads, to = bytes * (t + 1) / threads] {
            for (std::size_t at = from; at < to; at += kPage)
                first[at] = 0;
            first[to - 1] = 0;
        });
    }
    for (auto& thread : touching)
        thread.join();
}

// Each memo is read into its final place: the i-th stored memo (the newest first) is the i-th
// from the end of the memos kept oldest first.
class MemoRowsReader : public foundation::ElementsReader {
  public:
    std::vector<MemoItem> memos;

    bool wasSized() const { return sized_; }

    std::size_t sized(std::size_t count) override {
        sized_ = true;
        memos.reserve(MemoItems::capacityFor(count));
        touchPages(memos.data(), count * sizeof(MemoItem));
        memos.resize(count, MemoItem(MemoItem::Blank{}));
        return std::min(threadsAtMost(), count / kMemosPerWorker);
    }

    bool take(foundation::ElementBatch& batch) override {
        if (batch.first > memos.size() || batch.count > memos.size() - batch.first)
            return false;
        MemoItem* newest = memos.data() + (memos.size() - 1 - batch.first);
        std::size_t read = 0;
        bool parsed =
            json::parseElementRun(batch.elements(), batch.length(), [&](const json::Value& value) {
                return read < batch.count && json::readRecord(value, *(newest - read++));
            });
        // A row holding more than one element would shift every memo after it.
        return parsed && read == batch.count;
    }

  private:
    bool sized_ = false;
};

// The second reading, after a row spoiled the first: every row decoded by itself, on the reading
// thread, and kept whatever it holds.
class MemoRowsSalvager : public foundation::ElementsReader {
  public:
    StoredMemos found;  // newest first until finished

    std::size_t sized(std::size_t count) override {
        found.oldestFirst.reserve(MemoItems::capacityFor(count));
        return 0;
    }

    bool take(foundation::ElementBatch& batch) override {
        std::size_t begin = 0;
        for (std::size_t i = 0; i < batch.count && i < batch.ends.size(); ++i) {
            std::size_t end = batch.ends[i];
            readRow(batch.first + i, std::string_view(batch.bytes).substr(begin, end - begin));
            begin = end + 1;
        }
        return true;
    }

    StoredMemos finish() {
        std::reverse(found.oldestFirst.begin(), found.oldestFirst.end());
        return std::move(found);
    }

  private:
    void readRow(std::size_t index, std::string_view row) {
        std::string text(row);
        std::vector<MemoItem> memos;
        bool parsed = json::parseElementRun(text.data(), row.size(), [&](const json::Value& value) {
            return json::readRecord(value, memos.emplace_back(MemoItem::Blank{}));
        });
        if (!parsed || memos.empty()) {
            found.unreadable.push_back({index, std::string(row)});
            return;
        }
        found.rowsHoldSeveral = found.rowsHoldSeveral || memos.size() > 1;
        for (MemoItem& memo : memos)
            found.oldestFirst.push_back(std::move(memo));
    }
};

}  // namespace

std::optional<StoredMemos> readMemoRows(const foundation::Preferences& preferences,
                                        const std::string& key) {
    {
        MemoRowsReader reader;
        if (preferences.readElements(key, reader))
            return StoredMemos{std::move(reader.memos), {}, false};
        if (!reader.wasSized())
            return std::nullopt;  // not kept as rows, or they could not be read
    }
    MemoRowsSalvager salvager;
    if (!preferences.readElements(key, salvager))
        return std::nullopt;
    return salvager.finish();
}

}  // namespace tallowmark
