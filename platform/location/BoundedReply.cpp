/*
 * Reads a network reply's answer into memory under a byte limit and a deadline, and reports it
 * once through a callback. readBounded gives each reply one shared Reading. The readyRead handler
 * moves arrived bytes into it. The downloadProgress handler aborts early when the announced total
 * is too large, and a scheduled deadline aborts a reply still unfinished in time. On finished, the
 * handler cancels the deadline, schedules the reply's deletion, takes the last bytes and builds a
 * BoundedAnswer, unless giveUpReply marked the reply first.
 */
#include "platform/location/BoundedReply.hpp"

#include <QNetworkReply>
#include <QPointer>
#include <memory>

#include "platform/foundation/MainQueue.hpp"
#include "platform/location/ReplyConnection.hpp"

namespace location {

namespace {

// Dynamic property that giveUpReply sets on the reply and the finished handler reads, so a
// given-up reply ends without calling finished.
constexpr const char* kGivenUpProperty = "tallowmark.givenUp";

// One reply's reading, shared by its handlers through captured shared pointers; the deadline holds
// it only weakly.
struct Reading {
    ReplyLimits limits;
    QByteArray body;
    std::string cutShort;  // why the answer was aborted
    // Cancelled when the reply finishes, so a deadline cannot abort a reply that has already
    // ended.
    foundation::MainQueue::Ticket deadline = 0;
    // Set by the first finished signal, so a repeated one does nothing.
    bool ended = false;
};

// Only the first reason is kept: a deadline firing after a size limit returns here unchanged.
// Aborting an unfinished reply makes Qt emit finished, whose handler then reports this reason.
void cutShort(QNetworkReply* reply, Reading& reading, const std::string& why) {
    if (!reading.cutShort.empty())
        return;
    reading.cutShort = why;
    reading.body = QByteArray();  // nothing of a refused answer is kept
    if (!reply->isFinished())
        reply->abort();
}

std::string tooLarge(qint64 mostBytes) {
    return "the answer is larger than " + std::to_string(mostBytes) + " bytes";
}

// Moves what has arrived out of Qt's buffer, which lets its network thread read on.
void take(QNetworkReply* reply, Reading& reading) {
    if (!reading.cutShort.empty() || !reply->isOpen())
        return;
    // readAll empties Qt's buffer, which setReadBufferSize bounds, and that is what lets the
    // network thread read further.
    const QByteArray arrived = reply->readAll();
    // Checked before appending, so the body never exceeds mostBytes: with a limit of 100 and 90
    // bytes kept, 20 more cut the answer short and the body is cleared.
    if (reading.body.size() + arrived.size() > reading.limits.mostBytes) {
        cutShort(reply, reading, tooLarge(reading.limits.mostBytes));
        return;
    }
    reading.body.append(arrived);
}

// Checks a recorded reason first, so an abort for a limit is reported as that limit rather than as
// Qt's cancellation error. A status of 0, as when no HTTP headers came, falls through to the error
// check.
BoundedAnswer answerOf(const QNetworkReply* reply, Reading& reading) {
    const std::string& service = reading.limits.service;
    if (!reading.cutShort.empty())
        return {{}, service + "'s answer was cut short: " + reading.cutShort};
    auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && status != 200)
        return {{}, service + " answered with status " + std::to_string(status)};
    if (reply->error() != QNetworkReply::NoError)
        return {{}, service + " did not answer: " + reply->errorString().toStdString()};
    return {std::move(reading.body), {}};
}

foundation::MainQueue::Ticket startDeadline(QNetworkReply* reply,
                                            const std::shared_ptr<Reading>& reading) {
    const double seconds = reading->limits.seconds;
    return foundation::MainQueue::schedule(seconds, [watched = QPointer<QNetworkReply>(reply),
                                                     living = std::weak_ptr(reading), seconds] {
        auto reading = living.lock();
        // The seconds are truncated in the text, so a deadline of 2.5 reads "2 seconds".
        if (watched && reading)
            cutShort(watched, *reading,
                     "no complete answer within " + std::to_string(int(seconds)) + " seconds");
    });
}

}  // namespace

void readBounded(QNetworkReply* reply, ReplyLimits limits,
                 std::function<void(BoundedAnswer answer)> finished) {
    // Set before any data can arrive, so Qt never buffers more than kReadAheadBytes ahead of take.
    reply->setReadBufferSize(kReadAheadBytes);
    auto reading = std::make_shared<Reading>();
    reading->limits = std::move(limits);
    reading->deadline = startDeadline(reply, reading);
    connectToReply(reply, &QNetworkReply::readyRead, [reply, reading] { take(reply, *reading); });
    // Qt reports a total of -1 when the server announced no length, so only an announced length
    // can trigger this early abort.
    connectToReply(reply, &QNetworkReply::downloadProgress, [reply, reading](qint64, qint64 total) {
        if (total > reading->limits.mostBytes)
            cutShort(reply, *reading, tooLarge(reading->limits.mostBytes));
    });
    connectToReply(reply, &QNetworkReply::finished,
                   [reply, reading, finished = std::move(finished)] {
                       if (reading->ended)
                           return;
                       reading->ended = true;
                       foundation::MainQueue::cancel(reading->deadline);
                       reply->deleteLater();
                       // Checked after the deadline is cancelled and deletion scheduled, so a
                       // given-up reply is still cleaned up.
                       if (reply->property(kGivenUpProperty).toBool())
                           return;
                       // Takes bytes that came after the last readyRead before the answer is
                       // built.
                       take(reply, *reading);
                       finished(answerOf(reply, *reading));
                   });
}

void giveUpReply(QNetworkReply* reply) {
    // Set before aborting, so the finished signal that abort causes already finds the reply given
    // up.
    reply->setProperty(kGivenUpProperty, true);
    // A reply that has failed already ends by itself.
    if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
        reply->abort();
}

}  // namespace location
