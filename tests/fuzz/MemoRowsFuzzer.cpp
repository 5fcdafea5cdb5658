// Any bytes stored as the memo collection, read the three ways a start may read it: the slicer
// that splits the array into rows, each row decoded alone, and the row reader over the rows kept
// in the store must all agree with the whole-array decoder. The slicer gives back an array the
// whole decoder reads alike; the row reader reads what the whole decoder reads, and where that
// fails, keeps aside only rows that do not decode by themselves.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/MemoRows.hpp"
#include "platform/foundation/JsonArraySlices.hpp"
#include "platform/foundation/Preferences.hpp"

namespace {

constexpr const char* kKey = "memos";

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "readers disagree: %s\n", what);
        std::abort();
    }
}

std::filesystem::path storeFolder() {
    return std::filesystem::temp_directory_path() /
           ("tallowmark-fuzz-rows-" + std::to_string(::getpid()));
}

// One store for the whole run (its writer thread keeps going), removed when the fuzzer ends.
foundation::Preferences& store() {
    static foundation::Preferences* preferences = [] {
        std::filesystem::remove_all(storeFolder());
        std::filesystem::create_directories(storeFolder());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(storeFolder(), ignored);
        });
        return new foundation::Preferences(storeFolder() / "rows.sqlite3");
    }();
    return *preferences;
}

void checkSlices(std::string_view bytes, const std::vector<tallowmark::MemoItem>& whole) {
    auto slices = foundation::jsonArraySlices(bytes);
    require(slices.has_value(), "the whole array decodes, the slicer refuses it");
    require(slices->size() == whole.size(), "not one slice per memo");
    auto joined = tallowmark::decodeMemoItems(foundation::joinJsonArray(*slices));
    require(joined && *joined == whole, "the joined slices decode otherwise");
    for (std::size_t i = 0; i < whole.size(); ++i) {
        auto row = tallowmark::decodeMemoItem((*slices)[i]);
        require(row && *row == whole[i], "a slice decodes to another memo");
    }
}

void checkRows(const std::string& bytes,
               const std::optional<std::vector<tallowmark::MemoItem>>& whole) {
    auto& preferences = store();
    preferences.setData(kKey, bytes);
    preferences.keepAsElementsLater(kKey);
    require(preferences.flush(), "the store did not take the bytes");
    auto rows = tallowmark::readMemoRows(preferences, kKey);
    if (!rows)
        return;  // the whole decoder decides
    for (const auto& row : rows->unreadable)
        require(!tallowmark::decodeMemoItem(row.bytes), "a row kept aside decodes alone");
    if (!whole)
        return;  // what reads of it is loaded; the rest was kept aside above
    require(rows->unreadable.empty(), "a row of an array that decodes is kept aside");
    std::vector<tallowmark::MemoItem> oldestFirst(whole->rbegin(), whole->rend());
    require(rows->oldestFirst == oldestFirst, "the rows read otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto whole = tallowmark::decodeMemoItems(bytes);
    if (whole)
        checkSlices(bytes, *whole);
    checkRows(bytes, whole);
    return 0;
}
