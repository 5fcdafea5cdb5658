// Swiping a row of the conversation with 10,000 stored memos: one frame of the row following
// the pointer (the move, every evaluation and layout it causes, and the paint), and the frames
// of the open (ease-out) and close (spring) animations, each advanced by one 120 Hz display
// frame on a manual clock. The animation benchmark also reports its longest frame (main-thread
// CPU time, so that other programs on a busy machine do not count).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "MemoCollection.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/WindowGroup.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/swipe/ScrollNotificationForScrollViewInject.hpp"
#include "WindowedBenchmarks.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/testing/TestHost.hpp"

namespace {

constexpr int kStoredMemos = 10000;
constexpr double kDisplayFrame = 1.0 / 120;

void storeMemos(int count) {
    std::vector<tallowmark::MemoItem> memos;
    memos.reserve(count);
    double now = foundation::Date::now().unixTime();
    for (int i = 0; i < count; ++i) {
        tallowmark::MemoItem memo;
        memo.type = i % 5 == 0 ? "3" : "1";
        memo.text = "Stored memo number " + std::to_string(i) +
                    (i % 3 == 0 ? " with a longer text that wraps onto a second line" : "");
        memo.fileName = memo.text;
        memo.image = {""};
        memo.tag = {i % 7 == 0 ? "Tag_Book" : ""};
        memo.createDate = foundation::Date::fromUnix(now - 600.0 * i);
        memos.push_back(std::move(memo));
    }
    benchdata::storeMemos(memos);
}

// The main thread's own work, whatever else the machine runs meanwhile.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Conversation {
    ui::TestHost host;
    tallowmark::Main* screen = nullptr;
    QImage frame{int(ui::windowWidth), int(ui::windowHeight), QImage::Format_ARGB32_Premultiplied};

    Conversation() {
        storeMemos(kStoredMemos);
        screen = &host.show<tallowmark::WindowGroup>().main();
        host.pump();
    }
    std::string firstId() const { return screen->memoList().itemsTemp[0].id.uuidString(); }
    QPointF firstRowPoint() const {
        auto frame = host.frame(ui::byId("row.body." + firstId()));
        return frame ? QPointF(300, frame->center().y()) : QPointF(300, 200);
    }
    tallowmark::SwipeCellModifier* firstRow() const {
        auto* watcher = screen->findChild<tallowmark::ScrollNotificationForScrollViewInject>(
            "watch." + firstId());
        return watcher ? watcher->findChild<tallowmark::SwipeCellModifier>("swipe") : nullptr;
    }
    void drawFrame() {
        foundation::MainQueue::runPending();
        host.host().update();
        host.host().surface()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
};

void BM_DragFrame(benchmark::State& state) {
    Conversation conversation;
    ui::Host& host = conversation.host.host();
    const QPointF from = conversation.firstRowPoint();
    host.pointerDown(from);
    int step = 0;
    for (auto _ : state) {
        // The finger goes left and back between 20 and 300 points, 7 points a frame.
        const double t = 20 + std::abs(280 - (step++ * 7) % 560);
        host.pointerMove(from - QPointF(t, 0));
        conversation.drawFrame();
    }
    host.pointerUp(from);
    state.counters["rows_on_screen"] = double(conversation.screen->childCount());
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

void BM_OpenCloseAnimationFrame(benchmark::State& state) {
    foundation::Clock::useManual(1714996800.0);
    Conversation conversation;
    tallowmark::SwipeCellModifier* row = conversation.firstRow();
    if (!row) {
        state.SkipWithError("no swipe row on screen");
        return;
    }
    const int framesPerMotion = int(0.5 / kDisplayFrame) + 1;
    int frame = 0;
    double longest = 0;
    for (auto _ : state) {
        if (frame % framesPerMotion == 0) {
            if (row->status() == tallowmark::CellStatus::showCell)
                ui::withAnimation(ui::Animation::easeOut(0.5), [row] { row->openRightSlot(); });
            else
                row->resetCell();
        }
        ++frame;
        const double start = threadMilliseconds();
        foundation::Clock::advance(kDisplayFrame);
        conversation.drawFrame();
        longest = std::max(longest, threadMilliseconds() - start);
    }
    state.counters["longest_frame_cpu_ms"] = longest;
    foundation::Clock::useSystem();
}
BENCHMARK(BM_OpenCloseAnimationFrame)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace

int main(int argc, char** argv) {
    return benchdata::runWindowedBenchmarks(argc, argv);
}
