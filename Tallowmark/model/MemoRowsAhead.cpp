#include "Tallowmark/model/MemoRowsAhead.hpp"

#include <mutex>
#include <utility>

#include "platform/foundation/Preferences.hpp"

namespace tallowmark {

namespace {

// The one reading ahead now, for the first load to find.
std::mutex& readingAheadMutex() {
    static std::mutex mutex;
    return mutex;
}

MemoRowsAhead*& readingAhead() {
    static MemoRowsAhead* reading = nullptr;
    return reading;
}

}  // namespace

MemoRowsAhead::MemoRowsAhead(std::string key) : key_(std::move(key)) {
    {
        std::lock_guard lock(readingAheadMutex());
        readingAhead() = this;
    }
    reader_ = std::thread([this] {
        const foundation::Preferences& store = foundation::Preferences::standard();
        // Taken before the read: a change made while it runs makes the rows stale.
        revision_ = store.revision(key_);
        rows_ = readMemoRows(store, key_);
        store_ = &store;
        read_.store(true, std::memory_order_release);
    });
}

MemoRowsAhead::~MemoRowsAhead() {
    {
        std::lock_guard lock(readingAheadMutex());
        if (readingAhead() == this)
            readingAhead() = nullptr;
    }
    finishReading();
}

void MemoRowsAhead::finishReading() {
    if (reader_.joinable())
        reader_.join();
}

std::optional<std::optional<StoredMemos>> MemoRowsAhead::take(
    const foundation::Preferences& preferences, const std::string& key) {
    finishReading();
    if (std::exchange(taken_, true) || key != key_ || &preferences != store_ ||
        preferences.revision(key) != revision_)
        return std::nullopt;
    return std::move(rows_);
}

std::optional<StoredMemos> MemoRowsAhead::takeOrRead(const foundation::Preferences& preferences,
                                                     const std::string& key) {
    std::optional<std::optional<StoredMemos>> ahead;
    {
        std::lock_guard lock(readingAheadMutex());
        if (MemoRowsAhead* reading = readingAhead())
            ahead = reading->take(preferences, key);
    }
    if (ahead)
        return std::move(*ahead);
    return readMemoRows(preferences, key);
}

}  // namespace tallowmark
