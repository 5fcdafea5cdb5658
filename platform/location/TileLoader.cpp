#include "platform/location/TileLoader.hpp"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <filesystem>

#include "platform/foundation/Paths.hpp"
#include "platform/location/BoundedReply.hpp"
#include "platform/location/ReplyConnection.hpp"
#include "platform/location/Settings.hpp"

namespace location {

namespace {

std::unique_ptr<TileLoader>& sharedSlot() {
    static std::unique_ptr<TileLoader> loader;
    return loader;
}

// Network and positioning objects must go before the application object does.
void releaseAtExit() {
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        registered = true;
        qAddPostRoutine([] { sharedSlot().reset(); });
    }
}

std::string substituted(std::string text, const std::string& name, int value) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name))
        text.replace(at, name.size(), std::to_string(value));
    return text;
}

QUrl tileAddress(const TileKey& key) {
    auto text = settings::tileTemplate();
    text = substituted(text, "{z}", key.zoom);
    text = substituted(text, "{x}", key.x);
    text = substituted(text, "{y}", key.y);
    return QUrl(QString::fromStdString(text));
}

}  // namespace

struct TileLoader::Impl {
    QNetworkAccessManager network;
};

TileLoader& TileLoader::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        releaseAtExit();
        slot.reset(new TileLoader);
    }
    return *slot;
}

void TileLoader::resetForTests() {
    sharedSlot().reset();
}

std::string TileLoader::cacheDirectory() {
    return (foundation::paths::cacheDirectory() / "tiles").string();
}

TileLoader::TileLoader() : impl_(std::make_unique<Impl>()) {
    auto* cache = new QNetworkDiskCache(&impl_->network);
    cache->setCacheDirectory(QString::fromStdString(cacheDirectory()));
    cache->setMaximumCacheSize(kCacheBytes);
    impl_->network.setCache(cache);
}

TileLoader::~TileLoader() = default;

void TileLoader::fetch(const TileKey& key,
                       std::function<void(const QByteArray&, const std::string&)> done) {
    QNetworkRequest request(tileAddress(key));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString::fromStdString(settings::userAgent()));
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    auto* reply = impl_->network.get(request);
    boundReply(reply, kMostTileBytes, kFetchDeadline);
    connectToReply(reply, &QNetworkReply::finished, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (auto why = cutShortReason(reply); !why.empty()) {
            done({}, "the tile server's answer was cut short: " + why);
            return;
        }
        auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0 && status != 200) {
            done({}, "the tile server answered with status " + std::to_string(status));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done({}, reply->errorString().toStdString());
            return;
        }
        done(reply->readAll(), {});
    });
}

}  // namespace location
