#pragma once
// The stored memos read on a thread of their own from the very start of the program, while its
// libraries load and its window is built; the first load of the collection takes them instead of
// reading the store itself. Only a program that already holds the store lock reads ahead. Rows
// read ahead are handed over only while the key is unchanged since they were read; otherwise the
// load reads the store as it is then. Once the rows are handed over, the texts of their
// identifiers are made on the same thread, while the collection loads and the window is built.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Tallowmark/model/IdentifierTexts.hpp"
#include "Tallowmark/model/MemoRows.hpp"
#include "platform/foundation/Uuid.hpp"

namespace foundation {
class Preferences;
}

namespace tallowmark {

class MemoRowsAhead {
  public:
    // Starts reading `key` of the standard store (opening it) on a thread of its own.
    explicit MemoRowsAhead(std::string key);
    // Waits for the reading to end; rows never taken are dropped.
    ~MemoRowsAhead();
    MemoRowsAhead(const MemoRowsAhead&) = delete;
    MemoRowsAhead& operator=(const MemoRowsAhead&) = delete;

    // Whether the reading is still under way: until then, taking the rows waits for it.
    bool reading() const { return !read_.load(std::memory_order_acquire); }
    // Returns once the rows are read.
    void finishReading();

    // The rows of `key` read ahead, when they were read from `preferences` and the key has not
    // changed since; otherwise `key` read from `preferences` now. Rows read ahead are handed over
    // once.
    static std::optional<StoredMemos> takeOrRead(const foundation::Preferences& preferences,
                                                 const std::string& key);

    // The texts of `newestFirst` when they are the identifiers of the memos read ahead, newest
    // first, in the same order; otherwise none. Waits while they are made; handed over once.
    static std::optional<IdentifierTexts> takeIdentifierTexts(
        std::span<const foundation::Uuid> newestFirst);

  private:
    std::optional<std::optional<StoredMemos>> take(const foundation::Preferences& preferences,
                                                   const std::string& key);
    std::optional<IdentifierTexts> identifierTextsFor(
        std::span<const foundation::Uuid> newestFirst);

    void makeIdentifierTexts();

    std::string key_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const foundation::Preferences* store_ = nullptr;
    std::uint64_t revision_ = 0;
    std::optional<StoredMemos> rows_;
    bool taken_ = false;
    std::atomic<bool> read_{false};
    // Set before the rows are handed over, and only read after.
    std::vector<foundation::Uuid> newestFirst_;
    std::optional<IdentifierTexts> identifierTexts_;
    enum class TextsAsked { notYet, matched, refused } textsAsked_ = TextsAsked::notYet;
    std::thread reader_;
};

}  // namespace tallowmark
