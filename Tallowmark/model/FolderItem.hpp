#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.hpp"
#include "platform/foundation/Uuid.hpp"

namespace tallowmark {

// The folder record; the conversation makes a fresh one at every start.
struct FolderItem {
    foundation::Uuid id = foundation::Uuid::make();
    std::string name;
    std::string imageName;
    bool isLocked = false;
    std::string backgroundImage;
    std::string backgroundColor;
    std::string type;
    foundation::Date createDate = foundation::Date::now();
    foundation::Date updateDate = foundation::Date::now();

    bool operator==(const FolderItem&) const = default;
};

// The folder list's stored form: a compact JSON array of folder records.
std::string encodeFolderItems(const std::vector<FolderItem>& items);
std::optional<std::vector<FolderItem>> decodeFolderItems(std::string_view json);

}  // namespace tallowmark
