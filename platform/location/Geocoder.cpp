/*
 * Queues reverse-geocoding lookups and sends them one at a time in the order asked, at least
 * kMinimumInterval apart on the monotonic clock. reverse checks the coordinate and appends it.
 * pump sends what the interval allows and otherwise keeps one wake-up scheduled on the main queue.
 * send builds the request, gives it a network manager of its own, reads the answer through
 * readBounded and parses it with parseReverseAnswer. Failures are logged and reach done with no
 * placemark and a reason.
 */
#include "platform/location/Geocoder.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <deque>
#include <limits>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/SharedInstance.hpp"
#include "platform/location/BoundedReply.hpp"
#include "platform/location/Settings.hpp"

namespace location {

namespace {

QString decimal(double value) {
    // Fixed notation with seven decimals, so no exponent appears: 1e-8 is written 0.0000000.
    return QString::number(value, 'f', 7);
}

QUrl reverseAddress(Coordinate coordinate) {
    QUrl url(QString::fromStdString(settings::geocoderBase() + "/reverse"));
    QUrlQuery query;
    query.addQueryItem("format", "jsonv2");
    query.addQueryItem("lat", decimal(coordinate.latitude));
    query.addQueryItem("lon", decimal(coordinate.longitude));
    url.setQuery(query);
    return url;
}

GeocodeResult failure(std::string why) {
    foundation::logError("looking up the place of a position", why);
    return {std::nullopt, std::move(why)};
}

}  // namespace

struct Geocoder::Impl {
    struct Request {
        Coordinate coordinate;
        std::function<void(GeocodeResult)> done;
    };

    QObject connections;  // parent of each lookup's network manager
    std::deque<Request> queue;
    // Minus infinity makes the first request's wait negative, so it leaves at once.
    double lastSent = -std::numeric_limits<double>::infinity();
    // Non-zero while a wake-up is pending; pump returns early then, so at most one is scheduled.
    foundation::MainQueue::Ticket wakeUp = 0;
    // Wake-ups hold it weakly and do nothing once the Impl, and with it this pointer, is
    // destroyed.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void pump();
    void send(Request request);
};

void reverseGeocode(Coordinate coordinate, std::function<void(GeocodeResult)> done) {
    Geocoder::shared().reverse(coordinate, std::move(done));
}

Geocoder& Geocoder::shared() {
    return foundation::SharedInstance<Geocoder>::get([] { return new Geocoder; });
}

void Geocoder::resetForTests() {
    foundation::SharedInstance<Geocoder>::drop();
}

Geocoder::Geocoder() : impl_(std::make_unique<Impl>()) {}

Geocoder::~Geocoder() {
    foundation::MainQueue::cancel(impl_->wakeUp);
    *impl_->alive = false;
}

int Geocoder::queuedRequests() const {
    return static_cast<int>(impl_->queue.size());
}

void Geocoder::reverse(Coordinate coordinate, std::function<void(GeocodeResult)> done) {
    if (!isValid(coordinate)) {
        // An invalid coordinate is never queued; its failure comes on a later turn of the main
        // queue, so done does not run inside this call.
        foundation::MainQueue::async([done = std::move(done)] {
            done(failure("the coordinate is not a finite position within range"));
        });
        return;
    }
    impl_->queue.push_back({coordinate, std::move(done)});
    impl_->pump();
}

// Sends the first queued request when a second has passed since the last one; otherwise wakes up
// when it has.
void Geocoder::Impl::pump() {
    if (queue.empty() || wakeUp != 0)
        return;
    // With the last send at 10.0 and an interval of 1, a pump at 10.3 waits 0.7 seconds.
    double wait = lastSent + kMinimumInterval - foundation::Clock::monotonic();
    if (wait > 0) {
        std::weak_ptr<bool> living = alive;
        wakeUp = foundation::MainQueue::schedule(wait, [this, living] {
            if (living.expired())
                return;
            wakeUp = 0;
            pump();
        });
        return;
    }
    // After sending, pump runs again: the next request finds lastSent just set and is scheduled
    // rather than sent.
    auto request = std::move(queue.front());
    queue.pop_front();
    send(std::move(request));
    pump();
}

void Geocoder::Impl::send(Request request) {
    // Taken when the request leaves, so the interval runs between sends, not between answers.
    lastSent = foundation::Clock::monotonic();
    QNetworkRequest message(reverseAddress(request.coordinate));
    message.setHeader(QNetworkRequest::UserAgentHeader,
                      QString::fromStdString(settings::userAgent()));
    message.setRawHeader("Accept", "application/json");
    // Qt's transfer timeout ends a transfer that stalls for this long, while readBounded's
    // deadline bounds the whole lookup.
    message.setTransferTimeout(kTransferTimeoutMs);
    // Redirects are followed unless they go from HTTPS to HTTP.
    message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Each lookup has a connection of its own, closed when the lookup ends, so that nothing of one
    // server's answer can hold up a later lookup.
    auto* network = new QNetworkAccessManager(&connections);
    auto* reply = network->get(message);
    // The manager goes when its reply is destroyed, which readBounded schedules once the reply
    // finishes.
    QObject::connect(reply, &QNetworkReply::destroyed, network, &QObject::deleteLater);
    readBounded(reply, {kMostAnswerBytes, kLookupDeadline, "the geocoder"},
                [done = std::move(request.done)](BoundedAnswer answer) {
                    if (!answer.failure.empty()) {
                        done(failure(answer.failure));
                        return;
                    }
                    std::string why;
                    // On failure, why holds the reason parseReverseAnswer gives, which is logged
                    // and passed on.
                    auto place = parseReverseAnswer(answer.body.toStdString(), &why);
                    if (!place) {
                        done(failure(why));
                        return;
                    }
                    done({std::move(place), {}});
                });
}

}  // namespace location
