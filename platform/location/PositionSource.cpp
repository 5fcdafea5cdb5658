/*
 * Keeps the program's single position source. shared() creates it lazily and puts off opening
 * until the start gate opens; openService then picks either a fixed position from the environment
 * or GeoClue 2. startUpdates and stopUpdates keep a count, and the service runs only while that
 * count is positive. Fixes and events come in through deliver and report, which store the newest
 * state and pass it to each registered listener.
 */
#include "platform/location/PositionSource.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdlib>
#include <string>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/SharedInstance.hpp"
#include "platform/foundation/StartGate.hpp"
#include "platform/location/GeoClueSource.hpp"

namespace location {

namespace {

// Qt's GeoClue source stays silent when the service is missing, so look for it first.
bool geoClueReachable() {
    // Without a bus connection or its interface there is nothing to ask. Otherwise the service
    // counts when it is running now or when the bus can start it on demand.
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = "org.freedesktop.GeoClue2";
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    auto activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

}  // namespace

PositionSource& PositionSource::shared() {
    using Shared = foundation::SharedInstance<PositionSource>;
    if (auto* source = Shared::existing())
        return *source;
    // The gate callback is registered only when the instance is created.
    auto& source = Shared::get([] { return new PositionSource; });
    // Opening GeoClue asks the system bus and loads Qt's positioning plugin: not for the
    // program's first frame. Updates asked for meanwhile start once it is open.
    foundation::StartGate::whenOpen([] {
        // The instance is looked up again because resetForTests may have dropped it before the
        // gate opened; opened_ keeps it from being opened twice.
        auto* source = Shared::existing();
        if (source && !source->opened_)
            source->openSource();
    });
    return source;
}

void PositionSource::resetForTests() {
    foundation::SharedInstance<PositionSource>::drop();
}

PositionSource::PositionSource() = default;
PositionSource::~PositionSource() = default;

bool PositionSource::hasSource() const {
    return fixedPosition_ || geoClue_;
}

void PositionSource::openSource() {
    opened_ = true;
    openService();
    // Starts right away only if updates were asked for before opening.
    if (updaters_ > 0)
        startSource();
}

void PositionSource::openService() {
    // The environment variable comes before GeoClue. An unreadable value leaves no source at all
    // rather than falling back to GeoClue.
    if (const char* text = std::getenv("TALLOWMARK_POSITION")) {
        auto coordinate = parseCoordinatePair(text);
        if (!coordinate) {
            foundation::logError(std::string("reading TALLOWMARK_POSITION \"") + text + "\"",
                                 "expected latitude,longitude in decimal degrees within range; "
                                 "no position source is used");
            report(SourceEvent::noSource);
            return;
        }
        fixedPosition_ = Fix{*coordinate, 0.0, foundation::Clock::now()};
        report(SourceEvent::fixedPosition);
        return;
    }
    if (!geoClueReachable()) {
        foundation::logError("opening the location service",
                             "GeoClue 2 is not on the system bus; no position source is used");
        report(SourceEvent::noSource);
        return;
    }
    // GeoClue's agent asks the user on behalf of the desktop entry; the program only keeps a
    // client while it runs, which is use while in use and never in the background.
    geoClue_ = GeoClueSource::open({
        .positioned = [this](const Fix& fix) { deliver({fix}); },
        .failed =
            [this](SourceEvent event) {
                foundation::logError("reading the position",
                                     event == SourceEvent::accessRefused
                                         ? "the location service refused access"
                                         : "the location service is not available");
                report(event);
            },
    });
    // A null result from open is logged and reported as no source.
    if (!geoClue_) {
        foundation::logError("opening the location service", "GeoClue 2 is not available");
        report(SourceEvent::noSource);
    }
}

PositionSource::ListenerId PositionSource::addListener(Listener listener) {
    // Ids start at 1 and are never reused, so a removed id cannot reach a later listener.
    auto id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void PositionSource::removeListener(ListenerId id) {
    listeners_.erase(id);
}

void PositionSource::startUpdates() {
    // Only the move from zero to one starts the source, and only once it is open; before that, the
    // count is kept for openSource.
    if (++updaters_ == 1 && opened_)
        startSource();
}

void PositionSource::startSource() {
    if (geoClue_) {
        geoClue_->startUpdates();
    } else if (fixedPosition_) {
        // The stand-in answers as a real source would: on a later turn.
        foundation::MainQueue::async([] {
            // The source is looked up again on that turn, and isUpdating is checked, so a stop
            // that comes first means nothing is delivered.
            auto& self = PositionSource::shared();
            if (self.isUpdating() && self.fixedPosition_) {
                auto fix = *self.fixedPosition_;
                fix.timestamp = foundation::Clock::now();
                self.deliver({fix});
            }
        });
    }
}

void PositionSource::stopUpdates() {
    // Stops while the count is already zero are ignored, and only the move from one to zero stops
    // GeoClue.
    if (updaters_ == 0 || --updaters_ != 0)
        return;
    if (geoClue_)
        geoClue_->stopUpdates();
}

void PositionSource::deliver(const std::vector<Fix>& fixes) {
    std::vector<Fix> valid;
    for (const auto& fix : fixes) {
        // Fixes with invalid coordinates are dropped; if none remain, nothing changes.
        if (isValid(fix.coordinate))
            valid.push_back(fix);
    }
    if (valid.empty())
        return;
    lastFix_ = valid.back();
    // While access is not yet granted, the first fix is reported as an event before the positions
    // go out, so listeners see the new authorization first.
    if (authorization_ != Authorization::authorizedWhenInUse &&
        authorization_ != Authorization::authorizedAlways)
        report(SourceEvent::positionReceived);
    // Copied so that listeners may add or remove listeners while being called; the count check
    // skips any removed meanwhile.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) {
        if (listeners_.count(id) && listener.positionsDelivered)
            listener.positionsDelivered(valid);
    }
}

void PositionSource::report(SourceEvent event) {
    // The authorization is replaced and sent to every listener, even when it is unchanged.
    authorization_ = authorizationFor(event);
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) {
        if (listeners_.count(id) && listener.authorizationChanged)
            listener.authorizationChanged(authorization_);
    }
}

}  // namespace location
