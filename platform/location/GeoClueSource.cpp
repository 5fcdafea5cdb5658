/*
 * Adapts Qt Positioning's geoclue2 source to the GeoClueSource interface. open creates the source
 * under a plain QObject context and connects its position and error signals to the caller's
 * callbacks, with that context as receiver. It then wraps both in QtGeoClueSource, whose
 * destruction destroys the context, deleting the source and ending the connections. Positions
 * become Fix values, and errors become SourceEvent values, with no-error and timeouts dropped.
 */
#include "platform/location/GeoClueSource.hpp"

#include <QGeoPositionInfoSource>
#include <QObject>

#include "platform/foundation/Clock.hpp"

namespace location {

namespace {

Fix fixFrom(const QGeoPositionInfo& info) {
    Fix fix;
    fix.coordinate = {info.coordinate().latitude(), info.coordinate().longitude()};
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    // Without a valid timestamp the fix takes the current wall time; milliseconds become seconds,
    // so 1500 ms gives 1.5.
    fix.timestamp = info.timestamp().isValid() ? info.timestamp().toMSecsSinceEpoch() / 1000.0
                                               : foundation::Clock::now();
    return fix;
}

// A timeout only means no position came in time and is not passed on; any error other than access
// or timeout counts as the service having closed.
SourceEvent eventFor(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return SourceEvent::accessRefused;
        case QGeoPositionInfoSource::NoError:
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return SourceEvent::none;
        default:
            return SourceEvent::serviceClosed;
    }
}

class QtGeoClueSource : public GeoClueSource {
  public:
    QtGeoClueSource(QGeoPositionInfoSource* source, std::unique_ptr<QObject> context)
        : context_(std::move(context)), source_(source) {}

    void startUpdates() override { source_->startUpdates(); }
    void stopUpdates() override { source_->stopUpdates(); }

  private:
    // Its destruction deletes the source, which was created as its child, so source_ is only valid
    // while it lives.
    std::unique_ptr<QObject> context_;  // owns the source and its connections
    QGeoPositionInfoSource* source_;
};

}  // namespace

std::unique_ptr<GeoClueSource> GeoClueSource::open(Callbacks callbacks) {
    auto context = std::make_unique<QObject>();
    QVariantMap parameters;
    // desktopId names the desktop entry on whose behalf GeoClue is asked.
    parameters.insert("desktopId", "tallowmark");
    QGeoPositionInfoSource* source =
        QGeoPositionInfoSource::createSource("geoclue2", parameters, context.get());
    if (!source)
        return nullptr;
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, context.get(),
                     [positioned = callbacks.positioned](const QGeoPositionInfo& info) {
                         if (info.isValid() && positioned)
                             positioned(fixFrom(info));
                     });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, context.get(),
                     [failed = callbacks.failed](QGeoPositionInfoSource::Error error) {
                         SourceEvent event = eventFor(error);
                         if (event != SourceEvent::none && failed)
                             failed(event);
                     });
    return std::make_unique<QtGeoClueSource>(source, std::move(context));
}

}  // namespace location
