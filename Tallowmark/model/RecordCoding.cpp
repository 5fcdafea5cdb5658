/*
 * Writes and reads the to-do, tag, folder and memo records as JSON objects whose members follow a
 * fixed key table per kind, and decodes memo arrays, large ones on several threads. Each reader's
 * callback gets an index into its table, so the cases of its switch follow that table's order. For
 * a big compact array, memoCuts finds cut points at memo boundaries. decodeRuns then ends each run
 * with a NUL inside the caller's string, decodes the runs in parallel and joins them in order.
 * Otherwise the whole array is decoded in one pass.
 */
#include "Tallowmark/model/RecordCoding.hpp"

#include <algorithm>
#include <cstring>
#include <future>
#include <iterator>
#include <thread>

#include "Tallowmark/model/MemoItems.hpp"

namespace tallowmark::json {

namespace {

// The index i in each reader's switch is a position in these tables; the default case takes the
// last key, so reordering a table means reordering its cases.
constexpr std::array<std::string_view, 4> kTodoKeys{"id", "title", "isCheck", "text"};
constexpr std::array<std::string_view, 2> kTagKeys{"id", "imageName"};
constexpr std::array<std::string_view, 9> kFolderKeys{
    "id",   "name",       "imageName", "isLocked", "backgroundImage", "backgroundColor",
    "type", "createDate", "updateDate"};
constexpr std::array<std::string_view, 18> kMemoKeys{"id",
                                                     "type",
                                                     "text",
                                                     "image",
                                                     "fileName",
                                                     "createDate",
                                                     "backgroundColor",
                                                     "isFavourite",
                                                     "tag",
                                                     "folderID",
                                                     "latitude",
                                                     "longitude",
                                                     "address",
                                                     "todoList",
                                                     "editCheck",
                                                     "remindDate",
                                                     "remindRepeate",
                                                     "dateStr"};

// Writes one member: its quoted name, then its value through the write overload that T selects.
template <typename T>
void field(Writer& w, std::string_view name, const T& value) {
    key(w, name);
    write(w, value);
}

bool readTodoList(const Value& v, std::vector<TodoItem>& out) {
    return readArray(v, out, [](const Value& e, TodoItem& t) { return readRecord(e, t); });
}

}  // namespace

// Counts matches that do not overlap: after a hit the search resumes just past it, so "aa" counts
// 2 in "aaaa", not 3.
std::size_t occurrences(std::string_view text, std::string_view key) {
    std::size_t count = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (const void* found =
               memmem(at, static_cast<std::size_t>(end - at), key.data(), key.size())) {
        ++count;
        at = static_cast<const char*>(found) + key.size();
    }
    return count;
}

// Members are written in the order of kTodoKeys, the same order the reader's indexes use.
void writeRecord(Writer& w, const TodoItem& item) {
    w.StartObject();
    field(w, "id", item.id);
    field(w, "title", item.title);
    field(w, "isCheck", item.isCheck);
    field(w, "text", item.text);
    w.EndObject();
}

bool readRecord(const Value& v, TodoItem& item) {
    return readObject(v, kTodoKeys, [&](std::size_t i, const Value& value) {
        switch (i) {
            case 0:
                return read(value, item.id);
            case 1:
                return read(value, item.title);
            case 2:
                return read(value, item.isCheck);
            default:
                return read(value, item.text);
        }
    });
}

void writeRecord(Writer& w, const TagItem& item) {
    w.StartObject();
    field(w, "id", item.id);
    field(w, "imageName", item.imageName);
    w.EndObject();
}

// With only two keys, index 0 is id and the other index is imageName.
bool readRecord(const Value& v, TagItem& item) {
    return readObject(v, kTagKeys, [&](std::size_t i, const Value& value) {
        return i == 0 ? read(value, item.id) : read(value, item.imageName);
    });
}

void writeRecord(Writer& w, const FolderItem& item) {
    w.StartObject();
    field(w, "id", item.id);
    field(w, "name", item.name);
    field(w, "imageName", item.imageName);
    field(w, "isLocked", item.isLocked);
    field(w, "backgroundImage", item.backgroundImage);
    field(w, "backgroundColor", item.backgroundColor);
    field(w, "type", item.type);
    field(w, "createDate", item.createDate);
    field(w, "updateDate", item.updateDate);
    w.EndObject();
}

bool readRecord(const Value& v, FolderItem& item) {
    return readObject(v, kFolderKeys, [&](std::size_t i, const Value& value) {
        switch (i) {
            case 0:
                return read(value, item.id);
            case 1:
                return read(value, item.name);
            case 2:
                return read(value, item.imageName);
            case 3:
                return read(value, item.isLocked);
            case 4:
                return read(value, item.backgroundImage);
            case 5:
                return read(value, item.backgroundColor);
            case 6:
                return read(value, item.type);
            case 7:
                return read(value, item.createDate);
            default:
                return read(value, item.updateDate);
        }
    });
}

void writeRecord(Writer& w, const MemoItem& item) {
    w.StartObject();
    field(w, "id", item.id);
    field(w, "type", item.type);
    field(w, "text", item.text);
    field(w, "image", item.image);
    field(w, "fileName", item.fileName);
    field(w, "createDate", item.createDate);
    field(w, "backgroundColor", item.backgroundColor);
    field(w, "isFavourite", item.isFavourite);
    field(w, "tag", item.tag);
    field(w, "folderID", item.folderID);
    field(w, "latitude", item.latitude);
    field(w, "longitude", item.longitude);
    field(w, "address", item.address);
    // To-dos are written inline as objects that also open with "id", which is why nextMemoStart
    // checks what follows the identifier.
    key(w, "todoList");
    w.StartArray();
    for (const auto& todo : item.todoList)
        writeRecord(w, todo);
    w.EndArray();
    field(w, "editCheck", item.editCheck);
    field(w, "remindDate", item.remindDate);
    field(w, "remindRepeate", item.remindRepeate);
    field(w, "dateStr", item.dateStr);
    w.EndObject();
}

bool readRecord(const Value& v, MemoItem& item) {
    return readObject(v, kMemoKeys, [&](std::size_t i, const Value& value) {
        switch (i) {
            case 0:
                return read(value, item.id);
            case 1:
                return read(value, item.type);
            case 2:
                return read(value, item.text);
            case 3:
                return read(value, item.image);
            case 4:
                return read(value, item.fileName);
            case 5:
                return read(value, item.createDate);
            case 6:
                return read(value, item.backgroundColor);
            case 7:
                return read(value, item.isFavourite);
            case 8:
                return read(value, item.tag);
            case 9:
                return read(value, item.folderID);
            case 10:
                return read(value, item.latitude);
            case 11:
                return read(value, item.longitude);
            case 12:
                return read(value, item.address);
            case 13:
                return readTodoList(value, item.todoList);
            case 14:
                return read(value, item.editCheck);
            case 15:
                return read(value, item.remindDate);
            case 16:
                return read(value, item.remindRepeate);
            default:
                return read(value, item.dateStr);
        }
    });
}

}  // namespace tallowmark::json

namespace tallowmark {

namespace {
// Every memo object holds this member once and no to-do holds it, so counting it sizes the memo
// vector without counting nested to-dos.
constexpr std::string_view kMemoKey = "\"dateStr\":";
}  // namespace

std::string encodeTodoItem(const TodoItem& item) {
    // The numbers passed to encode and encodeArray only size the Writer's starting buffer, per
    // record for arrays.
    return json::encode(item, 256);
}
std::optional<TodoItem> decodeTodoItem(std::string_view s) {
    return json::decode<TodoItem>(s);
}

std::string encodeTagItem(const TagItem& item) {
    return json::encode(item, 128);
}
std::optional<TagItem> decodeTagItem(std::string_view s) {
    return json::decode<TagItem>(s);
}

std::string encodeFolderItems(const std::vector<FolderItem>& items) {
    return json::encodeArray(items, 256);
}
std::optional<std::vector<FolderItem>> decodeFolderItems(std::string_view s) {
    // updateDate is the last folder key and occurs once per folder, so counting it reserves room
    // for every folder.
    return json::decodeArray<FolderItem>(s, "\"updateDate\":");
}

std::string encodeMemoItem(const MemoItem& item) {
    return json::encode(item);
}
std::optional<MemoItem> decodeMemoItem(std::string_view s) {
    return json::decode<MemoItem>(s);
}

std::string encodeMemoItems(const std::vector<MemoItem>& items) {
    return json::encodeArray(items, 768);
}
std::optional<std::vector<MemoItem>> decodeMemoItems(std::string_view s) {
    // decodeArray decodes a copy of `s`, since the in-place decoder overwrites the text it reads.
    return json::decodeArray<MemoItem>(s, kMemoKey);
}
namespace {

// Where the memo that starts at or after `from` begins, in text as this program writes it: a
// memo object opens with its 36-character identifier and then its type, which tells it from a
// to-do. Outside strings every quote is raw, so the match cannot lie inside a text.
std::size_t nextMemoStart(std::string_view text, std::size_t from) {
    constexpr std::string_view kOpening = "},{\"id\":\"";
    constexpr std::string_view kAfterId = "\",\"type\":";
    constexpr std::size_t kIdLength = 36;
    for (std::size_t at = text.find(kOpening, from); at != std::string_view::npos;
         at = text.find(kOpening, at + 1)) {
        // Example: a match at 100 puts the identifier at 109 to 144 and the type check at 145; on
        // success the result is 102, the brace after the comma at 101.
        std::size_t afterId = at + kOpening.size() + kIdLength;
        if (text.substr(afterId, kAfterId.size()) == kAfterId)
            return at + 2;  // the opening brace
    }
    return std::string_view::npos;
}

// Where the array is cut into about `parts` runs of whole memos: the offsets of the commas
// between runs; empty when no cut is found.
std::vector<std::size_t> memoCuts(std::string_view text, std::size_t parts) {
    std::vector<std::size_t> cuts;
    // Offset 1 is just past the opening bracket, where the first memo begins.
    std::size_t begin = 1;
    for (std::size_t part = 1; part < parts && begin < text.size(); ++part) {
        // Each search starts at the even share of the text or past the previous cut, whichever is
        // further; 12,000,000 bytes in 3 parts searches from 4,000,000 and then 8,000,000.
        std::size_t next = nextMemoStart(text, std::max(begin, text.size() * part / parts));
        // With no memo boundary past the search point, fewer cuts come back and there are fewer
        // runs than asked.
        if (next == std::string_view::npos)
            break;
        // The cut is the comma just before the brace.
        cuts.push_back(next - 1);
        begin = next;
    }
    return cuts;
}

}  // namespace

namespace {

// An array as encodeMemoItems writes it, with no NUL that would end a run early.
bool isCompactArray(std::string_view text) {
    // The brackets must be the very first and last bytes with no whitespace around them, because
    // decodeRuns takes offset 1 and the last byte as the bounds of the elements.
    return text.size() >= 2 && text.front() == '[' && text.back() == ']' &&
           text.find('\0') == std::string_view::npos;
}

// Each run is read in place, its end marked by a NUL over the comma (or closing bracket) after
// it, so that no reader ever looks into another's run. A cut that fell inside a memo leaves both
// sides unbalanced, so it cannot pass as memos.
std::optional<std::vector<MemoItem>> decodeRuns(std::string& text, std::vector<std::size_t> cuts) {
    // The closing bracket ends the last run, so k cuts make k + 1 runs.
    cuts.push_back(text.size() - 1);
    std::vector<std::future<std::optional<std::vector<MemoItem>>>> pending;
    std::size_t begin = 1;
    for (std::size_t end : cuts) {
        // This writes into the caller's string, and the NULs stay there whether or not decoding
        // succeeds.
        text[end] = '\0';
        char* run = text.data() + begin;
        // Example: "[A,B]" cut at 2 gives a run at 1 of length 1 and, with the bracket at 4, a run
        // at 3 of length 1.
        std::size_t length = end - begin;
        // Each run gets its own thread; the lambda holds only a pointer into `text`, so `text`
        // must outlive every future.
        pending.push_back(std::async(std::launch::async, [run, length] {
            return json::decodeRunInPlace<MemoItem>(run, length, kMemoKey);
        }));
        begin = end + 1;
    }
    std::vector<std::vector<MemoItem>> decoded;
    bool ok = true;
    // Every future is waited on, even after one fails, so no thread still reads `text` once this
    // returns.
    for (auto& part : pending) {
        auto items = part.get();
        ok = ok && items;
        if (items)
            decoded.push_back(std::move(*items));
    }
    // One failed run fails the whole decode; no partial list is returned.
    if (!ok)
        return {};
    std::size_t total = 0;
    for (const auto& items : decoded)
        total += items.size();
    std::vector<MemoItem> all;
    all.reserve(MemoItems::capacityFor(total));  // the store takes them where they lie
    // Runs are joined in cut order, so the memos keep their order in the array.
    for (auto& items : decoded)
        all.insert(all.end(), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
    return all;
}

}  // namespace

// Decodes in exactly the runs memoCuts finds for `parts`; it returns nothing, not a whole-array
// decode, when the text is not a compact array or yields no cut.
std::optional<std::vector<MemoItem>> decodeMemoItemsInParts(std::string& text, std::size_t parts) {
    if (!isCompactArray(text))
        return {};
    std::vector<std::size_t> cuts = memoCuts(text, parts);
    if (cuts.empty())
        return {};
    return decodeRuns(text, std::move(cuts));
}

// A large collection is decoded in parts on several threads: decoding is most of the cost of
// opening the store.
std::optional<std::vector<MemoItem>> decodeMemoItemsInPlace(std::string& s) {
    constexpr std::size_t kSmallestPart = 4 * 1024 * 1024;  // smaller ones gain little from threads
    // hardware_concurrency may report 0, which the clamp raises to 1, and never more than 8
    // threads are used.
    std::size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Example: 20 MiB on 8 threads gives 5 parts, while anything under 8 MiB gives 1 part and
    // falls through to the single-pass decode.
    std::size_t parts = std::clamp<std::size_t>(s.size() / kSmallestPart, 1, threads);
    if (parts > 1 && isCompactArray(s)) {
        std::vector<std::size_t> cuts = memoCuts(s, parts);
        // With no cut, no NUL has been written yet, so the untouched text can still be decoded
        // whole below.
        if (!cuts.empty())
            return decodeRuns(s, std::move(cuts));
    }
    // This single pass also takes text that is not a compact array.
    return json::decodeArrayInPlace<MemoItem>(s, kMemoKey);
}

}  // namespace tallowmark
