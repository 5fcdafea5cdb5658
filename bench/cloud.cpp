// Cloud passes: over a folder of 10,000 memos and 2,000 media files that has nothing to copy (the
// whole pass, and the longest the main thread is held in one turn of its queue); copying 20 files
// of 100 MB down and 20 up (the peak memory above the program's size before the pass: run it
// alone, `--benchmark_filter=LargeFiles`, so that no memory freed by another benchmark hides what
// it takes); merging 100 memos made on another computer into 10,000 and into 100,000 with the
// store open (the main thread's share); and an add at 100,000 memos with the cloud folder set
// (the main thread's share of the add and of the upload of the collection it causes).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "MemoCollection.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "platform/cloud/Worker.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Memory.hpp"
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

// The main thread's CPU time, in milliseconds: on a loaded machine a turn's wall time also counts
// the time it waited for a core.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest turn's CPU time since the benchmark last reset it.
double longestTurnCpu = 0;

// Runs the main queue until the pass has nothing left; gives the longest single turn.
double pumpUntilSettled() {
    double longest = 0;
    while (true) {
        if (cloud::Worker::pendingJobs() == 0 && foundation::MainQueue::secondsUntilNextDue() < 0)
            return longest;
        auto start = Clock::now();
        double cpu = threadCpuMs();
        if (foundation::MainQueue::runPending() > 0) {
            longestTurnCpu = std::max(longestTurnCpu, threadCpuMs() - cpu);
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        } else {
            std::this_thread::yield();
        }
    }
}

void BM_CloudPassWithNothingToCopy(benchmark::State& state) {
    longestTurnCpu = 0;
    static Fixture fixture;
    // The store open, as the conversation screen runs its passes.
    static tallowmark::Memo store{tallowmark::FolderItem{}};
    foundation::Preferences::standard().flush();
    tallowmark::CloudManager manager;
    manager.loactItems = fixture.memos;
    manager.memoStore = &store;
    manager.prepareContainer();
    double longestTurn = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        manager.startQuery();
        double first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longestTurn = std::max({longestTurn, first, pumpUntilSettled()});
    }
    state.counters["longest_main_turn_ms"] = longestTurn;
    state.counters["longest_main_turn_cpu_ms"] = longestTurnCpu;
    auto media = std::distance(fs::recursive_directory_iterator(fixture.root / "data"),
                               fs::recursive_directory_iterator());
    state.counters["local_entries"] = static_cast<double>(media);
}
BENCHMARK(BM_CloudPassWithNothingToCopy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// Peak and current resident sizes of this process, in MiB.
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
    }
    return -1;
}

// From here on VmHWM counts the peak from the current size.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A cloud folder and a data folder of their own, for one benchmark.
struct Machine {
    fs::path root;
    explicit Machine(const std::string& name)
        : root(fs::temp_directory_path() /
               ("tallowmark-bench-cloud-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("TALLOWMARK_CLOUD_DIR", (root / "cloud").c_str(), 1);
        foundation::Preferences::resetStandardForTests();
    }
    ~Machine() { fs::remove_all(root); }
    fs::path documents() const { return tallowmark::AudioHelper::shared().rootPath(); }
    fs::path cloudDocuments() const { return root / "cloud" / "Documents"; }
};

void writeLarge(const fs::path& path, std::size_t bytes, char fill) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::string chunk(1 << 20, fill);
    for (std::size_t written = 0; written < bytes; written += chunk.size())
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

void BM_CloudPassCopyingLargeFiles(benchmark::State& state) {
    constexpr int kFiles = 20;
    constexpr std::size_t kBytes = std::size_t(100) << 20;
    double peakAboveIdle = 0, longestTurn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Machine machine("large");
        std::vector<tallowmark::MemoItem> local;
        for (int i = 0; i < kFiles; ++i) {
            tallowmark::MemoItem elsewhere;
            elsewhere.type = "4";
            auto id = elsewhere.id.uuidString();
            writeLarge(machine.cloudDocuments() / "Images" / id / (id + ".mov"), kBytes, 'd');
            tallowmark::MemoItem here;
            here.type = "4";
            here.fileName = here.id.uuidString() + ".mov";
            here.image = {""};
            writeLarge(machine.documents() / "Images" / here.id.uuidString() / here.fileName,
                       kBytes, 'u');
            local.push_back(std::move(here));
        }
        tallowmark::CloudManager manager;
        manager.loactItems = local;
        local.clear();
        manager.prepareContainer();
        ::sync();
        double idle = statusMiB("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        auto start = Clock::now();
        manager.startQuery();
        double first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longestTurn = std::max({longestTurn, first, pumpUntilSettled()});
        state.PauseTiming();
        peakAboveIdle = std::max(peakAboveIdle, statusMiB("VmHWM:") - idle);
        state.ResumeTiming();
    }
    state.counters["peak_above_idle_MiB"] = peakAboveIdle;
    state.counters["longest_main_turn_ms"] = longestTurn;
}
BENCHMARK(BM_CloudPassCopyingLargeFiles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Runs the main queue until everything is settled, timing each turn; the longest, and the
// sum of all.
std::pair<double, double> pumpTimingTurns() {
    double longest = 0, total = 0;
    while (true) {
        if (cloud::Worker::pendingJobs() == 0 && foundation::MainQueue::secondsUntilNextDue() < 0)
            return {longest, total};
        auto start = Clock::now();
        double cpu = threadCpuMs();
        if (foundation::MainQueue::runPending() > 0) {
            longestTurnCpu = std::max(longestTurnCpu, threadCpuMs() - cpu);
            double turn = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            longest = std::max(longest, turn);
            total += turn;
        } else {
            std::this_thread::yield();
        }
    }
}

// The other computer's copy: this one's memos and 100 of its own, made among the newest 1,000.
std::string copyWithHundredMore(const std::vector<tallowmark::MemoItem>& here) {
    auto theirs = here;
    std::mt19937 random(7);
    for (int i = 0; i < 100; ++i) {
        tallowmark::MemoItem made = here[random() % std::min<std::size_t>(1000, here.size())];
        made.id = foundation::Uuid::make();
        made.text = "made elsewhere " + std::to_string(i);
        made.createDate = foundation::Date{made.createDate.sinceReferenceDate + 60};
        theirs.push_back(std::move(made));
    }
    return tallowmark::encodeMemoItems(theirs);
}

void BM_CloudMergeOfHundredMemos(benchmark::State& state) {
    longestTurnCpu = 0;
    auto count = static_cast<std::size_t>(state.range(0));
    Machine machine("merge");
    auto here = benchdata::memoCollection(count);
    auto theirs = copyWithHundredMore(here);
    double longestTurn = 0, mainThread = 0;
    for (auto _ : state) {
        state.PauseTiming();
        foundation::Preferences::resetStandardForTests();
        fs::remove_all(machine.root);
        foundation::Preferences::resetStandardForTests();
        benchdata::storeMemos(here);
        fs::create_directories(machine.cloudDocuments());
        std::ofstream(machine.cloudDocuments() / "userinfo.info") << theirs;
        auto memos = std::make_unique<tallowmark::Memo>(tallowmark::FolderItem{});
        foundation::Preferences::standard().flush();
        tallowmark::CloudManager manager;
        manager.loactItems = memos->items().newestFirst();
        manager.memoStore = memos.get();
        manager.prepareContainer();
        state.ResumeTiming();
        auto start = Clock::now();
        manager.startQuery();
        double first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        auto [longest, total] = pumpTimingTurns();
        state.PauseTiming();
        if (memos->items().size() != count + 100)
            state.SkipWithError("the merge did not add the 100 memos");
        longestTurn = std::max({longestTurn, first, longest});
        mainThread = std::max(mainThread, first + total);
        foundation::Preferences::standard().flush();
        memos.reset();
        state.ResumeTiming();
    }
    state.counters["longest_main_turn_ms"] = longestTurn;
    state.counters["longest_main_turn_cpu_ms"] = longestTurnCpu;
    state.counters["main_thread_ms"] = mainThread;
}
BENCHMARK(BM_CloudMergeOfHundredMemos)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_AddWithCloudFolderSet(benchmark::State& state) {
    Machine machine("add");
    benchdata::storeMemos(benchdata::memoCollection(100000));
    tallowmark::Memo memos{tallowmark::FolderItem{}};
    foundation::Preferences::standard().flush();
    tallowmark::CloudManager manager;
    manager.prepareContainer();
    manager.uploadStoredCollection();
    pumpTimingTurns();
    int n = 0;
    double mainThread = 0, longestTurn = 0;
    for (auto _ : state) {
        tallowmark::MemoItem memo;
        memo.type = "1";
        memo.text = "added with the cloud folder set " + std::to_string(n++);
        memo.image = {""};
        memo.tag = {""};
        auto start = Clock::now();
        memos.addMemo(memo);
        foundation::MainQueue::runPending();
        manager.uploadStoredCollection();  // as the screen does on the new count
        double add = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        auto [longest, total] = pumpTimingTurns();
        mainThread = std::max(mainThread, add + total);
        longestTurn = std::max({longestTurn, add, longest});
    }
    state.counters["main_thread_ms"] = mainThread;
    state.counters["longest_main_turn_ms"] = longestTurn;
}
BENCHMARK(BM_AddWithCloudFolderSet)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // As the application does at start.
    foundation::keepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
