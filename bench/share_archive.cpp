// A bulk share of 1,000 photo memos holding 1 GB of media, packed into a zip archive on the
// worker while the main loop keeps turning, side by side with `zip -6 -r` on the same files, and
// the longest the main thread was busy in one turn meanwhile.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/share/SharePresenter.hpp"
#include "WindowedBenchmarks.hpp"
#include "platform/app/ZipArchive.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ZipInspection.hpp"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kMemos = 1000;
constexpr std::size_t kBytesPerMemo = (std::size_t(1) << 30) / kMemos;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Busy time of each turn of the main loop, from waking up to going back to wait: on the wall
// clock (which a loaded machine stretches by not running the thread) and as the main thread's
// own CPU time (the work the turn did).
struct TurnWatch {
    SteadyClock::time_point awake = SteadyClock::now();
    double awakeCpu = threadCpuMs();
    double longestMs = 0;
    double longestCpuMs = 0;
    QMetaObject::Connection a, b;
    TurnWatch() {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        a = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
            awake = SteadyClock::now();
            awakeCpu = threadCpuMs();
        });
        b = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            double ms =
                std::chrono::duration<double, std::milli>(SteadyClock::now() - awake).count();
            longestMs = std::max(longestMs, ms);
            longestCpuMs = std::max(longestCpuMs, threadCpuMs() - awakeCpu);
        });
    }
    ~TurnWatch() {
        QObject::disconnect(a);
        QObject::disconnect(b);
    }
};

class Screen : public ui::View {
  public:
    explicit Screen(tallowmark::Memo& store) : store_(store) {}
    ui::Element body() override {
        return ui::Element(child<tallowmark::SharePresenter>("sharing", store_));
    }
    tallowmark::SharePresenter& presenter() {
        return *findChild<tallowmark::SharePresenter>("sharing");
    }

  private:
    tallowmark::Memo& store_;
};

// Media as phones make them: mostly incompressible (JPEG, MP4), a fifth of them compressible.
struct Fixture {
    std::vector<tallowmark::MemoItem> memos;
    std::vector<std::string> selection;
    fs::path media = foundation::paths::documentsDirectory() / "Images";

    Fixture() {
        std::mt19937_64 random(7);
        std::string bytes(kBytesPerMemo, '\0');
        for (int i = 0; i < kMemos; ++i) {
            tallowmark::MemoItem memo;
            memo.type = "2";
            memo.image = {"IMG_" + std::to_string(i % 50) + ".jpg"};  // names repeat
            memo.tag = {""};
            fs::path folder = tallowmark::AudioHelper::shared().imagePath(memo.id.uuidString());
            if (i % 5 == 0) {
                for (std::size_t k = 0; k < bytes.size(); ++k)
                    bytes[k] = char("memo text "[k % 10] + (k / 4096) % 3);
            } else {
                auto* words = reinterpret_cast<std::uint64_t*>(bytes.data());
                for (std::size_t k = 0; k < bytes.size() / 8; ++k)
                    words[k] = random();
            }
            std::ofstream(fs::path(folder) / memo.image[0], std::ios::binary) << bytes;
            selection.push_back(memo.id.uuidString());
            memos.push_back(std::move(memo));
        }
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void dropExports() {
    std::error_code ignored;
    fs::remove_all(foundation::paths::documentsDirectory() / "Images" / "zip", ignored);
}

void BM_BulkShareArchive(benchmark::State& state) {
    Fixture& data = fixture();
    tallowmark::Memo store{tallowmark::FolderItem{}};
    store.setItems(data.memos);
    ui::TestHost host;
    Screen& screen = host.show<Screen>(store);
    host.pump();
    double longest = 0;
    double longestCpu = 0;
    std::uint64_t archiveBytes = 0;
    for (auto _ : state) {
        TurnWatch watch;
        screen.presenter().shareSelection(data.selection);
        while (screen.presenter().isPacking()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            foundation::MainQueue::runPending();
            host.pump();
        }
        longest = std::max(longest, watch.longestMs);
        longestCpu = std::max(longestCpu, watch.longestCpuMs);
        state.PauseTiming();
        const auto& subject = screen.presenter().shareSubject();
        if (!subject || subject->items.empty()) {
            state.SkipWithError("no archive was offered");
            break;
        }
        archiveBytes = fs::file_size(subject->items[0].value);
        dropExports();
        state.ResumeTiming();
    }
    state.counters["longest_main_turn_ms"] = longest;
    state.counters["longest_main_turn_cpu_ms"] = longestCpu;
    state.counters["archive_MB"] = double(archiveBytes) / 1e6;
}
BENCHMARK(BM_BulkShareArchive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ZipCommand(benchmark::State& state) {
    Fixture& data = fixture();
    fs::path out = foundation::paths::dataDirectory() / "zip-command.zip";
    std::string command =
        "cd '" + data.media.string() + "' && zip -6 -r -q '" + out.string() + "' . -x 'zip/*'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("zip failed");
            break;
        }
        state.PauseTiming();
        state.counters["archive_MB"] = double(fs::file_size(out)) / 1e6;
        fs::remove(out);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZipCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Not a speed figure: a file of more than 4 GB (zeros, kept sparse on disk) must be listed with
// its whole size by another reader; writing it takes too long for the test run.
void BM_Zip64Entry(benchmark::State& state) {
    fs::path folder = foundation::paths::dataDirectory() / "zip64";
    fs::create_directories(folder);
    fs::path huge = folder / "huge.bin";
    const std::uintmax_t size = (std::uintmax_t(1) << 32) + 4096;
    std::ofstream(huge, std::ios::binary) << "start";
    fs::resize_file(huge, size);
    std::ofstream(folder / "after.txt") << "after";
    fs::path archive = folder / "big.zip";
    for (auto _ : state) {
        auto outcome = app::writeZipArchive({huge, folder / "after.txt"}, archive);
        if (outcome.status != app::ZipOutcome::Status::written) {
            state.SkipWithError(outcome.error.c_str());
            break;
        }
    }
    std::string error;
    auto entries = testsupport::pythonZipEntries(archive, &error);
    if (entries.size() != 2 || std::uintmax_t(entries[0].size) != size ||
        testsupport::pythonZipRead(archive, "after.txt") != "after")
        state.SkipWithError(("ZIP64 entry not read back: " + error).c_str());
    state.counters["archive_MB"] = double(fs::file_size(archive)) / 1e6;
    fs::remove_all(folder);
}
BENCHMARK(BM_Zip64Entry)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchdata::runWindowedBenchmarks(argc, argv);
}
