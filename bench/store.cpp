// The memo store at 1,000, 10,000 and 100,000 memos: creating the store, one add through to a
// durable store (against a raw durable write of the collection and of the one memo) and the main
// thread's share of it, the first add after opening against a later one (also at 1,000,000), a bulk
// deletion at 100,000 memos (main thread and to durable), one search keystroke, and the memory the
// loaded store takes against its stored bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "MemoCollection.hpp"
#include "Tallowmark/model/DayHeaders.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Memory.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::Memo;

// Stores a collection of `count` memos and returns its stored size.
// The size of the collection last stored one row per memo by storeCollectionInRows, until
// another collection is stored. Reopening the store leaves it as it is.
std::size_t collectionInRows = 0;

std::size_t storeCollection(std::size_t count) {
    collectionInRows = 0;
    auto bytes = tallowmark::encodeMemoItems(benchdata::memoCollection(count));
    foundation::Preferences::standard().setData(Memo::kStorageKey, bytes);
    return bytes.size();
}

// Every start after the first: the collection is kept one row per memo. (The first start of a
// store written whole reads it whole, as before, and moves it into rows in the background.)
void BM_CreateStore(benchmark::State& state) {
    auto count = static_cast<std::size_t>(state.range(0));
    std::size_t stored = storeCollection(count);
    { Memo migrated{tallowmark::FolderItem{}}; }
    foundation::Preferences::standard().flush();
    for (auto _ : state) {
        Memo store{tallowmark::FolderItem{}};
        benchmark::DoNotOptimize(store.showDateArray.data());
    }
    state.counters["stored_bytes"] = static_cast<double>(stored);
    state.counters["bytes_per_memo"] = static_cast<double>(stored) / static_cast<double>(count);
}

// The parts of creating a store, to see where the time goes.
void BM_ReadStored(benchmark::State& state) {
    storeCollection(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto bytes = foundation::Preferences::standard().data(Memo::kStorageKey);
        benchmark::DoNotOptimize(bytes->data());
    }
}

// Reading the collection once it is kept one row per memo, as every start after the first does.
void BM_ReadStoredRows(benchmark::State& state) {
    storeCollection(static_cast<std::size_t>(state.range(0)));
    foundation::Preferences::standard().keepAsElementsLater(Memo::kStorageKey);
    foundation::Preferences::standard().flush();
    for (auto _ : state) {
        auto bytes = foundation::Preferences::standard().data(Memo::kStorageKey);
        benchmark::DoNotOptimize(bytes->data());
    }
}

void BM_Decode(benchmark::State& state) {
    auto bytes = tallowmark::encodeMemoItems(
        benchdata::memoCollection(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto items = tallowmark::decodeMemoItems(bytes);
        benchmark::DoNotOptimize(items->data());
    }
}

void BM_Encode(benchmark::State& state) {
    auto items = benchdata::memoCollection(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto bytes = tallowmark::encodeMemoItems(items);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_DayHeaders(benchmark::State& state) {
    auto items = benchdata::memoCollection(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto headers = tallowmark::dayHeaders(items);
        benchmark::DoNotOptimize(headers.data());
    }
}

void BM_CopyList(benchmark::State& state) {
    auto items = benchdata::memoCollection(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto copy = items;
        benchmark::DoNotOptimize(copy.data());
    }
}

tallowmark::MemoItem addedMemo(int n) {
    tallowmark::MemoItem memo = benchdata::memoCollection(1, n)[0];
    memo.type = "1";
    memo.text = "added " + std::to_string(n);
    return memo;
}

// Adds one memo per iteration to a collection of state.range(0) memos, timing the main thread's
// turn that inserts and saves and, when `untilDurable`, the writer's durable write as well.
void runAdds(benchmark::State& state, bool untilDurable) {
    storeCollection(static_cast<std::size_t>(state.range(0)));
    Memo store{tallowmark::FolderItem{}};
    auto& preferences = foundation::Preferences::standard();
    preferences.flush();  // the collection stored whole has moved into its rows
    int n = 0;
    // The first add of a session makes room in the loaded lists (a copy of every memo, once);
    // the figure is that of every add after it.
    store.addMemo(addedMemo(n++));
    foundation::MainQueue::runPending();
    store.removeItem(0);
    preferences.flush();
    for (auto _ : state) {
        store.addMemo(addedMemo(n++));
        foundation::MainQueue::runPending();
        if (untilDurable)
            preferences.flush();
        state.PauseTiming();
        preferences.flush();
        store.removeItem(0);  // keep the collection at its size
        preferences.flush();
        state.ResumeTiming();
    }
}

// The collection of `count` memos kept one row per memo, stored once for the runs that follow.
void storeCollectionInRows(std::size_t count) {
    if (collectionInRows == count)
        return;
    storeCollection(count);
    { Memo migrated{tallowmark::FolderItem{}}; }
    foundation::Preferences::standard().flush();
    collectionInRows = count;
}

// The row of an added memo handed to the store, as the add's turn on the main thread hands it,
// and waited for until it is durable. The rest of that turn (the loaded lists, the same work at
// any time) is left out: at a million memos it takes longer than the write, which runs beside it,
// and would hide what the write waits for.
void storeAddedDurably(benchmark::State& state, const std::string& row) {
    auto& preferences = foundation::Preferences::standard();
    preferences.insertElementLater(Memo::kStorageKey, 0, row);
    if (!preferences.flush())
        state.SkipWithError("write failed");
}

// A session as a user has it: the store opened and its memos loaded, one memo added at once, and
// another four seconds later, while the program's main queue runs. Each iteration opens the store
// anew and times the first add (`timeSecond` false) or the second: whatever the first write after
// opening does once shows as the difference. Both adds are taken back before the next iteration.
void runAddsAfterOpening(benchmark::State& state, bool timeSecond) {
    storeCollectionInRows(static_cast<std::size_t>(state.range(0)));
    const std::string row = tallowmark::encodeMemoItem(addedMemo(1));
    for (auto _ : state) {
        state.PauseTiming();
        foundation::Preferences::resetStandardForTests();
        auto store = std::make_unique<Memo>(tallowmark::FolderItem{});
        if (!timeSecond)
            state.ResumeTiming();
        storeAddedDurably(state, row);
        if (timeSecond) {
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
            while (std::chrono::steady_clock::now() < end) {
                foundation::MainQueue::runPending();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            state.ResumeTiming();
            storeAddedDurably(state, row);
        }
        state.PauseTiming();
        auto& preferences = foundation::Preferences::standard();
        preferences.removeElementsLater(Memo::kStorageKey, timeSecond
                                                               ? std::vector<std::size_t>{0, 1}
                                                               : std::vector<std::size_t>{0});
        preferences.flush();
        store.reset();
        state.ResumeTiming();
    }
}

void BM_AddDurableRightAfterOpening(benchmark::State& state) {
    runAddsAfterOpening(state, false);
}

void BM_AddDurableFourSecondsAfterOpening(benchmark::State& state) {
    runAddsAfterOpening(state, true);
}

// One add through to a durable store: the main thread's turn and the writer's durable write.
void BM_AddMemo(benchmark::State& state) {
    runAdds(state, true);
}

// The main thread's share of one add: the turn that inserts and saves, without waiting for disk.
void BM_AddMemoMainThread(benchmark::State& state) {
    runAdds(state, false);
}

// The store's own share of one add: one memo's row handed to the writer and made durable, in a
// collection of state.range(0) memos kept in rows.
void BM_StoreOneMemoDurably(benchmark::State& state) {
    storeCollection(static_cast<std::size_t>(state.range(0)));
    auto& preferences = foundation::Preferences::standard();
    preferences.keepAsElementsLater(Memo::kStorageKey);
    preferences.flush();
    auto bytes = tallowmark::encodeMemoItem(addedMemo(1));
    for (auto _ : state) {
        preferences.insertElementLater(Memo::kStorageKey, 0, bytes);
        if (!preferences.flush())
            state.SkipWithError("write failed");
        state.PauseTiming();
        preferences.removeElementLater(Memo::kStorageKey, 0);
        preferences.flush();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// A bulk deletion of every tenth memo of state.range(0): the main thread's turn (`untilDurable`
// false) or through to the durable store, removing the chosen rows alone (`asRemovals`) or, as
// before, storing the collection that is left.
void runBulkDeletes(benchmark::State& state, bool untilDurable, bool asRemovals) {
    auto count = static_cast<std::size_t>(state.range(0));
    auto memos = benchdata::memoCollection(count);
    auto& preferences = foundation::Preferences::standard();
    for (auto _ : state) {
        state.PauseTiming();
        collectionInRows = 0;
        preferences.remove(Memo::kStorageKey);
        preferences.setData(Memo::kStorageKey, tallowmark::encodeMemoItems(memos));
        preferences.keepAsElementsLater(Memo::kStorageKey);
        preferences.flush();
        auto store = std::make_unique<Memo>(tallowmark::FolderItem{});
        std::vector<std::size_t> chosen;
        std::vector<tallowmark::MemoItem> kept;
        for (std::size_t i = 0; i < count; ++i) {
            if (i % 10 == 0)
                chosen.push_back(i);
            else if (!asRemovals)
                kept.push_back(store->items()[i]);
        }
        state.ResumeTiming();
        if (asRemovals)
            store->removeItems(std::move(chosen));
        else
            store->setItems(std::move(kept));
        if (untilDurable && !preferences.flush())
            state.SkipWithError("write failed");
        state.PauseTiming();
        preferences.flush();
        if (store->items().size() != count - count / 10)
            state.SkipWithError("the deletion did not complete");
        store.reset();
        state.ResumeTiming();
    }
}

void BM_BulkDeleteMainThread(benchmark::State& state) {
    runBulkDeletes(state, false, true);
}

void BM_BulkDeleteDurable(benchmark::State& state) {
    runBulkDeletes(state, true, true);
}

// The same deletions stored as the whole collection left, as the store did before.
void BM_BulkDeleteAsWholeMainThread(benchmark::State& state) {
    runBulkDeletes(state, false, false);
}

void BM_BulkDeleteAsWholeDurable(benchmark::State& state) {
    runBulkDeletes(state, true, false);
}

void BM_PreferencesSet(benchmark::State& state) {
    auto bytes = tallowmark::encodeMemoItems(
        benchdata::memoCollection(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        foundation::Preferences::standard().setData(Memo::kStorageKey, bytes);
}

void BM_RawDurableWrite(benchmark::State& state) {
    auto bytes = tallowmark::encodeMemoItems(
        benchdata::memoCollection(static_cast<std::size_t>(state.range(0))));
    fs::path file = foundation::paths::dataDirectory() / "raw-write.json";
    for (auto _ : state) {
        if (!foundation::paths::writeFileAtomically(file, bytes))
            state.SkipWithError("write failed");
    }
    fs::remove(file);
}

// The yardstick of one add: the bytes of one memo written durably by hand, as a file of its own
// (temporary file, sync, rename, sync of the folder) and as an append to an open file with a sync.
void BM_RawDurableWriteOneMemo(benchmark::State& state) {
    auto bytes = tallowmark::encodeMemoItem(addedMemo(1));
    fs::path file = foundation::paths::dataDirectory() / "raw-write-one.json";
    for (auto _ : state) {
        if (!foundation::paths::writeFileAtomically(file, bytes))
            state.SkipWithError("write failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    fs::remove(file);
}

void BM_RawDurableAppendOneMemo(benchmark::State& state) {
    auto bytes = tallowmark::encodeMemoItem(addedMemo(1));
    fs::path file = foundation::paths::dataDirectory() / "raw-append-one.json";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    for (auto _ : state) {
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fdatasync(fd) != 0) {
            state.SkipWithError("write failed");
        }
    }
    ::close(fd);
    fs::remove(file);
}

// One keystroke: the search text grows by one letter; narrow and broad results both count.
void BM_SearchKeystroke(benchmark::State& state) {
    storeCollection(static_cast<std::size_t>(state.range(0)));
    Memo store{tallowmark::FolderItem{}};
    const char* typed[] = {"m", "mi", "mil", "milk", "r", "re", "rem", "remember", "#4", "#42"};
    std::size_t i = 0;
    for (auto _ : state) {
        store.search(typed[i++ % std::size(typed)], "");
        benchmark::DoNotOptimize(store.itemsTemp.size());
    }
}

// A keystroke of a search while memos come and go: each iteration adds a memo (not timed), then
// times the search of a text that does not narrow the one before, against the same keystrokes
// with no change in between (`afterChange` false), which only scan the kept texts.
void runKeystrokes(benchmark::State& state, bool afterChange) {
    storeCollection(static_cast<std::size_t>(state.range(0)));
    Memo store{tallowmark::FolderItem{}};
    auto& preferences = foundation::Preferences::standard();
    preferences.flush();
    const char* typed[] = {"milk", "remember"};
    store.search(typed[1], "");
    int n = 0;
    for (auto _ : state) {
        if (afterChange) {
            state.PauseTiming();
            store.addMemo(addedMemo(n++));
            foundation::MainQueue::runPending();
            state.ResumeTiming();
        }
        store.search(typed[n % 2], "");
        if (!afterChange)
            ++n;
        benchmark::DoNotOptimize(store.itemsTemp.size());
    }
}

void BM_SearchKeystrokeAfterAdd(benchmark::State& state) {
    runKeystrokes(state, true);
}

void BM_SearchKeystrokeNoChange(benchmark::State& state) {
    runKeystrokes(state, false);
}

void BM_SearchAllShown(benchmark::State& state) {
    storeCollection(static_cast<std::size_t>(state.range(0)));
    Memo store{tallowmark::FolderItem{}};
    for (auto _ : state) {
        store.search("", "");
        benchmark::DoNotOptimize(store.itemsTemp.size());
    }
}

// Heap held by a loaded store (all memos, the shown list, headers) against the stored bytes.
void BM_LoadedStoreMemory(benchmark::State& state) {
    std::size_t stored = storeCollection(static_cast<std::size_t>(state.range(0)));
    // A store made and let go first: what the first one allocates once for the whole run (the
    // calendar, the formatters, the store's own first read and move into rows) is not counted.
    { Memo warmUp{tallowmark::FolderItem{}}; }
    foundation::Preferences::standard().flush();
    double held = 0;
    for (auto _ : state) {
        malloc_trim(0);
        auto heapInUse = [] {
            auto info = mallinfo2();
            return info.uordblks + info.hblkhd;  // small blocks and blocks mapped on their own
        };
        auto before = heapInUse();
        auto store = std::make_unique<Memo>(tallowmark::FolderItem{});
        auto after = heapInUse();
        held = static_cast<double>(after - before);
    }
    state.counters["stored_bytes"] = static_cast<double>(stored);
    state.counters["heap_bytes"] = held;
    state.counters["ratio"] = held / static_cast<double>(stored);
}

const std::vector<int64_t> kSizes{1000, 10000, 100000};

BENCHMARK(BM_CreateStore)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStored)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStoredRows)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayHeaders)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyList)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddMemo)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddMemoMainThread)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOneMemoDurably)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesSet)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDurableWrite)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDurableWriteOneMemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDurableAppendOneMemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
// Compare the two in interleaved runs (--benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true): the disk's sync time drifts on a shared machine.
BENCHMARK(BM_AddDurableRightAfterOpening)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddDurableFourSecondsAfterOpening)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeAfterAdd)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeNoChange)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAllShown)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkDeleteMainThread)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkDeleteDurable)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkDeleteAsWholeMainThread)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkDeleteAsWholeDurable)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadedStoreMemory)
    ->ArgsProduct({kSizes})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A private data folder on the same disk as the user's, so durable writes really sync.
    auto home = fs::temp_directory_path() / ("tallowmark-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    foundation::Preferences::resetStandardForTests();
    // As the application does at start; TALLOWMARK_BENCH_RETURN_FREED=1 measures without it.
    if (!std::getenv("TALLOWMARK_BENCH_RETURN_FREED"))
        foundation::keepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
