/*
 * Fetches map tiles through one shared network manager with a disk cache. Each address comes from
 * the tile template, which is re-read from the preferences on every fetch. Each fetch gets an
 * increasing id, recorded in `underWay` with a guarded pointer to its reply. The bounded read's
 * completion removes the id before calling `done`. `cancel` removes the id and gives up the reply,
 * so `done` is never reached through it.
 */
#include "platform/location/TileLoader.hpp"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <filesystem>
#include <unordered_map>

#include "platform/foundation/Paths.hpp"
#include "platform/foundation/SharedInstance.hpp"
#include "platform/location/BoundedReply.hpp"
#include "platform/location/Settings.hpp"

namespace location {

namespace {

// Replaces every occurrence. For example, zoom 3 turns "{z}/{x}" into "3/{x}".
std::string substituted(std::string text, const std::string& name, int value) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name))
        text.replace(at, name.size(), std::to_string(value));
    return text;
}

QUrl tileAddress(const TileKey& key) {
    // Reading the template on each call means a changed preference applies from the next tile on.
    auto text = settings::tileTemplate();
    text = substituted(text, "{z}", key.zoom);
    text = substituted(text, "{x}", key.x);
    text = substituted(text, "{y}", key.y);
    return QUrl(QString::fromStdString(text));
}

}  // namespace

// Each `QPointer` becomes null once its reply object is destroyed. `cancel` can therefore tell a
// reply that is gone from one still running.
struct TileLoader::Impl {
    // Declared before the network manager, whose replies may still end as it goes.
    std::unordered_map<FetchId, QPointer<QNetworkReply>> underWay;
    // Ids are pre-incremented, so the first is 1 and an id is never reused while the loader lives.
    FetchId lastFetch = 0;
    QNetworkAccessManager network;
};

TileLoader::FetchId fetchTile(
    const TileKey& key,
    std::function<void(const QByteArray& bytes, const std::string& error)> done) {
    return TileLoader::shared().fetch(key, std::move(done));
}

void cancelTileFetch(TileLoader::FetchId fetch) {
    TileLoader::shared().cancel(fetch);
}

TileLoader& TileLoader::shared() {
    // The loader is created on first use. `resetForTests` drops it, and the next call creates a
    // fresh one.
    return foundation::SharedInstance<TileLoader>::get([] { return new TileLoader; });
}

void TileLoader::resetForTests() {
    foundation::SharedInstance<TileLoader>::drop();
}

std::string TileLoader::cacheDirectory() {
    return (foundation::paths::cacheDirectory() / "tiles").string();
}

TileLoader::TileLoader() : impl_(std::make_unique<Impl>()) {
    // The cache is a child of the network manager, which owns it and frees it.
    auto* cache = new QNetworkDiskCache(&impl_->network);
    cache->setCacheDirectory(QString::fromStdString(cacheDirectory()));
    cache->setMaximumCacheSize(kCacheBytes);
    impl_->network.setCache(cache);
}

TileLoader::~TileLoader() = default;

TileLoader::FetchId TileLoader::fetch(
    const TileKey& key, std::function<void(const QByteArray&, const std::string&)> done) {
    QNetworkRequest request(tileAddress(key));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString::fromStdString(settings::userAgent()));
    // This timeout applies to a stalled transfer. `kFetchDeadline` limits the whole fetch through
    // `readBounded`.
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    auto* reply = impl_->network.get(request);
    const FetchId id = ++impl_->lastFetch;
    impl_->underWay.emplace(id, reply);
    readBounded(reply, {kMostTileBytes, kFetchDeadline, "the tile server"},
                [impl = impl_.get(), id, done = std::move(done)](BoundedAnswer answer) {
                    // The id is erased before `done` runs. `fetchesUnderWay` then already excludes
                    // this fetch, and a cancel of it from inside `done` does nothing.
                    impl->underWay.erase(id);
                    done(answer.body, answer.failure);
                });
    return id;
}

void TileLoader::cancel(FetchId fetch) {
    auto found = impl_->underWay.find(fetch);
    if (found == impl_->underWay.end())
        return;
    // The guarded pointer is copied out before `erase` destroys the map entry.
    QPointer<QNetworkReply> reply = found->second;
    impl_->underWay.erase(found);
    // A reply already destroyed is only forgotten.
    if (reply)
        giveUpReply(reply);
}

int TileLoader::fetchesUnderWay() const {
    return static_cast<int>(impl_->underWay.size());
}

}  // namespace location
