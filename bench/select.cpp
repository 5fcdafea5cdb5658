// Finding and deleting among 10,000 memos: a search by kind, and the bulk deletion of 1,000 of
// them (store change and reminders on the main thread, media folders on a worker, not timed). The
// store's durable write happens on its writer thread afterwards; "store_changes" counts the changes
// of the collection a deletion makes (each one is one save).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MemoCollection.hpp"
#include "Tallowmark/app/MemoDeletion.hpp"
#include "Tallowmark/app/MemoFolder.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::Memo;

void storeCollection(const std::vector<tallowmark::MemoItem>& memos) {
    benchdata::storeMemos(memos);
    { Memo rows{tallowmark::FolderItem{}}; }
    foundation::Preferences::standard().flush();
}

void BM_KindSearch(benchmark::State& state) {
    storeCollection(benchdata::memoCollection(std::size_t(state.range(0))));
    Memo store{tallowmark::FolderItem{}};
    const char* kinds[] = {"6", "3", "7", "1"};
    std::size_t turn = 0;
    for (auto _ : state) {
        store.search("", kinds[turn++ % std::size(kinds)]);
        benchmark::DoNotOptimize(store.itemsTemp.size());
    }
}

std::unique_ptr<notify::NotificationCenter> reminderCenter() {
    notify::NotificationCenter::Options options;
    options.storeFile = foundation::paths::dataDirectory() / "bench-reminders.sqlite3";
    options.connection = QDBusConnection(QStringLiteral("no-bus"));
    options.watchSystemClock = false;
    options.playSound = [](const std::string&) {};
    auto center = std::make_unique<notify::NotificationCenter>(options);
    center->start();
    return center;
}

// Every tenth memo is chosen; each chosen memo has a media folder with one picture and a pending
// reminder.
void BM_BulkDelete(benchmark::State& state) {
    const std::size_t count = std::size_t(state.range(0));
    auto memos = benchdata::memoCollection(count);
    auto center = reminderCenter();
    tallowmark::MemoDeletion::useReminderCenter(center.get());
    const fs::path images = foundation::paths::documentsDirectory() / "Images";
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < count; i += 10)
        chosen.push_back(memos[i].id.uuidString());
    std::size_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        storeCollection(memos);
        for (const std::string& id : chosen) {
            fs::create_directories(images / id);
            std::ofstream(images / id / (id + ".jpg")) << "picture";
            notify::Request request{id, {"Reminder", "", "dd3.wav"}, {}};
            request.trigger.components.hour = 9;
            request.trigger.repeats = true;
            center->add(request);
        }
        center->flush();
        auto store = std::make_unique<Memo>(tallowmark::FolderItem{});
        auto counting = store->changes().subscribe(
            [&changes](const foundation::CollectionChange&) { ++changes; });
        state.ResumeTiming();

        tallowmark::MemoDeletion::deleteMemos(*store, chosen, nullptr);

        state.PauseTiming();
        foundation::Preferences::standard().flush();  // the folders go once this is stored
        tallowmark::MemoFolder::waitForRemovals();
        if (store->items().size() != count - chosen.size() || fs::exists(images / chosen[0]) ||
            center->nextDeliveryDate(chosen[0]))
            state.SkipWithError("the deletion did not complete");
        counting = {};
        store.reset();
        state.ResumeTiming();
    }
    state.counters["store_changes"] =
        benchmark::Counter(double(changes), benchmark::Counter::kAvgIterations);
    state.counters["deleted"] = double(chosen.size());
    tallowmark::MemoDeletion::useReminderCenter(nullptr);
}

BENCHMARK(BM_KindSearch)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkDelete)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto home =
        fs::temp_directory_path() / ("tallowmark-bench-select-" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    foundation::Preferences::resetStandardForTests();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
