#pragma once
// Limits on a web service's answer: a server that sends without end, or a byte now and then,
// must neither fill the memory nor keep a lookup open for ever. Main thread only.

#include <QtGlobal>
#include <string>

class QNetworkReply;

namespace location {

// Aborts `reply` once more than `mostBytes` have arrived (or its length says they will) or once
// `seconds` have passed on the main queue's clock since it was sent.
void boundReply(QNetworkReply* reply, qint64 mostBytes, double seconds);

// Why a bounded reply was aborted; empty when it was not.
std::string cutShortReason(const QNetworkReply* reply);

}  // namespace location
