// The notification centre with 1,000 pending reminders: the main thread's work to add or withdraw
// one (the durable write runs on the store's own thread), one add through to its durable answer,
// and loading the pending requests when the program starts.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/MainQueue.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kPending = 1000;

// The store lives under the XDG_DATA_HOME that main points at a temporary folder for this process
// before any benchmark runs.
fs::path storeFile() {
    return fs::path(std::getenv("XDG_DATA_HOME")) / "bench-notifications.sqlite3";
}

notify::Request request(int n) {
    // Daily reminders spread over the day, as a user's would be.
    return {"reminder-" + std::to_string(n),
            {"Reminder " + std::to_string(n), "a note", "dd3.wav"},
            {{{}, {}, {}, n % 24, n % 60, {}, {}}, true}};
}

std::unique_ptr<notify::NotificationCenter> makeCenter() {
    notify::NotificationCenter::Options options;
    options.storeFile = storeFile();
    options.connection = QDBusConnection(QString());
    options.watchSystemClock = false;
    auto center = std::make_unique<notify::NotificationCenter>(options);
    center->start();
    return center;
}

// Repeats until a main-queue turn runs nothing, because answers posted back from the store's
// thread can queue further work.
void settle(notify::NotificationCenter& center) {
    do {
        center.flush();
    } while (foundation::MainQueue::runPending() > 0);
}

// Deleting the file first makes every fill start empty; the result is null unless exactly kPending
// requests are pending once all is settled.
std::unique_ptr<notify::NotificationCenter> centerWithPending() {
    fs::remove(storeFile());
    auto center = makeCenter();
    for (int n = 0; n < kPending; ++n)
        center->add(request(n));
    settle(*center);
    if (center->pendingRequests().size() != kPending)
        return nullptr;
    return center;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// add() itself plus the main-queue turn that takes the stored request in.
void BM_AddOneMainThread(benchmark::State& state) {
    auto center = centerWithPending();
    if (!center)
        return state.SkipWithError("could not fill the centre");
    // Starting above the filled range keeps each new identifier distinct from the 1,000 already
    // pending.
    int n = kPending;
    for (auto _ : state) {
        auto start = Clock::now();
        center->add(request(n));
        auto handedOver = Clock::now();
        center->flush();
        auto written = Clock::now();
        foundation::MainQueue::runPending();
        auto applied = Clock::now();
        // The flush between handedOver and written is the store thread's durable write, so it is
        // left out of the main thread's time.
        state.SetIterationTime(seconds(handedOver - start) + seconds(applied - written));
        // Withdrawing and settling keeps the centre at 1,000 pending for every iteration; with
        // manual time this cleanup is not counted.
        center->removePendingRequests({request(n).identifier});
        settle(*center);
        ++n;
    }
}

void BM_WithdrawOneMainThread(benchmark::State& state) {
    auto center = centerWithPending();
    if (!center)
        return state.SkipWithError("could not fill the centre");
    int n = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        center->removePendingRequests({request(n).identifier});
        state.SetIterationTime(seconds(Clock::now() - start));
        center->add(request(n));
        settle(*center);
        // Each withdrawn request is added back, and n cycles through the 1,000 existing
        // identifiers.
        n = (n + 1) % kPending;
    }
}

// From add() to its answer, the durable write included.
void BM_AddOneUntilDurable(benchmark::State& state) {
    auto center = centerWithPending();
    if (!center)
        return state.SkipWithError("could not fill the centre");
    int n = kPending;
    for (auto _ : state) {
        auto start = Clock::now();
        bool answered = false;
        center->add(request(n), [&](const std::string&) { answered = true; });
        // Settling runs the flush and the main-queue turns through which the answer callback is
        // reached.
        settle(*center);
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!answered)
            return state.SkipWithError("no answer");
        state.PauseTiming();
        center->removePendingRequests({request(n).identifier});
        settle(*center);
        state.ResumeTiming();
        ++n;
    }
}

// A program starting with 1,000 pending requests on disk: the centre made and started.
void BM_LoadPendingAtStart(benchmark::State& state) {
    // The centre made here is destroyed at once, leaving the 1,000 requests on disk for each
    // iteration's new centre to load.
    if (!centerWithPending())
        return state.SkipWithError("could not fill the centre");
    for (auto _ : state) {
        auto start = Clock::now();
        auto center = makeCenter();
        auto loaded = Clock::now();
        state.SetIterationTime(seconds(loaded - start));
        if (!center->hasPendingRequests())
            return state.SkipWithError("nothing loaded");
        state.PauseTiming();
        center.reset();
        // Work the destroyed centre left on the main queue is dropped, so the next start is
        // measured alone.
        foundation::MainQueue::discardAllForTests();
        state.ResumeTiming();
    }
}

// The reported times are the values given to SetIterationTime, not the loop's wall time.
BENCHMARK(BM_AddOneMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WithdrawOneMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddOneUntilDurable)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPendingAtStart)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The process id keeps concurrent runs apart; the folder is removed after all benchmarks
    // finish.
    auto home = fs::temp_directory_path() / ("tallowmark-bench-notify-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
