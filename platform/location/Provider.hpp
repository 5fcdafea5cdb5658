#pragma once
// The observable position for a screen: the authorization state and the newest fix, each change
// announced to subscribers just before it happens. Updates start when a provider is made; the
// program's one position source hands each new provider its last fix. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Observable.hpp"
#include "platform/location/Authorization.hpp"
#include "platform/location/Fix.hpp"
#include "platform/location/PositionSource.hpp"

namespace location {

class Provider : public foundation::Observable {
  public:
    // How long a caller waits for a first fix before going on without one.
    static constexpr double kFirstFixWait = 5.0;

    Provider();
    ~Provider() override;
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const std::optional<Authorization>& locationStatus() const { return locationStatus_; }
    const std::optional<Fix>& lastLocation() const { return lastLocation_; }
    void setLocationStatus(std::optional<Authorization> status);
    void setLastLocation(std::optional<Fix> fix);

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }

    // The source's reports. An empty delivery changes nothing; otherwise only the newest counts.
    void authorizationChanged(Authorization status);
    void positionsDelivered(const std::vector<Fix>& fixes);

    // Answers on a later turn of the main queue with the last fix, waiting up to `seconds` on the
    // main queue's clock for a first one; with nothing when none came. Never a made-up position.
    // Answers still waiting when the provider goes away are dropped.
    void waitForFix(double seconds, std::function<void(std::optional<Fix>)> done);

  private:
    struct Waiter {
        foundation::MainQueue::Ticket timeout = 0;
        std::function<void(std::optional<Fix>)> done;
    };
    void answerWaiters();

    std::optional<Authorization> locationStatus_;
    std::optional<Fix> lastLocation_;
    bool updating_ = false;
    PositionSource::ListenerId listener_ = 0;
    std::map<std::uint64_t, Waiter> waiters_;
    std::uint64_t nextWaiter_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace location
