/*
 * Turns identifiers into their UUID texts, in the same order, and flags whether any identifier
 * appears twice. The repeat check runs on a sorted copy of the identifiers, not on the texts.
 */
#include "Tallowmark/model/IdentifierTexts.hpp"

#include <algorithm>

namespace tallowmark {

namespace {

// Sorting the identifiers themselves finds a repeat without comparing their texts.
bool anIdentifierRepeats(std::span<const foundation::Uuid> identifiers) {
    std::vector<foundation::Uuid> sorted(identifiers.begin(), identifiers.end());
    std::sort(sorted.begin(), sorted.end());
    // After sorting, equal identifiers are neighbours, so adjacent_find finds one exactly when a
    // repeat exists.
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

}  // namespace

IdentifierTexts identifierTextsOf(std::span<const foundation::Uuid> identifiers) {
    IdentifierTexts made;
    made.texts.reserve(identifiers.size());
    for (const foundation::Uuid& id : identifiers)
        made.texts.push_back(id.uuidString());
    made.anIdentifierRepeats = anIdentifierRepeats(identifiers);
    return made;
}

}  // namespace tallowmark
