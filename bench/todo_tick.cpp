// Ticking a to-do row in a conversation of 10,000 stored memos, from the tap to the drawn frame
// (the tick stored through the conversation, the row drawn again).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MemoCollection.hpp"
#include "Tallowmark/app/WindowGroup.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "WindowedBenchmarks.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/testing/TestHost.hpp"

namespace {

constexpr int kStoredMemos = 10000;

// The newest memo is a to-do list of three rows; returns its first row's identifier text.
std::string storeMemos() {
    std::vector<tallowmark::MemoItem> memos;
    memos.reserve(kStoredMemos);
    double now = foundation::Date::now().unixTime();
    tallowmark::MemoItem todo;
    todo.type = "7";
    todo.text = "Todo";
    todo.image = {""};
    todo.tag = {""};
    todo.todoList = {{.text = "Oat milk"}, {.text = "Bread"}, {.text = "Call the plumber"}};
    memos.push_back(todo);
    for (int i = 1; i < kStoredMemos; ++i) {
        tallowmark::MemoItem memo;
        memo.type = "1";
        memo.text = "Stored memo number " + std::to_string(i);
        memo.fileName = memo.text;
        memo.image = {""};
        memo.tag = {""};
        memo.createDate = foundation::Date::fromUnix(now - 600.0 * i);
        memos.push_back(std::move(memo));
    }
    benchdata::storeMemos(memos);
    return todo.todoList[0].id.uuidString();
}

void BM_TickTodoRow(benchmark::State& state) {
    const std::string rowId = storeMemos();
    ui::TestHost host;
    host.show<tallowmark::WindowGroup>();
    host.pump();
    const ui::Query row = ui::byId("todo.row." + rowId);
    if (!host.exists(row)) {
        state.SkipWithError("the to-do row is not on screen");
        return;
    }
    // The tick reaches the stored memo and is drawn; the second tap undoes it.
    host.tap(row);
    bool ticked = host.exists(ui::byPicture("Todo_Uncheck"));
    host.tap(row);
    if (!ticked || host.exists(ui::byPicture("Todo_Uncheck"))) {
        state.SkipWithError("a tap does not tick the row");
        return;
    }
    for (auto _ : state) {
        host.tap(row);  // ends with the update that draws the tick
        while (foundation::MainQueue::runPending() > 0)
            host.pump();
        QImage frame = host.snapshot();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_TickTodoRow)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    return benchdata::runWindowedBenchmarks(argc, argv,
                                            [] { foundation::Preferences::flushAll(); });
}
