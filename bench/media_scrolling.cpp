// Scrolling a conversation of 10,000 photo and video memos whose pictures are on disk: the
// longest main-thread frame (layout and paint) while thumbnails are decoded on the workers, in
// wall-clock time and in the main thread's CPU time.
// One 1600 × 1200 JPEG made once with ImageMagick is linked into every memo's folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "MemoCollection.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/WindowGroup.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "WindowedBenchmarks.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Memory.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/host/Host.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMemos = 10000;

// The main thread's own CPU time: on a shared machine the wall-clock frame also holds the time
// the thread waited for a core.
double mainThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

fs::path picture() {
    fs::path path = fs::temp_directory_path() / "tallowmark-bench-scroll-picture.jpg";
    if (!fs::exists(path) && std::system(("convert -size 1600x1200 plasma:fractal -quality 90 '" +
                                          path.string() + "' >/dev/null 2>&1")
                                             .c_str()) != 0)
        std::abort();
    return path;
}

// Every other memo is a video (its first frame stored as its picture, its duration as text).
void storeMediaMemos() {
    fs::path images = foundation::paths::documentsDirectory() / "Images";
    fs::path source = picture();
    // A repetition starts afresh: the links of the last one would pile up on the one picture
    // (a file system allows it some tens of thousands).
    fs::remove_all(images);
    std::vector<tallowmark::MemoItem> memos;
    memos.reserve(kMemos);
    double now = foundation::Date::now().unixTime();
    for (int i = 0; i < kMemos; ++i) {
        tallowmark::MemoItem memo;
        bool video = i % 2 == 1;
        memo.type = video ? "4" : "2";
        memo.text = (video ? "Video " : "Photo ") + std::to_string(i);
        std::string id = memo.id.uuidString();
        std::string name = id + ".jpg";
        memo.image = {name};
        memo.fileName = video ? id + ".mp4" : "";
        memo.address = video ? "0:00:12" : "";
        memo.createDate = foundation::Date::fromUnix(now - 600.0 * i);
        fs::create_directories(images / id);
        fs::create_hard_link(source, images / id / name);
        memos.push_back(std::move(memo));
    }
    benchdata::storeMemos(memos);
}

void BM_ScrollPhotoAndVideoMemos(benchmark::State& state) {
    storeMediaMemos();
    // The store and the 10,000 folders and links just made are written out before the scrolling
    // starts: otherwise the system writes them back during it, and the disk's completions are
    // handled on whichever core they reach, the scrolling thread's among them, inside its frames.
    foundation::Preferences::flushAll();
    ::sync();
    ui::Host host;
    auto& group = host.emplaceRoot<tallowmark::WindowGroup>();
    foundation::MainQueue::runPending();
    host.update();
    const ui::ScrollProxy& list = group.main().listScroller();
    QImage frame(int(ui::windowWidth), int(ui::windowHeight), QImage::Format_ARGB32_Premultiplied);
    // The list is on screen before the scrolling starts: its first drawing (fonts, assets and
    // the painter's threads made for the first time) belongs to opening the window, not to a
    // scrolling frame.
    host.surface()->render(&frame);
    double direction = 1;
    int steps = 0;
    double longest = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        if (++steps % 400 == 0)
            direction = -direction;
        const double startCpu = mainThreadCpuMs();
        auto start = Clock::now();
        foundation::MainQueue::runPending();  // thumbnails that arrived from the workers
        list.setOffset(list.offset() + 40 * direction);
        host.update();
        host.surface()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        longestCpu = std::max(longestCpu, mainThreadCpuMs() - startCpu);
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_frame_cpu_ms"] = longestCpu;
    state.counters["offset"] = list.offset();
}
BENCHMARK(BM_ScrollPhotoAndVideoMemos)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace

int main(int argc, char** argv) {
    // As the program sets its allocator up at start.
    foundation::keepFreedMemoryForReuse();
    return benchdata::runWindowedBenchmarks(argc, argv);
}
