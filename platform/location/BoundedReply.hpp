#pragma once
// Limits on a web service's answer: a server that sends without end, or a byte now and then,
// must neither fill the memory nor keep a lookup open for ever. Qt's network thread reads an
// answer only as far as a small buffer that the main thread empties, so a server sending faster
// than a busy program reads is held back by the connection itself, and the answer is aborted as
// soon as more than it may hold has arrived. Main thread only.

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <string>

class QNetworkReply;

namespace location {

struct ReplyLimits {
    qint64 mostBytes;     // the largest answer taken
    double seconds;       // on the main queue's clock, from the request to the whole answer
    std::string service;  // who answers, for the failure's text ("the geocoder")
};

struct BoundedAnswer {
    QByteArray body;      // the whole answer; empty on failure
    std::string failure;  // why there is no answer; empty when there is one
};

// What Qt's network thread may read ahead of the main thread.
inline constexpr qint64 kReadAheadBytes = 64 * 1024;

// Takes `reply`'s answer as it arrives, within `limits`: aborted once more than `mostBytes` have
// arrived (or its length says they will) or once `seconds` have passed. `finished` runs once, on
// the main thread, when the reply ends, unless it was given up (giveUpReply); the reply is
// deleted later.
void readBounded(QNetworkReply* reply, ReplyLimits limits,
                 std::function<void(BoundedAnswer answer)> finished);

// Aborts a reply that readBounded reads, without running its `finished`.
void giveUpReply(QNetworkReply* reply);

}  // namespace location
