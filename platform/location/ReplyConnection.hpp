#pragma once
// A connection made to a signal of a network reply, for the main thread. Qt may free such a
// connection, with what it keeps, on its network thread, after locking of its own that
// ThreadSanitizer cannot see (Qt is not built with it): what the connection keeps is handed over
// to the thread that frees it (foundation::handOver), so that a real race in our code stays seen.

#include <QNetworkReply>
#include <QObject>
#include <utility>

#include "platform/foundation/ThreadHandOff.hpp"

namespace location {

// A slot and the reply it is connected to: whichever thread ends it takes over from the thread
// that made it before the slot's captures are freed.
template <typename Slot>
struct KeptByReply {
    KeptByReply(const QNetworkReply* reply, Slot slot) : reply(reply), slot(std::move(slot)) {}
    KeptByReply(KeptByReply&&) = default;  // into Qt's slot object; never copied
    ~KeptByReply() { foundation::tookOver(reply); }

    const QNetworkReply* reply;
    Slot slot;
};

// Connects `slot` to `signal` of `reply`, run on the reply's (the main) thread.
template <typename Signal, typename Slot>
void connectToReply(QNetworkReply* reply, Signal signal, Slot slot) {
    QObject::connect(reply, signal, reply,
                     [kept = KeptByReply<Slot>(reply, std::move(slot))](auto... arguments) {
                         kept.slot(arguments...);
                     });
    foundation::handOver(reply);
}

}  // namespace location
