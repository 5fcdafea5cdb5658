#pragma once
// An object whose published fields tell subscribers that they are about to change.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace foundation {

class Observable;

// Ends its subscription when destroyed or reset; movable, not copyable.
class Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<std::map<std::uint64_t, std::function<void()>>> table,
                 std::uint64_t key)
        : table_(std::move(table)), key_(key) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            table_ = std::move(other.table_);
            key_ = other.key_;
            other.table_.reset();
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto table = table_.lock())
            table->erase(key_);
        table_.reset();
    }
    bool active() const { return !table_.expired(); }

  private:
    std::weak_ptr<std::map<std::uint64_t, std::function<void()>>> table_;
    std::uint64_t key_ = 0;
};

class Observable {
  public:
    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() = default;

    // The callback runs on the main thread before each change of a published field.
    [[nodiscard]] Subscription subscribe(std::function<void()> willChange) {
        auto key = nextKey_++;
        (*subscribers_)[key] = std::move(willChange);
        return Subscription(subscribers_, key);
    }

  protected:
    void publishWillChange() {
        // A callback may subscribe or unsubscribe; iterate over a snapshot.
        auto snapshot = *subscribers_;
        for (auto& [key, callback] : snapshot) {
            if (subscribers_->count(key))
                callback();
        }
    }

  private:
    std::shared_ptr<std::map<std::uint64_t, std::function<void()>>> subscribers_ =
        std::make_shared<std::map<std::uint64_t, std::function<void()>>>();
    std::uint64_t nextKey_ = 1;
};

}  // namespace foundation
