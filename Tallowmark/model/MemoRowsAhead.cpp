#include "Tallowmark/model/MemoRowsAhead.hpp"

#include <algorithm>
#include <mutex>
#include <ranges>
#include <string_view>
#include <utility>

#include "platform/foundation/Preferences.hpp"
#include "platform/foundation/Utf8.hpp"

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

// Appends to `characters` each character of `text` beyond ASCII that it lacks, while `count` (of
// those appended) stays below the most kept. UTF-8 lets a whole character be found as a substring.
void addCharactersBeyondAscii(std::string_view text, std::string& characters, std::size_t& count) {
    for (std::size_t at = 0; at < text.size() && count < MemoRowsAhead::kCharactersAtMost;) {
        std::size_t length = static_cast<unsigned char>(text[at]) < 0x80
                                 ? 0
                                 : foundation::utf8SequenceLength(text.substr(at));
        if (length == 0) {  // ASCII, or not UTF-8
            ++at;
            continue;
        }
        std::string_view character = text.substr(at, length);
        if (characters.find(character) == std::string::npos) {
            characters += character;
            ++count;
        }
        at += length;
    }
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
        rows_ = readMemoRows(store, key_, [this](std::span<const MemoItem> newestLast) {
            tellNewestCharacters(charactersBeyondAscii(newestLast));
        });
        store_ = &store;
        tellNewestCharacters({});  // when no rows were decoded: nothing more to wait for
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

void MemoRowsAhead::tellNewestCharacters(std::string characters) {
    std::lock_guard lock(newestMutex_);
    if (!newestCharacters_)
        newestCharacters_ = std::move(characters);
    newestTold_.notify_all();
}

std::string MemoRowsAhead::newestCharacters() {
    std::unique_lock lock(newestMutex_);
    newestTold_.wait(lock, [this] { return newestCharacters_.has_value(); });
    return *newestCharacters_;
}

std::string MemoRowsAhead::charactersBeyondAscii(std::span<const MemoItem> newestLast) {
    std::string characters;
    std::size_t count = 0;
    auto add = [&](std::string_view text) { addCharactersBeyondAscii(text, characters, count); };
    std::size_t shown = std::min(newestLast.size(), kMemosOnAScreen);
    for (const MemoItem& memo : newestLast.last(shown) | std::views::reverse) {
        add(memo.text);
        add(memo.fileName);
        add(memo.address);
        for (const TodoItem& item : memo.todoList)
            add(item.text);
    }
    return characters;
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
