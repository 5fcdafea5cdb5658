#pragma once
// Writing and reading each record inside a larger JSON document.

#include "Tallowmark/model/FolderItem.hpp"
#include "Tallowmark/model/JsonCoding.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/TagItem.hpp"
#include "Tallowmark/model/TodoItem.hpp"

namespace tallowmark::json {

void writeRecord(Writer& w, const TodoItem& item);
void writeRecord(Writer& w, const MemoItem& item);
void writeRecord(Writer& w, const TagItem& item);
void writeRecord(Writer& w, const FolderItem& item);

bool readRecord(const Value& v, TodoItem& item);
bool readRecord(const Value& v, MemoItem& item);
bool readRecord(const Value& v, TagItem& item);
bool readRecord(const Value& v, FolderItem& item);

// A record or an array of records as a compact JSON document.
template <typename Record>
std::string encode(const Record& record, std::size_t sizeHint = 1024) {
    Writer w(sizeHint);
    writeRecord(w, record);
    return w.take();
}

template <typename Record>
std::string encodeArray(const std::vector<Record>& records, std::size_t bytesPerRecord = 1024) {
    Writer w(16 + records.size() * bytesPerRecord);
    w.StartArray();
    for (const auto& record : records)
        writeRecord(w, record);
    w.EndArray();
    return w.take();
}

template <typename Record>
std::optional<Record> decode(std::string_view bytes) {
    Record record;
    if (!parse(bytes, [&](const Value& root) { return readRecord(root, record); }))
        return {};
    return record;
}

template <typename Record>
std::optional<std::vector<Record>> decodeArray(std::string_view bytes) {
    std::vector<Record> records;
    bool ok = parse(bytes, [&](const Value& root) {
        return readArray(root, records, [](const Value& v, Record& r) { return readRecord(v, r); });
    });
    if (!ok)
        return {};
    return records;
}

}  // namespace tallowmark::json
