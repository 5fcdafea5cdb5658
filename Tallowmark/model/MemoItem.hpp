#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tallowmark/model/TodoItem.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Uuid.hpp"

namespace tallowmark {

// One memo of any kind; `type` holds the kind code ("1" text … "8" reminder).
struct MemoItem {
    // Selects a memo whose identifier, dates and date text are left unset, for a decoder that
    // fills every field: a fresh identifier and the clock would only be overwritten.
    struct Blank {};

    MemoItem() = default;
    explicit MemoItem(Blank) : id(), createDate(), remindDate(), dateStr() {}

    foundation::Uuid id = foundation::Uuid::make();
    std::string type = "0";
    std::string text;
    std::vector<std::string> image;
    std::string fileName;
    foundation::Date createDate = foundation::Date::now();
    std::string backgroundColor = "#000000";
    bool isFavourite = false;
    std::vector<std::string> tag;
    std::string folderID;
    std::string latitude = "0";
    std::string longitude = "0";
    std::string address;
    std::vector<TodoItem> todoList;
    bool editCheck = false;
    foundation::Date remindDate = foundation::Date::now();
    std::int64_t remindRepeate = 0;
    std::string dateStr = currentDateStr();

    // The current time in whole seconds since 1970, as decimal text.
    static std::string currentDateStr();

    bool operator==(const MemoItem&) const = default;
};

// One memo as a compact JSON object whose keys are the field names.
std::string encodeMemoItem(const MemoItem& item);
std::optional<MemoItem> decodeMemoItem(std::string_view json);

// The stored form: a compact JSON array of memos whose keys are the field names.
std::string encodeMemoItems(const std::vector<MemoItem>& items);
// Nothing when the bytes are not such an array or any memo lacks a key.
std::optional<std::vector<MemoItem>> decodeMemoItems(std::string_view json);
// The same, reading `json` in place (it is overwritten, also when nothing is decoded): no copy
// of a large collection's bytes. A large collection is read in parts, which needs it compact as
// encodeMemoItems writes it; when that fails, decodeMemoItems of the original bytes is the
// reader of last resort.
std::optional<std::vector<MemoItem>> decodeMemoItemsInPlace(std::string& json);
// The same, from about `parts` parts of the array decoded in place on as many threads; nothing
// as well when the array is not compact as encodeMemoItems writes it.
std::optional<std::vector<MemoItem>> decodeMemoItemsInParts(std::string& json, std::size_t parts);

}  // namespace tallowmark
