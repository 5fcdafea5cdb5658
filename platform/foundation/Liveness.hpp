#pragma once
// Tells deferred work (queued blocks, timers, callbacks of other objects) whether the object that
// queued it still exists. The owner holds a Liveness member; the work captures its token:
//     queue([this, alive = liveness_.token()] { if (alive.expired()) return; ... });
// Main thread only: the token says nothing about an object being destroyed on another thread.

#include <memory>

namespace foundation {

class Liveness {
  public:
    using Token = std::weak_ptr<const void>;

    Liveness() = default;
    // A copy or move of the owner is another object: it gets a token of its own.
    Liveness(const Liveness&) {}
    Liveness& operator=(const Liveness&) { return *this; }

    Token token() const { return alive_; }

  private:
    std::shared_ptr<const void> alive_ = std::make_shared<char>(0);
};

}  // namespace foundation
