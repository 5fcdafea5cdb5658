#pragma once
// Holds a preferences store's writer thread inside a producer until released, so that values and
// changes handed over after it are still waiting, deterministically.

#include <atomic>
#include <future>
#include <string>

#include "platform/foundation/Preferences.hpp"

namespace testsupport {

class HeldWriter {
  public:
    explicit HeldWriter(foundation::Preferences& prefs) {
        prefs.setDataLater("held", [this] {
            entered_.set_value();
            release_.get_future().wait();
            return std::string("held");
        });
        entered_.get_future().wait();
    }
    ~HeldWriter() { release(); }
    void release() {
        if (!released_.exchange(true))
            release_.set_value();
    }

  private:
    std::promise<void> entered_;
    std::promise<void> release_;
    std::atomic<bool> released_{false};
};

}  // namespace testsupport
