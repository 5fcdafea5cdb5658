#include "Tallowmark/model/MemoRowsAhead.hpp"

#include <algorithm>
#include <mutex>
#include <ranges>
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
        if (rows_) {
            newestFirst_.reserve(rows_->oldestFirst.size());
            for (const MemoItem& memo : rows_->oldestFirst | std::views::reverse)
                newestFirst_.push_back(memo.id);
        }
        {
            std::lock_guard lock(mutex_);
            read_.store(true, std::memory_order_release);
        }
        changed_.notify_all();
        makeIdentifierTexts();
    });
}

MemoRowsAhead::~MemoRowsAhead() {
    {
        std::lock_guard lock(readingAheadMutex());
        if (readingAhead() == this)
            readingAhead() = nullptr;
    }
    reader_.join();
}

void MemoRowsAhead::finishReading() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return read_.load(std::memory_order_relaxed); });
}

// After the rows are handed over: taking them into the collection and building the window up to
// the list keep the main thread longer than this takes.
void MemoRowsAhead::makeIdentifierTexts() {
    IdentifierTexts made = identifierTextsOf(newestFirst_);
    std::lock_guard lock(mutex_);
    if (textsAsked_ == TextsAsked::refused) {
        newestFirst_ = {};
        return;
    }
    identifierTexts_ = std::move(made);
    changed_.notify_all();
}

std::optional<IdentifierTexts> MemoRowsAhead::identifierTextsFor(
    std::span<const foundation::Uuid> newestFirst) {
    std::unique_lock lock(mutex_);
    if (!read_.load(std::memory_order_relaxed) || textsAsked_ != TextsAsked::notYet)
        return std::nullopt;
    // Only read, here and by the thread that makes the texts.
    if (!std::ranges::equal(newestFirst, newestFirst_)) {
        textsAsked_ = TextsAsked::refused;
        if (identifierTexts_)  // made already: the thread is done with the identifiers
            newestFirst_ = {};
        identifierTexts_.reset();
        return std::nullopt;
    }
    textsAsked_ = TextsAsked::matched;
    changed_.wait(lock, [this] { return identifierTexts_.has_value(); });
    newestFirst_ = {};
    return std::exchange(identifierTexts_, std::nullopt);
}

std::optional<IdentifierTexts> MemoRowsAhead::takeIdentifierTexts(
    std::span<const foundation::Uuid> newestFirst) {
    std::lock_guard lock(readingAheadMutex());
    MemoRowsAhead* reading = readingAhead();
    return reading ? reading->identifierTextsFor(newestFirst) : std::nullopt;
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
