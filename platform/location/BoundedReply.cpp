#include "platform/location/BoundedReply.hpp"

#include <QNetworkReply>
#include <QPointer>

#include "platform/foundation/MainQueue.hpp"
#include "platform/location/ReplyConnection.hpp"

namespace location {

namespace {

constexpr const char* kReasonProperty = "tallowmark.cutShort";

void cutShort(QNetworkReply* reply, const std::string& why) {
    if (reply->isFinished() || !reply->property(kReasonProperty).isNull())
        return;
    reply->setProperty(kReasonProperty, QString::fromStdString(why));
    reply->abort();
}

}  // namespace

void boundReply(QNetworkReply* reply, qint64 mostBytes, double seconds) {
    const std::string tooLarge =
        "the answer is larger than " + std::to_string(mostBytes) + " bytes";
    connectToReply(reply, &QNetworkReply::downloadProgress,
                   [reply, mostBytes, tooLarge](qint64 received, qint64 total) {
                       if (received > mostBytes || total > mostBytes)
                           cutShort(reply, tooLarge);
                   });
    const QPointer<QNetworkReply> watched(reply);
    const auto deadline = foundation::MainQueue::schedule(seconds, [watched, seconds] {
        if (watched)
            cutShort(watched,
                     "no complete answer within " + std::to_string(int(seconds)) + " seconds");
    });
    connectToReply(reply, &QNetworkReply::finished,
                   [deadline] { foundation::MainQueue::cancel(deadline); });
}

std::string cutShortReason(const QNetworkReply* reply) {
    return reply->property(kReasonProperty).toString().toStdString();
}

}  // namespace location
