#pragma once
// A timer on the main loop that calls its tick every interval until cancelled or destroyed.
// Ticks that fall while the main thread is busy come late and are not made up.

#include <functional>
#include <memory>

namespace foundation {

class RepeatingTimer {
  public:
    RepeatingTimer(double intervalSeconds, std::function<void()> tick);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    void cancel();
    bool isRunning() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace foundation
