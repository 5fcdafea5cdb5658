#pragma once
// The program's one position source. It runs GeoClue 2 (GeoClueSource) while at least one
// provider wants updates, asking for use while the program runs only. TALLOWMARK_POSITION=lat,lon
// stands in for a source on machines without one. Its newest fix outlives the providers, so that
// each new provider starts from it. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/location/Authorization.hpp"
#include "platform/location/Fix.hpp"

namespace location {

class GeoClueSource;

class PositionSource {
  public:
    struct Listener {
        std::function<void(Authorization)> authorizationChanged;
        std::function<void(const std::vector<Fix>&)> positionsDelivered;
    };
    using ListenerId = std::uint64_t;

    static PositionSource& shared();
    // Tests: drops the source and reads TALLOWMARK_POSITION afresh on next use.
    static void resetForTests();

    Authorization authorization() const { return authorization_; }
    std::optional<Fix> lastFix() const { return lastFix_; }
    bool isUpdating() const { return updaters_ > 0; }
    // True when a real service or the stand-in position exists.
    bool hasSource() const;

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

    // Counted: updates run while more starts than stops were asked for.
    void startUpdates();
    void stopUpdates();

    // What the service reports; the Qt source calls these, and so can tests.
    void deliver(const std::vector<Fix>& fixes);
    void report(SourceEvent event);

    ~PositionSource();

  private:
    PositionSource();
    void openSource();
    void openService();
    void startSource();

    std::unique_ptr<GeoClueSource> geoClue_;
    std::optional<Fix> fixedPosition_;
    Authorization authorization_ = Authorization::notDetermined;
    std::optional<Fix> lastFix_;
    std::map<ListenerId, Listener> listeners_;
    ListenerId nextListener_ = 1;
    int updaters_ = 0;
    bool opened_ = false;
};

}  // namespace location
