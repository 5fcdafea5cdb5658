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
        if (rows_) {
            newestFirst_.reserve(rows_->oldestFirst.size());
            for (const MemoItem& memo : rows_->oldestFirst | std::views::reverse)
                newestFirst_.push_back(memo.id);
        }
        tellNewestCharacters({});  // when no rows were decoded: nothing more to wait for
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

void MemoRowsAhead::tellNewestCharacters(std::string characters) {
    std::lock_guard lock(mutex_);
    if (!newestCharacters_)
        newestCharacters_ = std::move(characters);
    changed_.notify_all();
}

std::string MemoRowsAhead::newestCharacters() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return newestCharacters_.has_value(); });
    return *newestCharacters_;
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
