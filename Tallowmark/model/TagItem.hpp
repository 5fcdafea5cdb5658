#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Uuid.hpp"

namespace tallowmark {

// One choice of the tag picker; the chosen `imageName` is what a memo keeps in `tag` element 0.
struct TagItem {
    foundation::Uuid id = foundation::Uuid::make();
    std::string imageName;

    bool operator==(const TagItem&) const = default;
};

std::string encodeTagItem(const TagItem& item);
std::optional<TagItem> decodeTagItem(std::string_view json);

}  // namespace tallowmark
