#include "Tallowmark/model/RecordCoding.hpp"

#include <cstring>

namespace tallowmark::json {

namespace {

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

template <typename T>
void field(Writer& w, std::string_view name, const T& value) {
    key(w, name);
    write(w, value);
}

bool readTodoList(const Value& v, std::vector<TodoItem>& out) {
    return readArray(v, out, [](const Value& e, TodoItem& t) { return readRecord(e, t); });
}

}  // namespace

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
constexpr std::string_view kMemoKey = "\"dateStr\":";
}  // namespace

std::string encodeTodoItem(const TodoItem& item) {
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
    return json::decodeArray<MemoItem>(s, kMemoKey);
}
std::optional<std::vector<MemoItem>> decodeMemoItemsInPlace(std::string& s) {
    return json::decodeArrayInPlace<MemoItem>(s, kMemoKey);
}

}  // namespace tallowmark
