/*
 * Builds each request with a Request factory and passes it to record, which adds it to the
 * installed Recorder or drops it. Recorders form a chain through previous_, with installed() as
 * the newest. The constructor pushes onto it and the destructor unlinks, both under installMutex.
 * record holds that mutex too, so a recorder cannot be destroyed while a request is added to it.
 * Each recorder also guards its own list with mutex_.
 */
#include "platform/feedback/Feedback.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.hpp"

namespace feedback {

namespace {
// Function-local statics are initialised on first use, so recorders made during static
// initialisation still find them.
std::mutex& installMutex() {
    static std::mutex mutex;
    return mutex;
}
Recorder*& installed() {
    static Recorder* recorder = nullptr;
    return recorder;
}
}  // namespace

// Where a device would play the request; on a desktop only a recorder hears it.
void record(const Request& request) {
    std::lock_guard lock(installMutex());
    if (Recorder* recorder = installed())
        recorder->add(request);
}

Request Request::ofNotification(Notification kind) {
    Request request;
    request.kind = Kind::notification;
    request.notification = kind;
    return request;
}

Request Request::ofImpact(Impact style, double intensity) {
    Request request;
    request.kind = Kind::impact;
    request.impact = style;
    request.intensity = intensity;
    return request;
}

// A default Request already has kind selection.
Request Request::ofSelection() {
    return Request{};
}

Request Request::ofSystemSound(unsigned soundId) {
    Request request;
    request.kind = Kind::systemSound;
    request.soundId = soundId;
    return request;
}

void notificationOccurred(Notification kind) {
    record(Request::ofNotification(kind));
}

void impactOccurred(Impact style, double intensity) {
    // NaN is tested first because std::clamp returns NaN unchanged. Otherwise 1.5 is recorded as
    // 1.0 and -0.2 as 0.0.
    if (std::isnan(intensity)) {
        foundation::logError("Haptic impact refused", "its intensity is not a number");
        return;
    }
    record(Request::ofImpact(style, std::clamp(intensity, 0.0, 1.0)));
}

void selectionChanged() {
    record(Request::ofSelection());
}

void playSystemSound(unsigned soundId) {
    record(Request::ofSystemSound(soundId));
}

Recorder::Recorder() {
    std::lock_guard lock(installMutex());
    previous_ = installed();
    // The newest recorder becomes the one record uses; the older one stays reachable through
    // previous_.
    installed() = this;
}

Recorder::~Recorder() {
    std::lock_guard lock(installMutex());
    // Normally the newest; a recorder that outlives a newer one is unlinked where it stands.
    if (installed() == this) {
        installed() = previous_;
        return;
    }
    // Walks from the newest toward the oldest. For chain C→B→A, destroying B sets C's previous_ to
    // A. A recorder not found in the chain changes nothing.
    for (Recorder* r = installed(); r; r = r->previous_) {
        if (r->previous_ == this) {
            r->previous_ = previous_;
            return;
        }
    }
}

std::vector<Request> Recorder::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void Recorder::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void Recorder::add(const Request& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
}

}  // namespace feedback
