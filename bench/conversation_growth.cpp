// How the conversation's costs grow with the collection: sending a memo to its drawn row, one
// typed character with the window painted, and the resident size after start, each at 1,000,
// 10,000, 100,000 and 1,000,000 stored memos of mixed kinds (about 600 bytes each when stored),
// kept one row per memo as after the program's first start. Each size has a store of its own,
// made once; the resident size is read in a child process that starts with that store alone.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MemoCollection.hpp"
#include "PrivateDataHome.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/WindowGroup.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "TypeAndPaint.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Memory.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/testing/TestHost.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kResidentChildFlag = "--resident-after-start-of=";

fs::path benchHome() {
    return fs::path(std::getenv("XDG_DATA_HOME"));
}

// The data folder holding `count` memos, made on first use.
fs::path storeOf(std::size_t count) {
    static std::map<std::size_t, fs::path> made;
    if (auto found = made.find(count); found != made.end())
        return found->second;
    const std::string home = std::getenv("XDG_DATA_HOME");
    fs::path data = benchHome() / ("store-" + std::to_string(count));
    fs::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    foundation::Preferences::resetStandardForTests();
    if (count > 0) {
        benchdata::storeMemos(benchdata::memoCollection(count));
        foundation::Preferences::standard().keepAsElementsLater(tallowmark::Memo::kStorageKey);
    }
    foundation::Preferences::flushAll();
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    foundation::Preferences::resetStandardForTests();
    return made[count] = data;
}

double storedMegabytes(const fs::path& data) {
    double bytes = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(data, error)) {
        if (entry.is_regular_file(error))
            bytes += double(entry.file_size(error));
    }
    return bytes / 1e6;
}

// Opens the store of `count` memos as the program's, for as long as it lives.
class OpenStore {
  public:
    explicit OpenStore(std::size_t count) : home_(std::getenv("XDG_DATA_HOME")) {
        setenv("XDG_DATA_HOME", storeOf(count).c_str(), 1);
        foundation::Preferences::resetStandardForTests();
    }
    ~OpenStore() {
        foundation::Preferences::flushAll();
        setenv("XDG_DATA_HOME", home_.c_str(), 1);
        foundation::Preferences::resetStandardForTests();
    }

  private:
    std::string home_;
};

void settle(ui::Host& host) {
    for (int i = 0; i < 4; ++i) {
        foundation::MainQueue::runPending();
        host.update();
        if (!host.needsUpdate())
            break;
    }
}

void memoCounts(benchmark::internal::Benchmark* benchmark) {
    for (int count : {1000, 10000, 100000, 1000000})
        benchmark->Arg(count);
}

// From the composer's send to the new memo's row drawn in the window.
void BM_GrowthSendToDrawnRow(benchmark::State& state) {
    OpenStore store(std::size_t(state.range(0)));
    {
        ui::Host host;
        auto& group = host.emplaceRoot<tallowmark::WindowGroup>();
        settle(host);
        tallowmark::Main& screen = group.main();
        QImage frame(int(ui::windowWidth), int(ui::windowHeight),
                     QImage::Format_ARGB32_Premultiplied);
        int sent = 0;
        std::vector<double> each;
        for (auto _ : state) {
            state.PauseTiming();
            tallowmark::AddMemo* composer = screen.composer();
            composer->setTextMemo("Sent memo <" + std::to_string(sent++) + ">");
            settle(host);
            state.ResumeTiming();
            auto start = std::chrono::steady_clock::now();
            composer->send();
            settle(host);
            host.surface()->render(&frame);
            benchmark::DoNotOptimize(frame.constBits());
            each.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        state.counters["memos"] = double(screen.memoList().items().size());
        // The first send also makes the rows' look-up from id to position; the median is what
        // a send costs after it.
        state.counters["first_ms"] = each.empty() ? 0 : each.front();
        std::sort(each.begin(), each.end());
        state.counters["median_ms"] = each.empty() ? 0 : each[each.size() / 2];
    }
}
BENCHMARK(BM_GrowthSendToDrawnRow)
    ->Apply(memoCounts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// One character typed into the composer through the host's key path, then the whole window
// painted. The figure to read is the CPU time.
void BM_GrowthTypeOneCharacterAndPaint(benchmark::State& state) {
    OpenStore store(std::size_t(state.range(0)));
    benchdata::typeOneCharacterAndPaint(state);
}
BENCHMARK(BM_GrowthTypeOneCharacterAndPaint)
    ->Apply(memoCounts)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

// The resident size of a process that started with the store and drew its first frame.
double residentMegabytesOfChild(const fs::path& data) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string flag = std::string(kResidentChildFlag) + data.string();
    char* argv[] = {self.data(), flag.data(), nullptr};
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(n));
    ::close(out[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::atof(said.c_str());
}

double residentMegabytesNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

int runResidentChild(int argc, char** argv, const char* data) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    foundation::keepFreedMemoryForReuse();
    setenv("XDG_DATA_HOME", data, 1);
    QApplication application(argc, argv);
    ui::Host host;
    host.emplaceRoot<tallowmark::WindowGroup>();
    settle(host);
    QImage frame = host.snapshot();
    benchmark::DoNotOptimize(frame.constBits());
    std::printf("%.3f\n", residentMegabytesNow());
    std::fflush(stdout);
    // The store's reader and writer may still hold threads: leave without tearing them down.
    std::_Exit(0);
}

// Resident size after the first frame, and what it holds above an empty store for each stored
// byte (the stored size being the store's files).
void BM_GrowthResidentAfterStart(benchmark::State& state) {
    const std::size_t count = std::size_t(state.range(0));
    const fs::path data = storeOf(count);
    const double empty = residentMegabytesOfChild(storeOf(0));
    double resident = 0;
    for (auto _ : state)
        resident = residentMegabytesOfChild(data);
    if (resident < 0 || empty < 0)
        state.SkipWithError("the child process did not report its resident size");
    const double stored = storedMegabytes(data) - storedMegabytes(storeOf(0));
    state.counters["resident_MB"] = resident;
    state.counters["empty_store_MB"] = empty;
    state.counters["stored_MB"] = stored;
    state.counters["above_empty_per_stored"] = (resident - empty) / stored;
}
BENCHMARK(BM_GrowthResidentAfterStart)
    ->Apply(memoCounts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kResidentChildFlag, std::strlen(kResidentChildFlag)) == 0)
            return runResidentChild(argc, argv, argv[i] + std::strlen(kResidentChildFlag));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // As the program does at start.
    foundation::keepFreedMemoryForReuse();
    benchdata::PrivateDataHome dataHome;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
