// One cloud pass over a folder of 10,000 memos and 2,000 media files that has nothing to copy:
// the whole pass, and the longest the main thread is held in one turn of its queue.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "platform/cloud/Worker.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Preferences.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMemos = 10000;
constexpr int kMedia = 2000;

struct Fixture {
    fs::path root =
        fs::temp_directory_path() / ("tallowmark-bench-cloud-" + std::to_string(::getpid()));
    std::vector<tallowmark::MemoItem> memos;

    Fixture() {
        fs::remove_all(root);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("TALLOWMARK_CLOUD_DIR", (root / "cloud").c_str(), 1);
        foundation::Preferences::resetStandardForTests();
        fs::path documents = tallowmark::AudioHelper::shared().rootPath();
        fs::path cloudDocuments = root / "cloud" / "Documents";
        std::string picture(4096, 'p');
        for (int i = 0; i < kMemos; ++i) {
            tallowmark::MemoItem memo;
            memo.text = "memo number " + std::to_string(i);
            memo.tag = {""};
            memo.createDate = foundation::Date::fromUnix(1714996800.0 - i * 60.0);
            auto id = memo.id.uuidString();
            if (i < kMedia) {
                memo.type = "2";
                memo.fileName = id + ".jpg";
                memo.image = {memo.fileName};
                for (const auto& folder : {documents, cloudDocuments}) {
                    fs::create_directories(folder / "Images" / id);
                    std::ofstream(folder / "Images" / id / memo.fileName) << picture;
                }
            } else {
                memo.type = "1";
                memo.fileName = memo.text;
                memo.image = {""};
            }
            memos.push_back(std::move(memo));
        }
        auto collection = tallowmark::encodeMemoItems(memos);
        foundation::Preferences::standard().setData(tallowmark::Memo::kStorageKey, collection);
        fs::create_directories(documents / "Files");
        std::ofstream(documents / "Files" / "userinfo.info") << collection;
        std::ofstream(documents / "userinfo.info") << collection;
        std::ofstream(cloudDocuments / "userinfo.info") << collection;
    }
    ~Fixture() { fs::remove_all(root); }
};

// Runs the main queue until the pass has nothing left; gives the longest single turn.
double pumpUntilSettled() {
    double longest = 0;
    while (true) {
        if (cloud::Worker::pendingJobs() == 0 && foundation::MainQueue::secondsUntilNextDue() < 0)
            return longest;
        auto start = Clock::now();
        if (foundation::MainQueue::runPending() > 0) {
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        } else {
            std::this_thread::yield();
        }
    }
}

void BM_CloudPassWithNothingToCopy(benchmark::State& state) {
    static Fixture fixture;
    tallowmark::CloudManager manager;
    manager.loactItems = fixture.memos;
    manager.prepareContainer();
    double longestTurn = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        manager.startQuery();
        double first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longestTurn = std::max({longestTurn, first, pumpUntilSettled()});
    }
    state.counters["longest_main_turn_ms"] = longestTurn;
    auto media = std::distance(fs::recursive_directory_iterator(fixture.root / "data"),
                               fs::recursive_directory_iterator());
    state.counters["local_entries"] = static_cast<double>(media);
}
BENCHMARK(BM_CloudPassWithNothingToCopy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
