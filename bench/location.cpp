// The location memo's map picture against a local tile server: from asking for the picture to
// having it drawn and encoded, with a cold tile cache (every tile fetched) and a warm one (every
// tile from the disk cache), and the longest the main thread was busy in one turn meanwhile.
// Then the whole memo: from the remark's OK to the memo added with its stored map picture, the
// place looked up on a local geocoder as well.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "Tallowmark/bridges/LocationManager.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "WindowedBenchmarks.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/location/Geocoder.hpp"
#include "platform/location/MapPlan.hpp"
#include "platform/location/PositionSource.hpp"
#include "platform/location/Settings.hpp"
#include "platform/location/Snapshotter.hpp"
#include "platform/location/TileLoader.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/LocalHttpServer.hpp"

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Tiles with some detail, so that decoding and scaling do real work.
QByteArray tilePng(int x, int y) {
    QImage tile(256, 256, QImage::Format_RGB32);
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column)
            tile.setPixel(column, row,
                          qRgb((column + x) & 255, (row + y) & 255, (column ^ row) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

// The tile server answers on a thread of its own, as a real one would not use our main thread.
class TileServerThread {
  public:
    TileServerThread() {
        thread_ = QThread::create([this] {
            testsupport::LocalHttpServer server;
            server.setHandler([](const testsupport::HttpRequest& request) {
                if (request.path == "/reverse") {
                    auto lat = request.query.count("lat") ? request.query.at("lat") : "0";
                    auto lon = request.query.count("lon") ? request.query.at("lon") : "0";
                    return testsupport::HttpResponse{
                        200, "application/json",
                        QByteArray::fromStdString(R"({"name":"Here","lat":")" + lat +
                                                  R"(","lon":")" + lon + R"("})")};
                }
                int z = 0, x = 0, y = 0;
                if (std::sscanf(request.path.c_str(), "/%d/%d/%d.png", &z, &x, &y) != 3)
                    return testsupport::HttpResponse{404, "text/plain", "none"};
                testsupport::HttpResponse response{200, "image/png", tilePng(x, y)};
                response.headers.push_back({"Cache-Control", "max-age=604800"});
                return response;
            });
            QEventLoop loop;
            base_ = server.baseURL();
            ready_ = true;
            loop.exec();
        });
        thread_->start();
        while (!ready_)
            QThread::yieldCurrentThread();
    }
    ~TileServerThread() {
        thread_->quit();  // ends the event loops running in that thread, from any thread
        thread_->wait();
        delete thread_;
    }
    const std::string& base() const { return base_; }

  private:
    QThread* thread_ = nullptr;
    std::string base_;
    std::atomic<bool> ready_{false};
};

struct Fixture {
    fs::path root =
        fs::temp_directory_path() / ("tallowmark-bench-location-" + std::to_string(::getpid()));
    TileServerThread server;

    Fixture() {
        fs::remove_all(root);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        foundation::Preferences::resetStandardForTests();
        foundation::Preferences::standard().setString(location::settings::kTileKey,
                                                      server.base() + "/{z}/{x}/{y}.png");
        foundation::Preferences::standard().setString(location::settings::kGeocoderKey,
                                                      server.base());
    }
    ~Fixture() { fs::remove_all(root); }
};

std::unique_ptr<Fixture>& fixtureSlot() {
    static std::unique_ptr<Fixture> instance;
    return instance;
}

Fixture& fixture() {
    auto& slot = fixtureSlot();
    if (!slot)
        slot = std::make_unique<Fixture>();
    return *slot;
}

// Busy time of each turn of the main loop: from waking up to going back to wait.
struct TurnWatch {
    SteadyClock::time_point awake = SteadyClock::now();
    double longestMs = 0;
    QMetaObject::Connection a, b;
    TurnWatch() {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        a = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake,
                             [this] { awake = SteadyClock::now(); });
        b = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            double ms =
                std::chrono::duration<double, std::milli>(SteadyClock::now() - awake).count();
            longestMs = std::max(longestMs, ms);
        });
    }
    ~TurnWatch() {
        QObject::disconnect(a);
        QObject::disconnect(b);
    }
};

location::SnapshotOptions options(int i) {
    // A different place each time, so that a cold run never finds another run's tiles.
    return {{48.0 + 0.03 * i, 2.0 + 0.03 * i}, 0.01, 400, 2.0};
}

bool takePicture(const location::SnapshotOptions& o) {
    std::optional<location::Snapshot> result;
    location::Snapshotter::start(o, [&](location::Snapshot s) { result = std::move(s); });
    while (!result) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        foundation::MainQueue::runPending();
    }
    return result->ok();
}

void BM_MapPictureColdCache(benchmark::State& state) {
    fixture();
    TurnWatch watch;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        location::TileLoader::resetForTests();
        fs::remove_all(location::TileLoader::cacheDirectory());
        auto o = options(i++);
        state.ResumeTiming();
        watch.awake = SteadyClock::now();  // the setup above is not the picture's work
        if (!takePicture(o))
            state.SkipWithError("the picture failed");
    }
    state.counters["tiles"] =
        double(location::planMap(options(0).centre, 0.01, 400, 2).tiles.size());
    state.counters["longest_main_turn_ms"] = watch.longestMs;
}

void BM_MapPictureWarmCache(benchmark::State& state) {
    fixture();
    auto o = options(300);
    takePicture(o);
    location::TileLoader::resetForTests();  // a later start of the program: only the disk cache
    TurnWatch watch;
    for (auto _ : state) {
        if (!takePicture(o))
            state.SkipWithError("the picture failed");
    }
    state.counters["longest_main_turn_ms"] = watch.longestMs;
}

// A composer on screen whose position stands in at `place`; each remark posted makes one memo.
struct Composing {
    tallowmark::Memo store{tallowmark::FolderItem{}};
    ui::TestHost host{QSizeF(390, 200), ui::EdgeInsets{}};
    explicit Composing(location::Coordinate place) {
        location::PositionSource::resetForTests();
        location::PositionSource::shared().deliver({location::Fix{place, 5, 0}});
        host.show<tallowmark::AddMemo>(tallowmark::AddMemo::Fields{},
                                       std::make_shared<tallowmark::LocationManager>(), store);
        host.pump();
    }
    bool addMemo(const std::string& remark) {
        auto before = store.items().size();
        foundation::NotificationCenter::defaultCenter().post("LocationName", remark);
        while (store.items().size() == before) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            foundation::MainQueue::runPending();
        }
        return true;
    }
    // The public geocoder is asked at most once a second: the wait is not the memo's work.
    static void waitForGeocoderTurn(SteadyClock::time_point lastAsked) {
        while (SteadyClock::now() - lastAsked < std::chrono::milliseconds(1050)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            foundation::MainQueue::runPending();
        }
    }
};

void runMemos(benchmark::State& state, bool coldCache) {
    fixture();
    location::Geocoder::resetForTests();
    TurnWatch watch;
    int i = 0;
    SteadyClock::time_point lastAsked = SteadyClock::now() - std::chrono::seconds(2);
    auto place = options(coldCache ? 500 : 600).centre;
    std::unique_ptr<Composing> composing;
    if (!coldCache) {
        composing = std::make_unique<Composing>(place);
        composing->addMemo("first");  // fills the disk cache
        lastAsked = SteadyClock::now();
        location::TileLoader::resetForTests();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (coldCache) {
            location::TileLoader::resetForTests();
            fs::remove_all(location::TileLoader::cacheDirectory());
            composing.reset();
            composing = std::make_unique<Composing>(options(500 + i).centre);
        }
        Composing::waitForGeocoderTurn(lastAsked);
        std::string remark = "remark " + std::to_string(i++);
        state.ResumeTiming();
        watch.awake = SteadyClock::now();
        lastAsked = SteadyClock::now();
        if (!composing->addMemo(remark))
            state.SkipWithError("no memo");
    }
    state.counters["longest_main_turn_ms"] = watch.longestMs;
    composing.reset();
}

void BM_LocationMemoColdCache(benchmark::State& state) {
    runMemos(state, true);
}

void BM_LocationMemoWarmCache(benchmark::State& state) {
    runMemos(state, false);
}

}  // namespace

BENCHMARK(BM_LocationMemoColdCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_LocationMemoWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_MapPictureColdCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_MapPictureWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

int main(int argc, char** argv) {
    return benchdata::runWindowedBenchmarks(argc, argv, [] {
        location::TileLoader::resetForTests();
        fixtureSlot().reset();  // the server's thread ends while the application still exists
    });
}
