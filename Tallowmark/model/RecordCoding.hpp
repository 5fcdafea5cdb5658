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

template <typename Records>
std::string encodeArray(const Records& records, std::size_t bytesPerRecord = 1024) {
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

// How many times `key` occurs in `text`.
std::size_t occurrences(std::string_view text, std::string_view key);

// A record to be filled by readRecord, built without the defaults that reading overwrites where
// the record offers that.
template <typename Record>
Record& appendBlank(std::vector<Record>& records) {
    if constexpr (requires { typename Record::Blank; })
        return records.emplace_back(typename Record::Blank{});
    else
        return records.emplace_back();
}

// Each element is read into its record as soon as it is parsed: a large collection never
// exists as a whole JSON document in memory besides its bytes and its records. Every record
// holds `requiredKey` exactly once (a quoted key and its colon, which no text can hold raw), so
// counting it makes room for all records at once and none is moved while reading. `text` is
// overwritten.
template <typename Record>
std::optional<std::vector<Record>> decodeArrayInPlace(std::string& text,
                                                      std::string_view requiredKey) {
    if (text.find('\0') != std::string::npos)
        return {};
    std::vector<Record> records;
    records.reserve(occurrences(text, requiredKey));
    bool ok = parseArrayElements(
        text, [&](const Value& v) { return readRecord(v, appendBlank(records)); });
    if (!ok)
        return {};
    // Unknown members may hold the key as well.
    if (records.capacity() > records.size() + records.size() / 2)
        records.shrink_to_fit();
    return records;
}

// The same for a run of elements between an array's brackets, followed by a NUL (see
// parseElementRun); the caller has checked that the run holds no other NUL.
template <typename Record>
std::optional<std::vector<Record>> decodeRunInPlace(char* run, std::size_t length,
                                                    std::string_view requiredKey) {
    std::vector<Record> records;
    records.reserve(occurrences(std::string_view(run, length), requiredKey));
    bool ok = parseElementRun(
        run, length, [&](const Value& v) { return readRecord(v, appendBlank(records)); });
    if (!ok)
        return {};
    if (records.capacity() > records.size() + records.size() / 2)
        records.shrink_to_fit();
    return records;
}

template <typename Record>
std::optional<std::vector<Record>> decodeArray(std::string_view bytes,
                                               std::string_view requiredKey) {
    std::string text(bytes);
    return decodeArrayInPlace<Record>(text, requiredKey);
}

}  // namespace tallowmark::json
