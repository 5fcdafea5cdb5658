#pragma once
// A one-second ticker for views that show an elapsed time. Starting it replaces the running
// subscription; the holder stops it by resetting `canceller`, and releasing the ticker stops it.

#include <functional>
#include <memory>

#include "platform/foundation/Date.hpp"
#include "platform/foundation/RepeatingTimer.hpp"

namespace tallowmark {

class TimeHelp {
  public:
    std::unique_ptr<foundation::RepeatingTimer> canceller;

    // The callback runs on the main thread with the tick's date, first one second from now.
    void start(std::function<void(foundation::Date)> callback);
};

}  // namespace tallowmark
