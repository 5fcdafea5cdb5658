#include "Tallowmark/model/TimeHelp.hpp"

namespace tallowmark {

void TimeHelp::start(std::function<void(foundation::Date)> callback) {
    // The earlier subscription ends before the new one exists: never two at once.
    canceller.reset();
    canceller = std::make_unique<foundation::RepeatingTimer>(
        1.0, [callback = std::move(callback)] { callback(foundation::Date::now()); });
}

}  // namespace tallowmark
