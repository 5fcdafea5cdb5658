#pragma once
// The memos' identifiers as the texts that key the list's rows, made for a whole collection at
// once.

#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Uuid.hpp"

namespace tallowmark {

struct IdentifierTexts {
    std::vector<std::string> texts;  // in the order of the identifiers
    bool anIdentifierRepeats = false;
};

IdentifierTexts identifierTextsOf(std::span<const foundation::Uuid> identifiers);

}  // namespace tallowmark
