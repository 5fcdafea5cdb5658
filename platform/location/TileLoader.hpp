#pragma once
// Fetches map tiles from the "location.tileURL" service with an identifying User-Agent, keeping
// them in a disk cache under $XDG_CACHE_HOME/tallowmark/tiles for as long as the server's
// Cache-Control or Expires allows. Only the tiles a picture needs are asked for. Main thread only.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/location/MapPlan.hpp"

namespace location {

class TileLoader {
  public:
    static constexpr qint64 kCacheBytes = 64LL * 1024 * 1024;
    static constexpr int kTransferTimeoutMs = 20000;
    // No map tile is larger, and no fetch takes longer.
    static constexpr qint64 kMostTileBytes = 4 << 20;
    static constexpr double kFetchDeadline = 60;

    static TileLoader& shared();
    // Tests: drops the loader so the next one opens the cache at the current $XDG_CACHE_HOME.
    static void resetForTests();
    static std::string cacheDirectory();

    using FetchId = std::uint64_t;

    // `done` gets the tile's bytes, or an empty array and why it failed.
    FetchId fetch(const TileKey& key,
                  std::function<void(const QByteArray& bytes, const std::string& error)> done);
    // Stops a fetch under way and closes its connection; its `done` is not called. A fetch that
    // has ended is left alone.
    void cancel(FetchId fetch);
    // Fetches asked for that have neither ended nor been cancelled.
    int fetchesUnderWay() const;

    ~TileLoader();

  private:
    TileLoader();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The shared loader's fetch and cancel, as the program calls them: where the stacks' module is
// missing (platform/stacks), the fetch fails on a later turn with the reason.
TileLoader::FetchId fetchTile(
    const TileKey& key,
    std::function<void(const QByteArray& bytes, const std::string& error)> done);
void cancelTileFetch(TileLoader::FetchId fetch);

}  // namespace location
