#pragma once

#include <string>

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

}  // namespace tallowmark
