#pragma once
// The composer's location provider. Positioning starts when it is made and stops on request.
// The desktop location source is not connected yet: it starts, publishes nothing and stops.

#include <cstdint>

#include "platform/foundation/Observable.hpp"

namespace tallowmark {

class LocationManager : public foundation::Observable {
  public:
    LocationManager();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }

    // How many providers were ever made in this process (each one starts positioning).
    static std::uint64_t madeCount();

  private:
    bool updating_ = false;
};

}  // namespace tallowmark
