// The conversation with 10,000 stored memos (start also with 1,000 and 100,000): start to the
// first drawn frame, one frame of scrolling (layout and paint of the rows on screen), typing one
// character in the composer, sending a memo to its drawn row, and the longest turn of the main
// thread while all of 100,000 memos are deleted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MemoCollection.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/MemoFolder.hpp"
#include "Tallowmark/app/WindowGroup.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "TypeAndPaint.hpp"
#include "WindowedBenchmarks.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/layout/RowIds.hpp"
#include "platform/ui/testing/TestHost.hpp"

namespace {

constexpr int kStoredMemos = 10000;

void storeMemos(int count) {
    std::vector<tallowmark::MemoItem> memos;
    memos.reserve(count);
    double now = foundation::Date::now().unixTime();
    for (int i = 0; i < count; ++i) {
        tallowmark::MemoItem memo;
        memo.type = "1";
        memo.text =
            "Stored memo number " + std::to_string(i) +
            (i % 3 == 0 ? " with a longer text that wraps onto a second line in its bubble" : "");
        memo.fileName = memo.text;
        memo.image = {""};
        memo.tag = {i % 7 == 0 ? "Tag_Book" : ""};
        memo.createDate = foundation::Date::fromUnix(now - 600.0 * i);
        memos.push_back(std::move(memo));
    }
    benchdata::storeMemos(memos);
}

// Runs due main-queue blocks and brings the window up to date.
void settle(ui::Host& host) {
    for (int i = 0; i < 4; ++i) {
        foundation::MainQueue::runPending();
        host.update();
        if (!host.needsUpdate())
            break;
    }
}

void BM_StartToFirstFrame(benchmark::State& state) {
    storeMemos(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ui::Host host;
        host.setRoot(std::make_unique<tallowmark::WindowGroup>());
        settle(host);
        QImage frame = host.snapshot();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->Arg(1000)
    ->Arg(kStoredMemos)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_ScrollFrame(benchmark::State& state) {
    storeMemos(kStoredMemos);
    ui::Host host;
    auto& group = host.emplaceRoot<tallowmark::WindowGroup>();
    settle(host);
    const ui::ScrollProxy& list = group.main().listScroller();
    QImage frame(int(ui::windowWidth), int(ui::windowHeight), QImage::Format_ARGB32_Premultiplied);
    double direction = 1;
    int steps = 0;
    for (auto _ : state) {
        // Each frame moves by 40 points; every 200 frames the direction turns.
        if (++steps % 200 == 0)
            direction = -direction;
        list.setOffset(list.offset() + 40 * direction);
        host.update();
        host.surface()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["offset"] = list.offset();
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

void BM_SendToDrawnRow(benchmark::State& state) {
    storeMemos(kStoredMemos);
    ui::Host host;
    auto& group = host.emplaceRoot<tallowmark::WindowGroup>();
    settle(host);
    tallowmark::Main& screen = group.main();
    QImage frame(int(ui::windowWidth), int(ui::windowHeight), QImage::Format_ARGB32_Premultiplied);
    int sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tallowmark::AddMemo* composer = screen.composer();
        composer->setTextMemo("Sent memo <" + std::to_string(sent++) + ">");
        settle(host);
        state.ResumeTiming();
        composer->send();
        settle(host);
        host.surface()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["memos"] = double(screen.memoList().items().size());
}
BENCHMARK(BM_SendToDrawnRow)->Unit(benchmark::kMillisecond)->Iterations(50);

// One typed character in the composer with 10,000 stored memos: the key into the editor, then
// every evaluation, layout and lifecycle action it causes (the composer's body only).
void BM_TypeOneCharacter(benchmark::State& state) {
    storeMemos(kStoredMemos);
    ui::TestHost host;
    host.show<tallowmark::WindowGroup>();
    host.pump();
    const ui::Query editor = ui::byId("composer.editor");
    host.type(editor, "Typed");
    int typed = 0;
    ui::resetEvaluationStats();
    for (auto _ : state) {
        if (++typed % 200 == 0) {
            state.PauseTiming();
            host.clearText(editor);
            state.ResumeTiming();
        }
        host.type(editor, "x");
    }
    state.counters["bodies_per_char"] =
        double(ui::evaluationStats().bodies) / double(std::max(typed, 1));
}
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMillisecond);

// The same character followed by a paint of the whole window.
void BM_TypeOneCharacterAndPaint(benchmark::State& state) {
    storeMemos(kStoredMemos);
    benchdata::typeOneCharacterAndPaint(state);
}
BENCHMARK(BM_TypeOneCharacterAndPaint)->Unit(benchmark::kMillisecond);

// The store's share of a send: adding one memo to 10,000 (save, day headers, search).
void BM_SendStoreOnly(benchmark::State& state) {
    storeMemos(kStoredMemos);
    tallowmark::Memo store(tallowmark::FolderItem{});
    int sent = 0;
    for (auto _ : state) {
        tallowmark::MemoItem memo;
        memo.type = "1";
        memo.text = "Stored alone <" + std::to_string(sent++) + ">";
        store.addMemo(memo);
        foundation::MainQueue::runPending();
    }
}
BENCHMARK(BM_SendStoreOnly)->Unit(benchmark::kMillisecond)->Iterations(50);

// Deleting every one of 100,000 memos from the edit bar (all selected, Delete, OK): the longest
// single turn of the main thread, from the alert's OK through every queued block and every update
// of the window until the empty conversation is drawn. The store's write and the removal of the
// media folders run on threads of their own.
void BM_BulkDeleteAllLongestTurn(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int count = static_cast<int>(state.range(0));
    double longest = 0;
    double whole = 0;
    int turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        storeMemos(count);
        {
            ui::Host host;
            auto& group = host.emplaceRoot<tallowmark::WindowGroup>();
            settle(host);
            tallowmark::Main& screen = group.main();
            screen.toggleEditMode();
            settle(host);
            foundation::NotificationCenter::defaultCenter().post(
                tallowmark::NotificationName::EditCheckAllhNotificationName, {},
                foundation::UserInfo{{"isCheck", true}});
            settle(host);
            if (screen.editSelectArray().size() != std::size_t(count))
                state.SkipWithError("not everything was selected");
            state.ResumeTiming();

            auto timed = [&](const auto& work) {
                auto start = Clock::now();
                bool worked = work();
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (worked) {
                    longest = std::max(longest, ms);
                    whole += ms;
                    ++turns;
                }
                return worked;
            };
            timed([&] {
                screen.deleteSelection();
                return true;
            });
            for (bool busy = true; busy;) {
                // One turn of the event loop runs the blocks that were due when it began.
                busy = timed([] {
                    if (foundation::MainQueue::secondsUntilNextDue() != 0)
                        return false;
                    QCoreApplication::processEvents();
                    return true;
                });
                busy = timed([&] {
                           if (!host.needsUpdate())
                               return false;
                           host.update();
                           return true;
                       }) ||
                       busy;
            }
            state.PauseTiming();
            if (!screen.memoList().items().empty())
                state.SkipWithError("memos are left");
            foundation::Preferences::flushAll();
            tallowmark::MemoFolder::waitForRemovals();
        }
        state.ResumeTiming();
    }
    state.counters["longest_main_turn_ms"] = longest;
    state.counters["turns"] = benchmark::Counter(double(turns), benchmark::Counter::kAvgIterations);
    state.counters["all_turns_ms"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BulkDeleteAllLongestTurn)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- Row changes under an active search ------------------------------------------------------

// Adding one memo the active search keeps, at 1,000 to 1,000,000 stored memos: the store's change,
// the shown list and the rows' ids following it, and the window brought up to date, all on the
// main thread. The search ("longer") keeps a third of the stored memos.
void BM_AddUnderSearch(benchmark::State& state) {
    storeMemos(static_cast<int>(state.range(0)));
    ui::TestHost host;
    auto& group = host.show<tallowmark::WindowGroup>();
    host.pump();
    const ui::Query field = ui::byId("search.field");
    if (!host.type(field, "longer") || !host.pressReturn(field))
        state.SkipWithError("no search field");
    host.pump();
    tallowmark::Memo& store = group.main().memoList();
    const std::size_t shownBefore = store.itemsTemp.size();
    std::size_t added = 0;
    for (auto _ : state) {
        tallowmark::MemoItem memo;
        memo.type = "1";
        memo.text = "Added under the search, a longer text <" + std::to_string(added++) + ">";
        store.addMemo(memo);
        host.pump();
    }
    if (store.itemsTemp.size() != shownBefore + added)
        state.SkipWithError("the added memos are not all shown");
    state.counters["shown"] = double(store.itemsTemp.size());
}
BENCHMARK(BM_AddUnderSearch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// The list's own ids taking one row at the top, their look-up made: what the rows of a list
// that grows at its top cost per new row.
void BM_RowIdsInsertAtTop(benchmark::State& state) {
    std::vector<std::string> ids;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        ids.push_back("row-of-a-memo-kept-in-the-list-" + std::to_string(i));
    ui::RowIds rows(std::move(ids));
    rows.find("row-of-a-memo-kept-in-the-list-0");
    std::size_t added = 0;
    for (auto _ : state)
        rows.insert(0, "row-of-a-memo-added-on-top-" + std::to_string(added++));
    if (rows.find("row-of-a-memo-kept-in-the-list-0") != added)
        state.SkipWithError("the rows below are not where the new ones put them");
}
BENCHMARK(BM_RowIdsInsertAtTop)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    return benchdata::runWindowedBenchmarks(argc, argv);
}
